#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and benchmarking RYXQ7 need, and
# those of the package groups named as arguments, only those that are missing, and says what it
# installs. Safe to run again and again: with everything present it only asks dpkg.
#   scripts/bootstrap.sh          the desktop build, its tests, benchmarks and fuzzers
#   scripts/bootstrap.sh web      the web build and its browser tests as well (`make web`,
#                                 `make test-web`)
#   scripts/bootstrap.sh windows  the mingw-w64 cross build and Wine (`make windows`,
#                                 `make test-windows`)
# A plain Linux build never installs the groups.
set -euo pipefail

packages=(
    g++ make cmake pkg-config python3       # toolchain
    libglfw3-dev liblodepng-dev libgl-dev   # the library's dependencies (glcorearb.h for the loader)
    libx11-dev                              # tests read windows back and send X events
    libgtest-dev libbenchmark-dev           # tests and benchmarks
    xvfb xauth xdotool x11-utils            # a virtual display and input for headless machines
    libxtst-dev                             # X RECORD: the dunvik tests count key events
    libgl1-mesa-dri                         # llvmpipe, the software OpenGL driver
    valgrind                                # the memcheck run of the demo
    clang libclang-rt-dev                   # the fuzz targets
    dpkg-dev debian-archive-keyring         # fetch_sources.sh: LodePNG's source for the fuzz and sanitizer builds
    libxrandr-dev libxfixes-dev             # GLFW's native X11 header; the cursor shown, in tests
)

for group in "$@"; do
    case $group in
    web)
        packages+=(
            emscripten                              # emcc, with its own clang, lld and binaryen
            chromium                                # the headless browser the page tests drive
            python3                                 # serves build/web (python3 -m http.server)
        )
        command -v npm >/dev/null || packages+=(npm)   # puppeteer-core (a pinned version)
        ;;
    windows)
        packages+=(
            gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64   # the cross toolchain
            wine wine64                             # runs the tests and the demo
            googletest zip unzip                    # GoogleTest's sources; the zip
        )
        ;;
    *)
        echo "bootstrap: unknown package group '$group' (known: web, windows)" >&2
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
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
