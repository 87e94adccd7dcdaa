#!/usr/bin/env bash
# Runs PROGRAM on a virtual X server of its own whose Xft.dpi resource is DPI: the resource is
# the server's, so setting it on the server the other tests share would change their windows.
#
#   content_scale.sh DPI PROGRAM [ARGS...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DPI PROGRAM [ARGS...]" >&2; exit 2; }
dpi=$1
shift
command -v xrdb >/dev/null || { echo "content_scale: no xrdb: run scripts/bootstrap.sh test" >&2; exit 1; }
# -nocpp: the one line needs no preprocessor, and cpp is not installed everywhere.
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    sh -c 'echo "Xft.dpi: $0" | xrdb -nocpp -merge && exec "$@"' "$dpi" "$@"
