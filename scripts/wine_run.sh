#!/usr/bin/env bash
# Runs a Windows program under Wine, in a Wine prefix of the build's own, without a dialog or a
# line of Wine's logging: the CTest emulator of the Windows build, and the runner of its scripts.
#
#   wine_run.sh PREFIX PROGRAM [ARGS...]    runs PROGRAM; its exit status is the program's
#   wine_run.sh PREFIX --boot               makes PREFIX ready (once; later calls return at once)
#
# Wine refuses a prefix owned by another user and asks, on a prefix's first start, to download
# Mono and Gecko: under CI, with no one to answer, that would wait for ever. Neither is needed
# (no .NET, no HTML), so both are switched off, and the prefix is created up front under a lock,
# so that two tests starting together do not both create it.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: $0 PREFIX PROGRAM [ARGS...] | PREFIX --boot" >&2; exit 2; }
mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)
shift
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/.ryxq7-ready" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ryxq7-ready" ]; then
            wineboot --init >/dev/null 2>&1 </dev/null || { echo "wine_run: wineboot failed in $WINEPREFIX" >&2; exit 1; }
            touch "$WINEPREFIX/.ryxq7-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ "$1" = --boot ] && exit 0

exec wine "$@"
