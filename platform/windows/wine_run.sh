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
            # A program that crashes starts Wine's debugger, whose crash dialog would wait for a
            # click until the test's time-out: without it, the debugger prints the backtrace to
            # the program's stderr and ends the program at once.
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
                >/dev/null 2>&1 </dev/null || { echo "wine_run: cannot switch off the crash dialog in $WINEPREFIX" >&2; exit 1; }
            touch "$WINEPREFIX/.ryxq7-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ "$1" = --boot ] && exit 0

# A program may be the one that starts Wine's helper processes (services, the desktop window),
# which outlive it and keep the descriptors it had: a pipe that a caller reads to its end (CTest,
# $(...)) would then stay open after the program ended. Output bound for a pipe goes through
# files instead; output bound for a file, which a caller may poll while the program runs, goes
# straight there.
if [ -p /dev/stdout ] || [ -p /dev/stderr ]; then
    out=$(mktemp) err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    wine "$@" >"$out" 2>"$err" &
    pid=$!
    # A signal (CTest's timeout) reaches this script, not Wine: pass it on.
    trap 'kill "$pid" 2>/dev/null' TERM INT
    # A program that fails must still show what it printed: under set -e a bare wait would end
    # the script there, and the files with it.
    status=0
    wait "$pid" || status=$?
    if kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
    fi
    cat "$out"
    cat "$err" >&2
    exit "$status"
fi
exec wine "$@"
