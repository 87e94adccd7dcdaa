#!/usr/bin/env bash
# The input example under an emulator (Wine), driven with xdotool: a click of the left button,
# a wheel notch up and a move of the cursor arrive as the library's button, scroll and cursor
# events, and Escape ends the program with status 0.
#
#   windows_mouse.sh INPUT RUNNER...
set -uo pipefail

input=$1
shift
work=$(mktemp -d)
pid=
cleanup()
{
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../../tests/e2e/ryx_e2e.sh
. "$(dirname "$0")/../../tests/e2e/ryx_e2e.sh"
exited() { not_running "$pid"; }
find_window()
{
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^input$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || exited
}

"$@" "$input" >"$work/out" 2>"$work/err" &
pid=$!
wait_for 60 find_window && [ -n "$window" ] || fail "no visible window 'input'"
timeout 10 xdotool windowfocus --sync "$window" || fail "could not focus the window"
# The window's own coordinates: the program reports the cursor inside its client area.
xdotool mousemove --window "$window" 200 150
xdotool click 1
xdotool click 4
xdotool key Escape
reap 60 pid "the program did not end after Escape"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

out=$(tr -d '\r' <"$work/out")
for line in 'button  left +[0-9]+  press ' 'button  left +[0-9]+  release' \
            'scroll  x \+0\.00  y \+1\.00' 'cursor  [0-9.]+ [0-9.]+'; do
    grep -Eq "^$line" <<<"$out" || fail "no line matching '$line'"
done
# The last cursor position is where xdotool put it, in the window's own coordinates.
last=$(grep -E '^cursor  ' <<<"$out" | tail -n 1)
[ "$last" = "cursor  200.00 150.00" ] || fail "last cursor position '$last', expected 200, 150"
echo "mouse: ok"
