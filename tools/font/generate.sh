#!/usr/bin/env bash
# Regenerates RYXQ7/src/text/ryx_font_atlas.inc, the built-in font's pixels, from DejaVu Sans Mono.
# Needs g++, pkg-config, libfreetype-dev, liblodepng-dev and fonts-dejavu-core; the library's
# build needs none of them, because the generated file is committed.
#
#   tools/font/generate.sh [--png OUT.png [--scale N]]
#
# With --png it also writes the atlas as a picture for a person to look at.
# FONT=path/to/font.ttf picks another monospaced font.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2046 # pkg-config prints several words on purpose
g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic "$here/gen_font_atlas.cpp" -o "$work/gen_font_atlas" \
    $(pkg-config --cflags --libs freetype2) -llodepng
"$work/gen_font_atlas" "$font" "$work/ryx_font_atlas.inc" "$@"
mv "$work/ryx_font_atlas.inc" "$root/RYXQ7/src/text/ryx_font_atlas.inc"
