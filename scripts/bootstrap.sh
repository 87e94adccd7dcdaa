#!/usr/bin/env bash
# Installs the Debian packages that RYXQ7 needs for the given purposes, only those that are
# missing, and says what it installs. Safe to run again and again: with everything present it only
# asks dpkg.
#
#   bootstrap.sh [build] [test] [bench] [fuzz] [sources] [web] [windows] [deb]
#
# Without any of the first five: all five, the desktop build with its tests, benchmarks and
# fuzzers. `make` and `make run` ask for `build` alone, so a first build does not wait for the
# test tools. web: the web build and its browser tests (`make web`, `make test-web`); windows: the
# mingw-w64 cross build and Wine (`make windows`, `make test-windows`); deb: the Debian package
# and its check (`make package-deb`). A plain Linux build never installs those three.
set -euo pipefail

# build: compile the library and the demo, and run the demo without a display.
group_build=(
    g++ make cmake pkg-config               # toolchain
    libglfw3-dev liblodepng-dev libgl-dev   # the library's dependencies
    libstb-dev                              # stb_rect_pack.h, the atlas pages' packer; stb_vorbis.h
    libopenal-dev                           # OpenAL Soft: the sound device
    libgif-dev                              # giflib: captured runs as animated GIFs
    libdeflate-dev                          # libdeflate: inflates PNG image data for LodePNG
    libfreetype-dev                         # FreeType: fonts (TrueType, OpenType, BDF, PCF)
    xvfb xauth xdotool                      # `make run` without a display: a virtual X server
    libgl1-mesa-dri                         # llvmpipe, the software OpenGL driver
)
# test: everything `make test` builds and runs.
group_test=(
    python3                                 # the loader generator's check
    libgtest-dev                            # GoogleTest
    libx11-dev x11-utils                    # tests read windows back and send X events
    xclip                                   # the clipboard test's other program
    jwm                                     # a small window manager: maximise, minimise, activate
    x11-xserver-utils                       # xrdb: the content-scale test's Xft.dpi
    libxtst-dev                             # X RECORD: the dunvik tests count key events
    libxrandr-dev libxfixes-dev             # GLFW's native X11 header; the cursor shown, in tests
    valgrind                                # the memcheck runs of the demo and an example
    clang-format                            # make format-check
    git                                     # format-check lists the tracked sources
    vorbis-tools                            # oggenc: tools/make_sounds.py's Ogg files
    fonts-dejavu-core                       # fonts the text tests load: scalable, with kerning,
    xfonts-base fonts-droid-fallback        # ... PCF pixel fonts, and CJK for the fallback
)
group_bench=(libbenchmark-dev python3 libpng-dev   # libpng: bench_assets' PNG floor
             libsdl2-ttf-dev)                  # SDL_ttf: the text benchmark's peer
group_fuzz=(clang libclang-rt-dev)
# sources: fetch_sources.sh, LodePNG's source for the fuzz and sanitizer builds.
group_sources=(dpkg-dev debian-archive-keyring)

groups=("$@")
desktop=no
for group in "${groups[@]}"; do
    case $group in build | test | bench | fuzz | sources) desktop=yes ;; esac
done
[ $desktop = yes ] || groups+=(build test bench fuzz sources)
packages=()
for group in "${groups[@]}"; do
    case $group in
    build) packages+=("${group_build[@]}") ;;
    test) packages+=("${group_test[@]}") ;;
    bench) packages+=("${group_bench[@]}") ;;
    fuzz) packages+=("${group_fuzz[@]}") ;;
    sources) packages+=("${group_sources[@]}") ;;
    web)
        packages+=(
            emscripten                              # emcc, with its own clang, lld and binaryen
            chromium                                # the headless browser the page tests drive
            python3                                 # serves build/web (python3 -m http.server)
            fonts-dejavu-core xfonts-base fonts-droid-fallback  # the page's glyph table
        )
        command -v npm >/dev/null || packages+=(npm)   # puppeteer-core (a pinned version)
        ;;
    deb)
        packages+=(
            dpkg-dev                                # dpkg-deb, which CPack's DEB generator calls
            lintian                                 # checks the package (make package-deb)
        )
        ;;
    windows)
        packages+=(
            gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64   # the cross toolchain
            wine wine64                             # runs the tests and the demo
            googletest zip unzip                    # GoogleTest's sources; the zip
        )
        ;;
    *)
        echo "bootstrap: unknown group '$group' (build, test, bench, fuzz, sources, web, windows, deb)" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends \
    "${missing[@]}"
