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

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; fails after SECONDS.
wait_for()
{
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# -displayfd lets the server pick a free display and tell us which once it accepts clients.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
display_ready() { [ -s "$work/display" ] && grep -q '^[0-9]' "$work/display"; }
wait_for 30 display_ready || {
    echo "run_demo: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
}
export DISPLAY=:$(head -n 1 "$work/display")
echo "run_demo: no display; running dunvik on Xvfb $DISPLAY and pressing W, A, S, D, Escape" >&2

"$dunvik" demo >"$work/out" &
game_pid=$!

game_running() { kill -0 "$game_pid" 2>/dev/null; }
find_window()
{
    window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^brel omai$' 2>/dev/null |
        head -n 1)
    [ -n "$window" ] || ! game_running
}
printed_eight() { [ "$(wc -l <"$work/out")" -ge 8 ] || ! game_running; }

wait_for 60 find_window && game_running && {
    # No window manager here to give the window the keyboard.
    timeout 10 xdotool windowfocus --sync "$window"
    xdotool key w a s d
    wait_for 60 printed_eight
    xdotool key Escape
    wait_for 60 sh -c "! kill -0 $game_pid 2>/dev/null"
}
if game_running; then
    echo "run_demo: the game did not end; stopping it" >&2
    kill "$game_pid"
fi
wait "$game_pid"
status=$?
game_pid=
cat "$work/out"
echo "run_demo: dunvik exited with status $status" >&2
exit "$status"
