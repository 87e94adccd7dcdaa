#!/usr/bin/env bash
# A program of one's own built for the web from the web kit alone (make package-web), in a
# fresh folder with nothing of this checkout on any search path: by emcmake + find_package +
# ryxq7_web_page, and by the plain emcc line and shell copy of docs/platforms.md; then from the
# checkout by add_subdirectory + ryxq7_web_page. Then the three pages in headless Chromium
# (platform/web/tests/kit.cjs). The last line says every page passed.
#
#   web_kit.sh SOURCE_DIR KIT_ZIP WORK_DIR       (NODE_PATH: puppeteer-core's node_modules)
set -euo pipefail

source_dir=$1
zip=$2
work=$3
rm -rf "$work" && mkdir -p "$work/kit"
unzip -q "$zip" -d "$work/kit"
kit=$(ls -d "$work"/kit/RYXQ7-*-web)
cp -r "$source_dir/tests/e2e/web_kit" "$work/src"

# 1. CMake: the kit's package, named by RYXQ7_DIR as docs/platforms.md says.
emcmake cmake -S "$work/src" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release \
    -DRYXQ7_DIR="$kit/lib/cmake/RYXQ7" >"$work/cmake.log" 2>&1 ||
    { cat "$work/cmake.log"; exit 1; }
cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }

# 2. The documented lines, run as written with RYXQ7 set to the unpacked kit: the program is
# main.c, the page main.html.
lines=$(awk '/^## The web/ { section = 1 } /^### What differs in a page/ { section = 0 }
             section && /^```sh$/ { block++ ; next } section && /^```$/ { next }
             section && block && /^(emcc|cp) .*RYXQ7/ { print }' "$source_dir/docs/platforms.md")
[ -n "$lines" ] || { echo "web_kit: no emcc line under '## The web' in docs/platforms.md" >&2; exit 1; }
mkdir -p "$work/emcc"
cp "$work/src/kit.c" "$work/emcc/main.c"
(cd "$work/emcc" && RYXQ7="$kit" && eval "$lines")
[ -f "$work/emcc/main.html" ] && [ -f "$work/emcc/main.wasm" ] ||
    { echo "web_kit: the documented lines made no main.html and main.wasm" >&2; exit 1; }

# 3. The checkout itself by add_subdirectory, under emcmake, with the kept libraries' sources
# `make web` fetched (SOURCES): ryxq7_web_page is called from the project's own scope.
sources=${SOURCES:-$source_dir/build/sources}
emcmake cmake -S "$work/src" -B "$work/subdirectory" -DCMAKE_BUILD_TYPE=Release \
    -DRYXQ7_KIT_CHECKOUT="$source_dir" -DRYXQ7_LODEPNG_SOURCE_DIR="$sources/lodepng" \
    -DRYXQ7_STB_INCLUDE_DIR="$sources/libstb" -DRYXQ7_GIFLIB_SOURCE_DIR="$sources/giflib" \
    -DRYXQ7_LIBDEFLATE_SOURCE_DIR="$sources/libdeflate" -DRYXQ7_FREETYPE_SOURCE_DIR="$sources/freetype" \
    >"$work/subdirectory.log" 2>&1 || { cat "$work/subdirectory.log"; exit 1; }
cmake --build "$work/subdirectory" -j "${JOBS:-2}" >>"$work/subdirectory.log" 2>&1 ||
    { cat "$work/subdirectory.log"; exit 1; }

node "$source_dir/platform/web/tests/kit.cjs" "$work/cmake/kit.html" "$work/emcc/main.html" \
    "$work/subdirectory/kit.html"
