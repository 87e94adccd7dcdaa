#!/usr/bin/env bash
# Runs the Windows build's tests (build_windows.sh) under Wine, on the X server of
# $DISPLAY (`make test-windows` starts a virtual one), then the package's consumer test.
#
#   platform/windows/test_windows.sh [BUILD] [ctest arguments...]
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build/windows}
shift || true
build=$(cd "$build" && pwd)
prefix=$build/wine

"$source_dir/platform/windows/wine_run.sh" "$prefix" --boot || exit 1

# One Wine server for each part of the run, stopped at the end: every program then starts in a
# fraction of the time, and none of them races a server that is still shutting down.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null' EXIT
# Wine's first program starts its helper processes (services, the desktop window), which stay
# for the server's life and keep the descriptors they were born with: started by a test, they
# would hold CTest's output pipe open and the test would never end. One program with a window,
# its output going nowhere, starts them first.
start_wine() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    wineserver -p
    "$source_dir/platform/windows/wine_run.sh" "$prefix" "$build/examples/plasma.exe" --frames 1 \
        </dev/null >/dev/null 2>&1 ||
        { echo "test_windows: plasma.exe does not run under Wine" >&2; exit 1; }
}
start_wine

# The demo's allocation-failure test counts the allocations of its set-up by wrapping malloc at
# link time. Linked statically, the C runtime's own allocations go through the same wrapper, so
# the count describes the runtime, not the game: it runs on Linux only (as do the library's
# allocation tests, which the Windows build leaves out for their Linux-only headers).
skip='^DunvikAlloc\.'
# Driven from the X side with xdotool, after a fresh Wine server: at the end of a long run, the
# server has refused new windows ("Failed to create helper window").
driven='^(dunvik\.|Examples\.input\.(MouseUnderWine|DeskUnderWine)$)'
# One at a time, as on Linux: Wine programs opening and closing windows beside each other now
# and then wait for ever on one another.
(cd "$build" && ctest --output-on-failure -E "$skip|$driven" "$@")
status=$?
start_wine
(cd "$build" && ctest --output-on-failure -R "$driven" -E "$skip" "$@") || status=1

# The zip as a user takes it (package_windows.sh, which `make test-windows` runs first).
echo "test_windows: a program built against the unpacked zip"
"$source_dir/tests/e2e/consumers.sh" "$source_dir" "$build" "$build/consumer" windows-zip \
    "$source_dir/platform/windows/wine_run.sh" "$prefix" >"$build/consumer.log" 2>&1 &&
    grep -c '^consumer: ok' "$build/consumer.log" | grep -qx 5 ||
    { cat "$build/consumer.log"; echo "test_windows: the zip's consumer test failed" >&2; status=1; }
exit $status
