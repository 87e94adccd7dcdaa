#!/usr/bin/env bash
# Takes the library each of the three ways the README gives, and builds and runs C programs
# with it: a hidden window for one frame (tests/e2e/consumer/run.c), GL calls of the program's own
# in a loop hook (tests/e2e/consumer/gl_hook.c), and the README's first program, which is only built
# (it waits for Escape); with pkg-config, also by the README's own line. The last line says every program ran; any failure ends the script first.
# Usage: consumers.sh SOURCE_DIR BINARY_DIR WORK_DIR install|package|pkg-config|subdirectory|system
#        consumers.sh SOURCE_DIR WINDOWS_BUILD_DIR WORK_DIR windows-zip RUNNER...
# The last takes the Windows zip (platform/windows/package_windows.sh) unpacked, builds with
# mingw-w64 by CMake's find_package (the zip's toolchain file; a user's ordinary one), by
# pkg-config and by the plain gcc line of docs/platforms.md, and runs the programs with RUNNER.
set -euo pipefail

source_dir=$1
binary_dir=$2
work=$3
way=$4
shift 4
runner=("$@")
prefix=$work/prefix
readme_program=$work/readme.c
mkdir -p "$work"
cflags=(-std=c11 -Wall -Wextra -Wpedantic -Werror)

# The README is the only copy of its program: compile exactly what it shows.
extract_readme_program() {
    awk '/^## A first program/ { section = 1 }
         section && /^```c$/ { inside = 1; next }
         inside && /^```$/ { exit }
         inside { print }' "$source_dir/README.md" >"$readme_program"
    if [ ! -s "$readme_program" ]; then
        echo "consumers.sh: no C program under '## A first program' in README.md" >&2
        exit 1
    fi
}

build_with_cmake() {
    local dir=$work/$way
    rm -rf "$dir"
    cmake -S "${consumer_src:-$source_dir/tests/e2e/consumer}" -B "$dir" "$@" \
        -DRYXQ7_CONSUMER_README_PROGRAM="$readme_program"
    cmake --build "$dir" -j 2
    "${runner[@]}" "$dir/run${exe:-}"
    "${runner[@]}" "$dir/gl_hook${exe:-}"
}

# pkg-config's answer as it is, for the C programs.
build_with_pkg_config() {
    local flags dir=$work/pkg-config
    [ -z "${PKG_CONFIG_PATH:-}" ] || export PKG_CONFIG_PATH
    read -r -a flags <<<"$(pkg-config --cflags --libs ryxq7)"
    echo "pkg-config --cflags --libs ryxq7: ${flags[*]}"
    rm -rf "$dir" && mkdir -p "$dir"
    "${CC:-cc}" "${cflags[@]}" "$source_dir/tests/e2e/consumer/run.c" "${flags[@]}" -o "$dir/run" \
        -DRYXQ7_EXPECTED_VERSION="\"$(pkg-config --modversion ryxq7)\""
    "${CC:-cc}" "${cflags[@]}" "$source_dir/tests/e2e/consumer/gl_hook.c" "${flags[@]}" \
        -o "$dir/gl_hook"
    "${CC:-cc}" "${cflags[@]}" "$readme_program" "${flags[@]}" -o "$dir/readme"
    # The README's own build line beside its program, run as it stands there.
    local line
    line=$(awk '/^## / { section = ($0 == "## A first program") }
                section && /^cc / { print; exit }' "$source_dir/README.md")
    [ -n "$line" ] || { echo "consumers.sh: no cc line under '## A first program' in README.md" >&2; exit 1; }
    echo "README.md: $line"
    mkdir -p "$dir/readme-line"
    (cd "$dir/readme-line" && cp "$readme_program" "$(awk '{ print $2 }' <<<"$line")" && eval "$line")
    "$dir/run"
    "$dir/gl_hook"
}

case $way in
install)
    rm -rf "$prefix"
    mkdir -p "$work"
    cmake --install "$binary_dir" --prefix "$prefix"
    ;;
package)
    extract_readme_program
    build_with_cmake -DCMAKE_PREFIX_PATH="$prefix"
    ;;
subdirectory)
    extract_readme_program
    build_with_cmake -DRYXQ7_CONSUMER_WAY=subdirectory -DRYXQ7_CONSUMER_SOURCE="$source_dir"
    ;;
pkg-config)
    extract_readme_program
    pc=$(find "$prefix" -name ryxq7.pc)
    [ -n "$pc" ] || { echo "consumers.sh: ryxq7.pc was not installed" >&2; exit 1; }
    PKG_CONFIG_PATH=${pc%/*} build_with_pkg_config
    ;;
system)
    # Installed where the system looks (the Debian package): no prefix and no path given.
    extract_readme_program
    build_with_cmake
    build_with_pkg_config
    ;;
windows-zip)
    mkdir -p "$work"
    extract_readme_program
    zip=$(ls "$binary_dir"/RYXQ7-*-win64.zip 2>/dev/null | head -n 1)
    [ -n "$zip" ] || { echo "consumers.sh: no RYXQ7-*-win64.zip in $binary_dir" >&2; exit 1; }
    rm -rf "$work/zip" && mkdir -p "$work/zip"
    unzip -q "$zip" -d "$work/zip"
    root=$(ls -d "$work"/zip/RYXQ7-*-win64)
    exe=.exe
    # The consumer project copied out, so that nothing of this checkout is on any search path.
    rm -rf "$work/src" && cp -r "$source_dir/tests/e2e/consumer" "$work/src"
    consumer_src=$work/src
    # 1. The zip's own toolchain file, and nothing else: it adds the zip to the search paths.
    way=windows-zip-toolchain build_with_cmake \
        -DCMAKE_TOOLCHAIN_FILE="$root/lib/cmake/RYXQ7/mingw-w64-x86_64.cmake"
    # 2. The same with the zip named as a prefix, as the README also allows.
    way=windows-zip-prefix build_with_cmake \
        -DCMAKE_TOOLCHAIN_FILE="$root/lib/cmake/RYXQ7/mingw-w64-x86_64.cmake" \
        -DCMAKE_PREFIX_PATH="$root"
    # 3. A user's ordinary toolchain file: packages searched only under the find root; RYXQ7_DIR
    # names the package, whose GLFW and OpenAL Soft sit beside it. Debian's POSIX-thread
    # compilers: OpenAL Soft's threads need their C++ runtime (docs/platforms.md).
    cat >"$work/ordinary.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
    way=windows-zip-ordinary build_with_cmake -DCMAKE_TOOLCHAIN_FILE="$work/ordinary.cmake" \
        -DRYXQ7_DIR="$root/lib/cmake/RYXQ7" -DCMAKE_EXE_LINKER_FLAGS=-static
    # 4. pkg-config, with the zip's folder as its only one (the build machine's files are for Linux).
    dir=$work/windows-pkg-config
    rm -rf "$dir" && mkdir -p "$dir"
    read -r -a flags <<<"$(PKG_CONFIG_LIBDIR="$root/lib/pkgconfig" pkg-config --static --cflags --libs ryxq7)"
    echo "pkg-config --static --cflags --libs ryxq7: ${flags[*]}"
    case " ${flags[*]} " in *" -L/usr/lib"*) echo "consumers.sh: the build machine's libraries in ${flags[*]}" >&2; exit 1 ;; esac
    x86_64-w64-mingw32-gcc-posix "${cflags[@]}" "$consumer_src/run.c" "${flags[@]}" -static -o "$dir/run.exe" \
        -DRYXQ7_EXPECTED_VERSION="\"$(PKG_CONFIG_LIBDIR="$root/lib/pkgconfig" pkg-config --modversion ryxq7)\""
    "${runner[@]}" "$dir/run.exe"
    # 5. The Windows guide's line for a plain compiler, with the zip's folder for RYXQ7.
    dir=$work/windows-gcc
    rm -rf "$dir" && mkdir -p "$dir"
    gcc_line=$(awk '/^## Windows/ { section = 1 } section && /^ *x86_64-w64-mingw32-gcc/ { print; exit }' \
        "$source_dir/docs/platforms.md")
    [ -n "$gcc_line" ] || { echo "consumers.sh: no mingw-w64 gcc line under '## Windows' in docs/platforms.md" >&2; exit 1; }
    (cd "$dir" && cp "$consumer_src/run.c" main.c && RYXQ7="$root" eval "$gcc_line")
    "${runner[@]}" "$dir/main.exe"
    way=windows-zip
    ;;
*)
    echo "consumers.sh: unknown way '$way'" >&2
    exit 2
    ;;
esac
echo "consumers.sh: $way: every program ran"
