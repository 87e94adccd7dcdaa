# The two commands a new user needs: `make run` (the demo) and `make test` (every test).
# Everything else is a convenience around CMake.

BUILD      ?= build
TEST_BUILD ?= build/test
ASAN_BUILD ?= build/asan
BENCH_BUILD ?= build/bench
JOBS       ?= $(shell nproc)

# No display (a CI machine, ssh): run under a virtual X server with a deep, large screen.
XVFB := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1080x24")

# Leaks inside the system's GL, X and GLFW libraries are not ours to fix; ours still fail the run.
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/share/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all bootstrap build run test test-fast test-asan bench install clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run_demo.sh $(BUILD)/dunvik

test: test-fast test-asan

test-fast: bootstrap
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRYXQ7_WERROR=ON \
		-DRYXQ7_BUILD_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && $(XVFB) ctest --output-on-failure

test-asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRYXQ7_WERROR=ON \
		-DRYXQ7_BUILD_TESTS=ON -DRYXQ7_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) $(XVFB) ctest --output-on-failure -LE no-sanitizer

bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DRYXQ7_BUILD_BENCH=ON \
		-DRYXQ7_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# Whole frames, the library against a hand-written GL program: medians of three interleaved runs.
.PHONY: bench-frames
bench-frames: bench
	$(XVFB) python3 scripts/bench_frames.py $(BENCH_BUILD)/bench

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD)
