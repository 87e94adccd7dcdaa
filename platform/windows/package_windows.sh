#!/usr/bin/env bash
# Makes RYXQ7-<version>-win64.zip from the Windows build (build_windows.sh): include/,
# lib/ (libryxq7.a, LodePNG, GLFW and OpenAL Soft, with their CMake packages), bin/ (dunvik.exe and the
# examples with their assets), the README with the docs/ it links to, and the licences.
#
#   platform/windows/package_windows.sh [BUILD]      writes BUILD/RYXQ7-<version>-win64.zip
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build/windows}" && pwd)
deps=$build/deps
toolchain=$source_dir/platform/windows/mingw-w64-x86_64.cmake

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package_windows: no version in $build/CMakeCache.txt" >&2; exit 1; }
name=RYXQ7-$version-win64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"

cmake --install "$build" --prefix "$stage" >/dev/null
# GLFW goes along: the library's CMake package finds it beside itself.
cp -r "$deps/prefix/include/GLFW" "$stage/include/"
cp "$deps/prefix/lib/libglfw3.a" "$stage/lib/"
cp -r "$deps/prefix/lib/cmake/glfw3" "$stage/lib/cmake/"
# OpenAL Soft likewise, with its headers, which its CMake package names: the library's units are
# the only ones that include them, but a program may use them as well.
cp -r "$deps/prefix/include/AL" "$stage/include/"
cp "$deps/prefix/lib/libOpenAL32.a" "$stage/lib/"
cp -r "$deps/prefix/lib/cmake/OpenAL" "$stage/lib/cmake/"
# GLFW's pkg-config file, found from the unpacked folder as ryxq7.pc is: its prefix was this
# machine's.
sed 's|^prefix=.*|prefix=${pcfiledir}/../..|; s|^includedir=.*|includedir=${prefix}/include|;
     s|^libdir=.*|libdir=${prefix}/lib|' "$deps/prefix/lib/pkgconfig/glfw3.pc" \
    >"$stage/lib/pkgconfig/glfw3.pc"
# The toolchain file the README names: a user of the zip has no checkout to take it from.
cp "$toolchain" "$stage/lib/cmake/RYXQ7/"
# share/: the suppression files are for Linux tools (valgrind, LeakSanitizer); the README and
# the licences have their places at the top.
rm -rf "$stage/share"
# Nothing inside may name a folder of this machine: a user's link errors would show them.
if grep -rlF -e "$source_dir" -e "$deps" "$stage" ; then
    echo "package_windows: the files above name folders of the build machine" >&2
    exit 1
fi

licences=$stage/licenses
mkdir -p "$licences"
cp "$source_dir/RYXQ7/src/text/ryx_font_atlas.LICENSE" "$licences/font.LICENSE"
cp "$deps/glfw3/LICENSE.md" "$licences/GLFW.LICENSE.md"
cp "$deps/lodepng/LICENSE" "$licences/LodePNG.LICENSE"
cp "$deps/libstb/LICENSE" "$licences/stb.LICENSE"
cp "$deps/giflib/COPYING" "$licences/giflib.LICENSE"
cp "$deps/libdeflate/COPYING" "$licences/libdeflate.LICENSE"
cp "$deps/freetype/docs/FTL.TXT" "$licences/FreeType.LICENSE"
# OpenAL Soft is LGPL-2.1; the parts of it under other terms (its BSD-licensed filters, its FFT,
# the fmt it carries) are in libOpenAL32.a too.
cp "$deps/openal-soft/COPYING" "$licences/OpenAL-Soft.LICENSE"
cp "$deps/openal-soft/BSD-3Clause" "$licences/OpenAL-Soft.BSD-3Clause"
cp "$deps/openal-soft/LICENSE-pffft" "$licences/OpenAL-Soft.pffft.LICENSE"
cp "$deps/openal-soft"/fmt-*/LICENSE "$licences/OpenAL-Soft.fmt.LICENSE"
find "$stage" -depth -type d -empty -delete
cp "$source_dir/README.md" "$stage/"
cp -r "$source_dir/docs" "$stage/"

# The examples again, built the way a user of the zip builds a program (find_package from the
# staged folder), with their assets taken from beside them: bin/assets, run from bin/.
cmake -S "$source_dir/examples" -B "$build/package/examples" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$stage" -DRYXQ7_EXAMPLE_ASSETS=assets >/dev/null
cmake --build "$build/package/examples" -j "${JOBS:-2}" >/dev/null
mkdir -p "$stage/bin/assets"
cp "$build"/package/examples/{plasma,sprites,input,draw,text}.exe "$build/dunvik.exe" "$stage/bin/"
cp "$source_dir"/examples/assets/*.png "$source_dir"/examples/assets/*.xpmq7 "$stage/bin/assets/"

rm -f "$build/$name.zip"
(cd "$build/package" && zip -qr "$build/$name.zip" "$name")
echo "package_windows: $build/$name.zip"
