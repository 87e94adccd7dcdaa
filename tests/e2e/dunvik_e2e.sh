#!/usr/bin/env bash
# End-to-end runs of the dunvik executable: its command line, its output and exit status under
# real X key events (xdotool through XTEST), and one run under valgrind.
#
#   dunvik_e2e.sh CASE DUNVIK RECORDER [SOURCE_DIR]
#
# Waits are bounded polls on the game's output, its window or its exit, never fixed sleeps: the
# 50 ms pauses only pace the polling.
#
# DUNVIK_RUNNER, if set, is the command that runs DUNVIK (words split at blanks): the Windows
# build's dunvik.exe runs under platform/windows/wine_run.sh. Windows ends each line with CR LF; the CR is
# dropped before the output is compared.
set -uo pipefail

case_name=$1
dunvik=$2
recorder=$3
source_dir=${4:-}

read -r -a runner <<<"${DUNVIK_RUNNER:-}"
work=$(mktemp -d)
game_pid=
recorder_pid=
# Our own children only, by their ids.
cleanup()
{
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$recorder_pid" ] && kill "$recorder_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The game's own blocks are never freed by design; leak checks of a game run belong to the
# valgrind case, which can tell them from the library's.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# shellcheck source=ryx_e2e.sh
. "$(dirname "$0")/ryx_e2e.sh"

lines_at_least() { [ "$(wc -l <"$work/out")" -ge "$1" ]; }
output() { tr -d '\r' <"$work/out"; }
game_exited() { not_running "$game_pid"; }
recorded() { grep -qx "$1" "$work/keys"; }
raycasting_lines() { printf 'raycasting...\n%.0s' $(seq "$1"); }

find_window()
{
    window=$(xdotool search --onlyvisible --pid "$game_pid" --name '^brel omai$' 2>/dev/null |
        head -n 1)
    [ -n "$window" ]
}
find_window_or_exit() { find_window || game_exited; }

# start_game [WRAPPER...]: starts dunvik with one argument, its output in $work/out; waits for its
# window and gives it the keyboard focus (no window manager does that for us).
start_game()
{
    "$@" "${runner[@]}" "$dunvik" map >"$work/out" 2>"$work/err" &
    game_pid=$!
    wait_for "${WINDOW_TIMEOUT:-30}" find_window_or_exit && [ -n "$window" ] ||
        fail "no visible window 'brel omai'"
    timeout 10 xdotool windowfocus --sync "$window" || fail "could not focus the window"
}

# finish_game: Escape, then the exit status, which must be 0.
finish_game()
{
    xdotool key Escape
    reap "${EXIT_TIMEOUT:-30}" game_pid "the game did not end after Escape"
    [ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"
}

start_recorder()
{
    "$recorder" >"$work/keys" &
    recorder_pid=$!
    wait_for 10 recorded ready || fail "the key recorder did not start"
}

case $case_name in
arguments)
    # Without a display a window cannot open: an attempt would end in status 3, not 1.
    for args in "" "one two" "one two three"; do
        # shellcheck disable=SC2086 # the arguments are meant to split
        env -u DISPLAY "${runner[@]}" "$dunvik" $args >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" -eq 1 ] || fail "'$args': exit status $status, expected 1"
        [ "$(od -An -c "$work/out")" = "$(printf 'No argument' | od -An -c)" ] ||
            fail "'$args': output is not exactly 'No argument'"
    done
    ;;
no-display)
    # Set-up failure: status 3 and not a byte from the game on standard output.
    env -u DISPLAY "${runner[@]}" "$dunvik" map >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 3 ] || fail "exit status $status without a display, expected 3"
    [ ! -s "$work/out" ] || fail "the game printed something on a failed set-up"
    grep -q '^dunvik: .*: ' "$work/err" || fail "the game did not say on stderr why it could not start"
    ;;
keys)
    start_game
    # One tap is a press and a release: two events, two lines.
    xdotool key w
    wait_for 30 lines_at_least 2 || fail "a tap of W did not print two lines"
    xdotool key a s d
    wait_for 30 lines_at_least 8 || fail "A, S and D did not print two lines each"
    # Keys other than W, A, S, D and Escape, alone and with modifiers, then W with modifiers,
    # which still moves: modifiers play no part. The server keeps the order, so once W's two lines
    # are out the others have been handled.
    xdotool key q Return space Up F5 KP_Add XF86AudioPlay shift+e ctrl+x alt+f super+g ctrl+shift+q
    xdotool key shift+ctrl+w
    wait_for 30 lines_at_least 10 || fail "Shift+Control+W did not print two lines"
    finish_game
    [ "$(output)" = "$(raycasting_lines 10)" ] ||
        fail "expected exactly ten lines 'raycasting...'"
    ;;
hold)
    # The server's own autorepeat, counted independently by the recorder: one line per event.
    start_recorder
    start_game
    xdotool keydown w
    wait_for 30 lines_at_least 4 || { xdotool keyup w; fail "holding W gave no repeats"; }
    xdotool keyup w
    finish_game
    wait_for 30 recorded "release Escape" || fail "the recorder missed Escape"
    events=$(grep -cx -e "press w" -e "release w" "$work/keys")
    [ "$events" -ge 5 ] || fail "only $events events of W recorded"
    [ "$(output)" = "$(raycasting_lines "$events")" ] ||
        fail "expected one line per event of W ($events)"
    ;;
valgrind)
    # Slow under valgrind: generous bounds, and as few frames as will do. Mesa's softpipe renders
    # these few frames in half the time llvmpipe takes to compile its shaders under valgrind.
    # The driver is unloaded before the leak check: --keep-debuginfo lets a suppression name it.
    # Uninitialised values are not what this run is for (Mesa is full of them); invalid reads
    # and writes and definitely lost blocks are.
    WINDOW_TIMEOUT=240
    start_game env GALLIUM_DRIVER=softpipe valgrind --error-exitcode=99 --undef-value-errors=no \
        --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
        --keep-debuginfo=yes --suppressions="$source_dir/share/valgrind.supp" \
        --log-file="$work/valgrind"
    xdotool key w
    wait_for 240 lines_at_least 2 || fail "a tap of W did not print two lines"
    xdotool key Escape
    reap 240 game_pid "the game did not end after Escape"
    [ "$status" -ne 99 ] || fail "valgrind reported errors"
    [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
    [ "$(output)" = "$(raycasting_lines 2)" ] || fail "expected two lines"
    ;;
replay)
    # Recorded once while xdotool drives it, then replayed with no input at all: the same lines
    # and status 0. Escape is in the record, so the replay ends the game itself.
    start_game env RYXQ7_RECORD="$work/run.rec"
    xdotool key w a s d
    wait_for 30 lines_at_least 8 || fail "W, A, S and D did not print two lines each"
    finish_game
    recorded_output=$(output)
    [ "$recorded_output" = "$(raycasting_lines 8)" ] || fail "the recorded run printed other lines"
    head -n 1 "$work/run.rec" | grep -qx 'RYXQ7 input 1' || fail "the record has no version line"
    RYXQ7_REPLAY="$work/run.rec" "${runner[@]}" "$dunvik" map >"$work/out" 2>"$work/err" &
    game_pid=$!
    reap "${EXIT_TIMEOUT:-60}" game_pid "the replay did not end the game"
    [ "$status" -eq 0 ] || fail "exit status $status after the replay, expected 0"
    [ "$(output)" = "$recorded_output" ] || fail "the replay printed other lines than the run"
    [ ! -s "$work/err" ] || fail "the replay wrote to stderr: $(head -c 300 "$work/err")"
    ;;
run-demo)
    # What `make run` does on a machine without a display.
    env -u DISPLAY "$source_dir/scripts/run_demo.sh" "$dunvik" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 0 ] || fail "run_demo.sh ended with $status, expected 0"
    [ "$(output)" = "$(raycasting_lines 8)" ] ||
        fail "expected two lines for each of W, A, S and D"
    ;;
*)
    fail "unknown case '$case_name'"
    ;;
esac
exit 0
