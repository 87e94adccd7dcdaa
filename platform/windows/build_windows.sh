#!/usr/bin/env bash
# Cross-builds RYXQ7 for 64-bit Windows into BUILD (default build/windows): GLFW, OpenAL Soft and
# GoogleTest compiled from their Debian sources and installed into BUILD/deps/prefix, LodePNG
# compiled with the library, then the library, the demo, the examples and the tests, all static
# executables.
#
#   platform/windows/build_windows.sh [BUILD] [extra CMake arguments for RYXQ7...]
#
# A second run rebuilds only what changed. RYXQ7_WINDOWS_ZIP_ONLY=1 builds only what the zip
# holds (the library, LodePNG, GLFW, OpenAL Soft and the demo; package_windows.sh builds the examples from the
# zip itself): no GoogleTest, no tests, no benchmarks.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build/windows}
shift || true
mkdir -p "$build"
build=$(cd "$build" && pwd)
deps=$build/deps
prefix=$deps/prefix
toolchain=$source_dir/platform/windows/mingw-w64-x86_64.cmake
jobs=${JOBS:-2}

command -v x86_64-w64-mingw32-g++ >/dev/null ||
    { echo "build_windows: no mingw-w64 toolchain: run scripts/bootstrap.sh windows" >&2; exit 1; }

"$source_dir/scripts/fetch_sources.sh" "$deps" glfw3 lodepng libstb giflib libdeflate freetype \
    googletest openal-soft

# install_dep NAME SOURCE [CMake arguments...]: builds and installs one dependency into the
# prefix; skipped once installed from the same source with the same toolchain and arguments.
install_dep() {
    local name=$1 src=$2 stamp=$deps/build-$1/.installed want
    shift 2
    want=$(cat "$src/.complete" "$toolchain"; echo "$@")
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        return 0
    fi
    echo "build_windows: $name"
    rm -rf "$deps/build-$name"
    cmake -S "$src" -B "$deps/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        "$@" >"$deps/build-$name.log" 2>&1 &&
    cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build-$name" >>"$deps/build-$name.log" 2>&1 ||
        { echo "build_windows: building $name failed (see $deps/build-$name.log)" >&2; exit 1; }
    echo "$want" >"$stamp"
}

# GLFW goes into the zip: this machine's folders stay out of it.
install_dep glfw3 "$deps/glfw3" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
    -DGLFW_BUILD_DOCS=OFF -DGLFW_INSTALL=ON -DCMAKE_C_FLAGS="-ffile-prefix-map=$deps/glfw3=glfw"

# OpenAL Soft, the sound device, as a static library (its users define AL_LIBTYPE_STATIC: its
# CMake package says so). One line of its build needs CMake 3.26; the patch beside this script
# makes it build with bookworm's 3.25. The patch goes on a copy, made again when the sources or
# the patch change, so that the fetched folder stays as the archive gave it.
openal_patch=$source_dir/platform/windows/openal-soft-cmake-3.25.patch
openal_src=$deps/openal-soft-patched
openal_want="$(cat "$deps/openal-soft/.complete") patch $(sha256sum <"$openal_patch" | cut -d' ' -f1)"
if [ "$(cat "$openal_src/.complete" 2>/dev/null)" != "$openal_want" ]; then
    rm -rf "$openal_src" "$openal_src.tmp"
    cp -r "$deps/openal-soft" "$openal_src.tmp"
    patch -d "$openal_src.tmp" -p1 -s -f --no-backup-if-mismatch <"$openal_patch" ||
        { echo "build_windows: $openal_patch does not apply to OpenAL Soft's sources" >&2; exit 1; }
    echo "$openal_want" >"$openal_src.tmp/.complete"
    mv "$openal_src.tmp" "$openal_src"
fi
# Only the library and its backends (WASAPI, DirectSound, WinMM, the wave writer, null): no
# programs, no data files, and no EAX.
install_dep openal-soft "$openal_src" -DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF \
    -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF \
    -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF \
    -DALSOFT_UPDATE_BUILD_VERSION=OFF -DALSOFT_EAX=OFF

tests=ON
if [ "${RYXQ7_WINDOWS_ZIP_ONLY:-0}" = 1 ]; then
    tests=OFF
else
    # GoogleTest locks with Win32's own calls on Windows: it needs no pthread library.
    install_dep googletest "$deps/googletest" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        -Dgtest_disable_pthreads=ON
fi

cmake -S "$source_dir" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" \
    -DRYXQ7_LODEPNG_SOURCE_DIR="$deps/lodepng" -DRYXQ7_STB_INCLUDE_DIR="$deps/libstb" \
    -DRYXQ7_GIFLIB_SOURCE_DIR="$deps/giflib" -DRYXQ7_LIBDEFLATE_SOURCE_DIR="$deps/libdeflate" \
    -DRYXQ7_FREETYPE_SOURCE_DIR="$deps/freetype" \
    -DRYXQ7_WERROR=ON -DRYXQ7_RELOCATABLE=ON -DRYXQ7_BUILD_GAME=ON \
    -DRYXQ7_BUILD_TESTS=$tests -DRYXQ7_BUILD_EXAMPLES=$tests -DRYXQ7_BUILD_BENCH=$tests \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$source_dir/platform/windows/wine_run.sh;$build/wine" "$@"
cmake --build "$build" -j "$jobs"
