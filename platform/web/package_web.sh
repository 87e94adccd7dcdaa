#!/usr/bin/env bash
# Makes RYXQ7-<version>-web.zip, the web kit, from a web build configured for installing
# (`make package-web`): include/, lib/ (libryxq7.a and liblodepng.a compiled by Emscripten),
# lib/cmake/RYXQ7/ (the CMake package, RYXQ7Web.cmake, shell.html, main_returns.js), the README
# with the docs/ it links to, and the licences.
#
#   platform/web/package_web.sh BUILD      writes BUILD/RYXQ7-<version>-web.zip
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
sources=${SOURCES:-$source_dir/build/sources}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package_web: no version in $build/CMakeCache.txt" >&2; exit 1; }
name=RYXQ7-$version-web
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"

cmake --install "$build" --prefix "$stage" >/dev/null
# A pkg-config file and the suppression files are for the desktop's tools.
rm -rf "$stage/share" "$stage/lib/pkgconfig"
licences=$stage/licenses
mkdir -p "$licences"
cp "$source_dir/RYXQ7/src/text/ryx_font_atlas.LICENSE" "$licences/font.LICENSE"
cp "$sources/lodepng/LICENSE" "$licences/LodePNG.LICENSE"
[ -f "$sources/libstb/LICENSE" ] && cp "$sources/libstb/LICENSE" "$licences/stb.LICENSE"
cp "$sources/freetype/docs/FTL.TXT" "$licences/FreeType.LICENSE"
cp "$source_dir/README.md" "$stage/"
cp -r "$source_dir/docs" "$stage/"
if grep -rlF "$source_dir" "$stage"; then
    echo "package_web: the files above name folders of the build machine" >&2
    exit 1
fi

rm -f "$build/$name.zip"
(cd "$build/package" && zip -qr "$build/$name.zip" "$name")
echo "package_web: $build/$name.zip"
