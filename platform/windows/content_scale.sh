#!/usr/bin/env bash
# Runs a Windows program under Wine with the display at DPI dots per inch (HKCU\Control Panel\
# Desktop, LogPixels: what Windows' display scaling writes), in a Wine prefix of its own so that
# the build's other programs keep 96.
#
#   content_scale.sh DPI PREFIX PROGRAM [ARGS...]
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 DPI PREFIX PROGRAM [ARGS...]" >&2; exit 2; }
dpi=$1
mkdir -p "$2"
prefix=$(cd "$2" && pwd)
shift 2
here=$(cd "$(dirname "$0")" && pwd)

"$here/wine_run.sh" "$prefix" --boot
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Its output goes nowhere: Wine's helper processes, started here, would keep a pipe open.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1 || { echo "content_scale: cannot set LogPixels in $prefix" >&2; exit 1; }
status=0
"$here/wine_run.sh" "$prefix" "$@" || status=$?
wineserver -k 2>/dev/null || true
exit $status
