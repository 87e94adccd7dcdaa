# The two commands a new user needs: `make run` (the demo) and `make test` (every test).
# Everything else is a convenience around CMake. `make` builds the library and the demo only:
# examples, tests, benchmarks and fuzz targets each have their own target and build folder.

BUILD      ?= build
TEST_BUILD ?= build/test
ASAN_BUILD ?= build/asan
BENCH_BUILD ?= build/bench
FUZZ_BUILD ?= build/fuzz
WINDOWS_BUILD ?= build/windows
SOAK_BUILD ?= build/soak
SOAK_ASAN_BUILD ?= build/soak-asan
SOURCES    ?= build/sources
JOBS       ?= $(shell nproc)

# CMake's generated makefiles are make's children: without this every one of them announces the
# folder it enters and leaves.
MAKEFLAGS += --no-print-directory

# No display (a CI machine, ssh): run under a virtual X server with a deep, large screen.
# -noreset: without it the server resets whenever its last client leaves and refuses
# connections meanwhile, which fails back-to-back window tests now and then.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")

# Leaks inside the system's GL, X and GLFW libraries are not ours to fix; ours still fail the run.
# llvmpipe rasterises on the calling thread and Mesa keeps no shader-cache thread: LeakSanitizer
# stops every thread at exit to scan it, and a driver thread winding down meanwhile has crashed
# its tracer ("Tracer caught signal 11") after a test that had passed.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/share/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true

.PHONY: all bootstrap build run test test-fast test-asan bench fuzz install clean \
	web serve-web test-web bench-web

all: build

bootstrap:
	@scripts/bootstrap.sh

# Tests are off in $(BUILD): they have their own folders. The examples, once `make examples`
# has turned them on there, stay configured but are only built by their own target.
build:
	@scripts/bootstrap.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_BUILD_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target ryxq7 dunvik

run: build
	@scripts/run_demo.sh $(BUILD)/dunvik

# The C examples land in $(BUILD)/examples/ (plasma, sprites, input).
.PHONY: examples
examples:
	@scripts/bootstrap.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_BUILD_TESTS=OFF \
		-DRYXQ7_BUILD_EXAMPLES=ON
	cmake --build $(BUILD) -j $(JOBS) --target ryxq7_examples

test: format-check test-fast test-asan

# Every C and C++ source of ours in the project's .clang-format style; the generated GL loader is
# left as its generator writes it. format-check names each file that differs and fails.
FORMAT_FILES = $(shell git ls-files '*.c' '*.cpp' '*.h' ':!:RYXQ7/glad/*')
.PHONY: format format-check
format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@scripts/bootstrap.sh test
	@clang-format --dry-run --Werror $(FORMAT_FILES) 2>&1 | grep 'error:' | cut -d: -f1 | sort -u \
		| sed 's/^/format-check: differs from .clang-format: /' | grep . && \
		{ echo "format-check: run 'make format' to fix"; exit 1; } || echo "format-check: ok"

TEST_CONFIG := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_WERROR=ON -DRYXQ7_BUILD_TESTS=ON
# The library alone, for the builds that add one thing of their own (benchmarks, fuzzers, soak).
LIBRARY_ONLY := -DRYXQ7_BUILD_TESTS=OFF -DRYXQ7_BUILD_GAME=OFF -DRYXQ7_BUILD_EXAMPLES=OFF \
	-DRYXQ7_INSTALL=OFF

test-fast:
	@scripts/bootstrap.sh build test
	cmake -S . -B $(TEST_BUILD) $(TEST_CONFIG)
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && $(XVFB) ctest --output-on-failure

# The sanitizer and fuzz builds compile LodePNG themselves, from Debian's source package, so
# that their instrumentation reaches inside the decoder; what users link (make, test-fast) stays
# Debian's binary package.
.PHONY: lodepng-source
lodepng-source:
	@scripts/bootstrap.sh build sources
	@scripts/fetch_sources.sh $(SOURCES) lodepng

test-asan: lodepng-source
	@scripts/bootstrap.sh build test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRYXQ7_WERROR=ON \
		-DRYXQ7_BUILD_TESTS=ON -DRYXQ7_SANITIZE=ON \
		-DRYXQ7_LODEPNG_SOURCE_DIR=$(abspath $(SOURCES))/lodepng
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) $(XVFB) ctest --output-on-failure -LE no-sanitizer

# The sound tests under ThreadSanitizer: OpenAL Soft mixes on a thread of its own beside the game's.
# Mesa's llvmpipe (threads of its own, not instrumented) is left out by share/tsan.supp.
TSAN_BUILD ?= build/tsan
.PHONY: test-tsan
test-tsan:
	@scripts/bootstrap.sh build test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_BUILD_TESTS=ON \
		-DRYXQ7_BUILD_GAME=OFF -DRYXQ7_BUILD_EXAMPLES=OFF -DCMAKE_C_FLAGS=-fsanitize=thread \
		-DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_sound test_sound_device
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/share/tsan.supp" \
		$(XVFB) ctest --output-on-failure -R '^(Sound|Mixer)'

bench:
	@scripts/bootstrap.sh build bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DRYXQ7_BUILD_BENCH=ON $(LIBRARY_ONLY)
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# Each loader's libFuzzer target runs FUZZ_TIME seconds, starting from its committed seeds;
# new inputs go to fuzz/corpus-work (not committed), crash inputs to fuzz/<target>/regressions,
# which `make test` replays from then on: commit them with the fix.
FUZZ_TIME ?= 300
FUZZ_TARGETS ?= xpmq7 png record font wav ogg
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
	-fno-omit-frame-pointer -g

fuzz: lodepng-source
	@scripts/bootstrap.sh build fuzz
	@scripts/fetch_sources.sh $(SOURCES) freetype
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DRYXQ7_LODEPNG_SOURCE_DIR=$(abspath $(SOURCES))/lodepng \
		-DRYXQ7_FREETYPE_SOURCE_DIR=$(abspath $(SOURCES))/freetype \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" -DRYXQ7_BUILD_FUZZ=ON \
		$(LIBRARY_ONLY)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@status=0; for t in $(FUZZ_TARGETS); do \
		mkdir -p fuzz/corpus-work/$$t fuzz/$$t/regressions; \
		dict=; [ -f fuzz/$$t/$$t.dict ] && dict=-dict=fuzz/$$t/$$t.dict; \
		echo "fuzz: $$t for $(FUZZ_TIME) s"; \
		$(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_TIME) -close_fd_mask=2 $$dict \
			-artifact_prefix=fuzz/$$t/regressions/ fuzz/corpus-work/$$t fuzz/$$t/corpus \
			|| status=1; \
	done; exit $$status

# A long run with steady churn of images, instances, text and file loads: fails when resident
# memory grows by more than 1 MB after the first 10 000 frames, or the open descriptors change.
# soak-asan: the same under the sanitizers, with fewer frames.
SOAK_FRAMES ?= 100000
SOAK_ASAN_FRAMES ?= 10000
.PHONY: soak soak-asan
soak: bootstrap
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_BUILD_SOAK=ON \
		$(LIBRARY_ONLY)
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target ryx_soak
	$(XVFB) $(SOAK_BUILD)/ryx_soak $(SOAK_FRAMES)

soak-asan: lodepng-source
	cmake -S . -B $(SOAK_ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRYXQ7_SANITIZE=ON \
		-DRYXQ7_LODEPNG_SOURCE_DIR=$(abspath $(SOURCES))/lodepng -DRYXQ7_BUILD_SOAK=ON \
		$(LIBRARY_ONLY)
	cmake --build $(SOAK_ASAN_BUILD) -j $(JOBS) --target ryx_soak
	$(SAN_ENV) $(XVFB) $(SOAK_ASAN_BUILD)/ryx_soak $(SOAK_ASAN_FRAMES)

# Whole frames, the library against a hand-written GL program: medians of three interleaved runs.
.PHONY: bench-frames
bench-frames: bench
	$(XVFB) python3 bench/bench_frames.py $(BENCH_BUILD)

# The same run with the peer programs of ../shared/peers beside the library's (built into
# build/peers by their own script, which installs SDL2, SFML and Allegro when run as root): W0-W3
# unless WORKLOADS says otherwise.
PEERS_SOURCE ?= ../shared/peers
PEERS_BUILD  ?= build/peers
.PHONY: bench-peers
bench-peers: bench
	@[ -f $(PEERS_SOURCE)/build.sh ] || { echo "bench-peers: no $(PEERS_SOURCE)/build.sh"; exit 1; }
	bash $(PEERS_SOURCE)/build.sh $(PEERS_BUILD)
	$(XVFB) env PEERS=$(PEERS_BUILD) WORKLOADS=$${WORKLOADS:-W0,W1,W2,W2b,W3} \
		python3 bench/bench_frames.py $(BENCH_BUILD)

# Instructions per frame under callgrind, the same on a busy machine as on an idle one:
# `WORKLOADS=W0,W4 make bench-instructions`; with PEERS=build/peers, glfw_bench ideal beside them.
.PHONY: bench-instructions
bench-instructions: bench
	$(XVFB) python3 bench/bench_instructions.py $(BENCH_BUILD)

# W1 plain, and capturing every frame to PNG files and to a GIF (RYXQ7_CAPTURE).
.PHONY: bench-capture
bench-capture: bench
	$(XVFB) python3 bench/bench_capture.py $(BENCH_BUILD)

# --- The web: Emscripten builds every program as a page for WebGL 2 (docs/platforms.md: The web) ---
# Only these targets install emscripten and chromium (scripts/bootstrap.sh web).

WEB_BUILD   ?= build/web
WEB_CMAKE   ?= build/web-cmake
WEB_NODE    ?= build/web-node
WEB_PORT    ?= 8000
SOURCES     ?= build/sources
# Emscripten's tools are Node programs that need Debian's node-acorn, which a Node.js from
# elsewhere does not look for.
WEB_ENV := NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

web:
	@scripts/bootstrap.sh web
	scripts/fetch_sources.sh $(SOURCES) lodepng libstb giflib libdeflate freetype
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_CMAKE) -DCMAKE_BUILD_TYPE=Release \
		-DRYXQ7_BUILD_TESTS=OFF -DRYXQ7_INSTALL=ON -DRYXQ7_RELOCATABLE=ON -DRYXQ7_BUILD_EXAMPLES=ON \
		-DRYXQ7_LODEPNG_SOURCE_DIR=$(CURDIR)/$(SOURCES)/lodepng -DRYXQ7_WEB_DIR=$(CURDIR)/$(WEB_BUILD) \
		-DRYXQ7_STB_INCLUDE_DIR=$(CURDIR)/$(SOURCES)/libstb \
		-DRYXQ7_GIFLIB_SOURCE_DIR=$(CURDIR)/$(SOURCES)/giflib \
		-DRYXQ7_LIBDEFLATE_SOURCE_DIR=$(CURDIR)/$(SOURCES)/libdeflate \
		-DRYXQ7_FREETYPE_SOURCE_DIR=$(CURDIR)/$(SOURCES)/freetype
	$(WEB_ENV) cmake --build $(WEB_CMAKE) -j $(JOBS)
	@echo "web: the pages are in $(WEB_BUILD)/; make serve-web shows them"

serve-web: web
	@echo "serve-web: open http://127.0.0.1:$(WEB_PORT)/dunvik.html (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

# puppeteer-core at the version platform/web/tests/package-lock.json pins, under the build folder.
$(WEB_NODE)/node_modules/.installed: platform/web/tests/package.json platform/web/tests/package-lock.json
	mkdir -p $(WEB_NODE)
	cp platform/web/tests/package.json platform/web/tests/package-lock.json $(WEB_NODE)/
	cd $(WEB_NODE) && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	touch $@

# The pages in headless Chromium, beside the desktop build of the same scene under Xvfb.
test-web: web $(WEB_NODE)/node_modules/.installed
	$(WEB_ENV) python3 tools/check_symbols.py emnm $(WEB_BUILD)/lib/libryxq7.a \
		tests/data/public_symbols.txt RYXQ7/include/RYXQ7/RYXQ7.h RYXQ7/include/RYXQ7/RYXQ7_Input.h \
		RYXQ7/include/RYXQ7/RYXQ7_Sound.h
	cmake -S . -B $(TEST_BUILD) $(TEST_CONFIG)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target web_scene
	NODE_PATH=$(CURDIR)/$(WEB_NODE)/node_modules $(XVFB) \
		node platform/web/tests/run.cjs $(WEB_BUILD) $(TEST_BUILD)/platform/web/scene

# RYXQ7-<version>-web.zip, the web kit, from the library `make web` built: the headers, the
# library and LodePNG compiled for the web, the CMake package with ryxq7_web_page and the shell
# page, the README and docs/.
.PHONY: package-web
package-web: web
	SOURCES=$(abspath $(SOURCES)) platform/web/package_web.sh $(WEB_CMAKE)

# Whole frames (W0, W1, W2) in headless Chromium; software rendering, figures only.
bench-web: web $(WEB_NODE)/node_modules/.installed
	$(WEB_ENV) cmake --build $(WEB_CMAKE) -j $(JOBS) --target web_frames
	NODE_PATH=$(CURDIR)/$(WEB_NODE)/node_modules node platform/web/tests/bench.cjs $(WEB_BUILD)

# 64-bit Windows, cross-built with mingw-w64 (scripts/bootstrap.sh windows installs it and Wine;
# `make` and `make test` never do). The tests run under Wine, always on a virtual X server: some
# windows are as large as a 1080-line screen, which Windows would shrink to fit beside its title.
XVFB_WINDOWS := xvfb-run -a -s "-screen 0 2560x1440x24 -noreset"

.PHONY: windows test-windows package-windows
windows:
	@scripts/bootstrap.sh windows
	JOBS=$(JOBS) platform/windows/build_windows.sh $(WINDOWS_BUILD)

# The zip first (its consumer test needs it), then the tests on top of the same build.
test-windows: package-windows windows
	$(XVFB_WINDOWS) platform/windows/test_windows.sh $(WINDOWS_BUILD)

# The whole-frame pair under Wine, after the native pair, in one run: the ratios of both.
.PHONY: bench-frames-windows
bench-frames-windows: bench windows
	$(XVFB_WINDOWS) sh -c 'python3 bench/bench_frames.py $(BENCH_BUILD) && \
		platform/windows/wine_run.sh $(WINDOWS_BUILD)/wine --boot && \
		RUNNER="$(CURDIR)/platform/windows/wine_run.sh $(CURDIR)/$(WINDOWS_BUILD)/wine" \
		python3 bench/bench_frames.py $(WINDOWS_BUILD)'

# Only what the zip holds is built: the tests and benchmarks are test-windows' to build.
package-windows:
	@scripts/bootstrap.sh windows
	JOBS=$(JOBS) RYXQ7_WINDOWS_ZIP_ONLY=1 platform/windows/build_windows.sh $(WINDOWS_BUILD)
	platform/windows/package_windows.sh $(WINDOWS_BUILD)

# --- Packages a user takes without a checkout (docs/platforms.md) ---

# libryxq7-dev_<version>_amd64.deb: the static library as the build group's Debian packages
# link it, for the prefix /usr, checked by lintian (its remaining complaints: docs/platforms.md).
DEB_BUILD ?= build/deb
.PHONY: package-deb
package-deb:
	@scripts/bootstrap.sh build deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
		-DCMAKE_INSTALL_DOCDIR=share/doc/libryxq7-dev -DRYXQ7_RELOCATABLE=ON -DRYXQ7_DEBIAN=ON \
		-DRYXQ7_BUILD_TESTS=OFF -DRYXQ7_BUILD_GAME=OFF -DRYXQ7_BUILD_EXAMPLES=OFF -DRYXQ7_INSTALL=ON
	cmake --build $(DEB_BUILD) -j $(JOBS) --target ryxq7
	cd $(DEB_BUILD) && cpack -G DEB >/dev/null
	lintian --fail-on error,warning --suppress-tags no-copyright-file $(DEB_BUILD)/libryxq7-dev_*_amd64.deb

# The packages a user takes, each used the way docs/platforms.md says, from a fresh folder: the
# Debian package (installed, used, removed), the shared library, and the web kit in headless
# Chromium. The Windows zip's consumers run in test-windows, under Wine.
PACKAGES_WORK ?= build/packages
.PHONY: test-packages
test-packages: package-deb package-web $(WEB_NODE)/node_modules/.installed
	$(XVFB) tests/e2e/packages.sh $(CURDIR) $(CURDIR)/$(PACKAGES_WORK) deb \
		"$$(ls $(CURDIR)/$(DEB_BUILD)/libryxq7-dev_*_amd64.deb)"
	JOBS=$(JOBS) $(XVFB) tests/e2e/packages.sh $(CURDIR) $(CURDIR)/$(PACKAGES_WORK) shared
	SOURCES=$(abspath $(SOURCES)) JOBS=$(JOBS) \
	NODE_PATH=$(CURDIR)/$(WEB_NODE)/node_modules:/usr/share/nodejs tests/e2e/web_kit.sh $(CURDIR) \
		"$$(ls $(CURDIR)/$(WEB_CMAKE)/RYXQ7-*-web.zip)" $(CURDIR)/$(PACKAGES_WORK)/web-kit

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD)
