#!/usr/bin/env bash
# Starts the dunvik demo (`make run`).
#
#   run_demo.sh PATH/TO/dunvik
#
# With a display: the game runs on it and waits for you (W, A, S, D move, Escape quits).
# Without one (no $DISPLAY: CI, ssh): the game runs on a virtual X server, this script presses
# W, A, S, D and Escape for you, shows what the game printed and ends with the game's exit status.
set -uo pipefail

dunvik=${1:?usage: run_demo.sh PATH/TO/dunvik}

if [ -n "${DISPLAY:-}" ]; then
    exec "$dunvik" demo
fi

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || {
        echo "run_demo: no display and no $tool: run scripts/bootstrap.sh" >&2
        exit 2
    }
done

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup()
{
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for, not_running, reap and fail (which shows every file of $work), as the end-to-end runs
# use them.
# shellcheck source-path=SCRIPTDIR source=../tests/e2e/ryx_e2e.sh
. "$(dirname "$0")/../tests/e2e/ryx_e2e.sh"

# -displayfd lets the server pick a free display and tell us which once it accepts clients.
exec 3>"$work/display"
# -noreset: the polls below connect and leave before the game may have connected, and a server
# that resets when its last client leaves drops whoever connects meanwhile.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
display_ready() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
wait_for 30 display_ready || fail "run_demo: Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
echo "run_demo: no display; running dunvik on Xvfb $DISPLAY and pressing W, A, S, D, Escape" >&2

"$dunvik" demo >"$work/out" &
game_pid=$!

game_exited() { not_running "$game_pid"; }
find_window()
{
    window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^brel omai$' 2>/dev/null |
        head -n 1)
    [ -n "$window" ] || game_exited
}
printed_eight() { [ "$(wc -l <"$work/out")" -ge 8 ] || game_exited; }

if wait_for 60 find_window && ! game_exited; then
    # No window manager here to give the window the keyboard.
    timeout 10 xdotool windowfocus --sync "$window"
    xdotool key w a s d
    wait_for 60 printed_eight
    xdotool key Escape
fi
# The cleanup stops a game that does not end.
reap 60 game_pid "run_demo: dunvik did not end"
cat "$work/out"
echo "run_demo: dunvik exited with status $status" >&2
[ "$status" -eq 0 ] || sed 's/^/run_demo: Xvfb: /' "$work/xvfb.log" >&2
exit "$status"
