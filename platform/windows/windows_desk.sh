#!/usr/bin/env bash
# The input example under Wine, driven from the X side under a small window manager (jwm):
# two files with non-ASCII names dropped on it (XDND, which Wine turns into WM_DROPFILES), its
# window minimised, restored, maximised and restored, the focus taken by another window and
# given back, text set by xclip pasted with Ctrl+V and text it copies with Ctrl+C read by xclip.
# Each step waits for the example's line saying the library reported it.
#
#   windows_desk.sh INPUT RUNNER...
set -uo pipefail

input=$1
shift
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
pid= manager= other=
cleanup()
{
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$other" ] && kill "$other" 2>/dev/null
    [ -n "$manager" ] && kill "$manager" 2>/dev/null
    wait 2>/dev/null
    xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../../tests/e2e/ryx_e2e.sh
. "$source_dir/tests/e2e/ryx_e2e.sh"

# The X side's helper, built for this machine from the Linux tests' XDND source.
# fail() shows the files of $work: the helper and the dropped files go in folders of their own.
mkdir -p "$work/bin" "$work/files"
tool=$work/bin/x11_tool
c++ -std=c++17 -O1 -I"$source_dir/tests/support" "$source_dir/platform/windows/x11_tool.cpp" \
    -lX11 -o "$tool" 2>"$work/build-errors" || fail "cannot build the X side's helper"

# A manager left behind by another program leaves its check on the root: cleared, so that the
# one seen next is jwm's.
xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null
echo '<?xml version="1.0"?><JWM></JWM>' >"$work/jwmrc" # no tray, no menus
jwm -f "$work/jwmrc" 2>"$work/jwm-errors" &
manager=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 wm_running || fail "jwm did not start (is it installed?)"

exited() { not_running "$pid"; }
find_window()
{
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^input$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || exited
}
# logged LINE: the example printed LINE exactly (Wine's console adds a CR to each line).
logged() { tr -d '\r' <"$work/out" | grep -Fxq -- "$1"; }
expect() { wait_for 60 logged "$1" || fail "no line '$1'"; }

"$@" "$input" >"$work/out" 2>"$work/err" &
pid=$!
wait_for 60 find_window && [ -n "$window" ] || fail "no visible window 'input'"

# Dropped files: the paths as Windows names them, through Wine's drive Z: for the root.
png="été level.png" text="日本-✓.txt"
files=$work/files
cp "$source_dir/examples/assets/balls.png" "$files/$png"
echo notes >"$files/$text"
"$tool" drop "$window" "$files/$png" "$files/$text" || fail "the drop did not finish"
windows_files="Z:${files//\//\\}"
expect "drop    $windows_files\\$png"
expect "drop    $windows_files\\$text"
logged "drop    not a PNG the library can read" && fail "the dropped PNG was not loaded"

# Window state, through the manager.
xdotool windowminimize "$window"
expect "window  minimised"
xdotool windowactivate "$window"
expect "window  restored"
"$tool" maximise "$window" on
expect "window  maximised"
"$tool" maximise "$window" off
expect "window  restored from maximised"
# Focus: another program's window takes it (the manager may give it that window as it maps),
# then it comes back; each step waits for the example's last focus line to say so.
"$tool" window >"$work/other-id" &
other=$!
wait_for 30 test -s "$work/other-id" || fail "no other window"
last_focus() { [ "$(tr -d '\r' <"$work/out" | grep '^focus ' | tail -n 1)" = "$1" ]; }
focus_on()
{
    xdotool windowactivate "$1"
    wait_for 60 last_focus "$2" || fail "focus: the last line is not '$2'"
}
focus_on "$window" "focus   gained"
focus_on "$(cat "$work/other-id")" "focus   lost (a game would pause here)"
focus_on "$window" "focus   gained"

# The clipboard, both ways, non-ASCII included: xclip serves its text from a child it forks,
# so the paste waits until that child answers.
sent="nom: été ✓ 日本"
printf '%s' "$sent" | xclip -selection clipboard -i
served() { [ "$(timeout 5 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
wait_for 30 served "$sent" || fail "xclip does not serve the text"
xdotool key ctrl+v
expect "paste   $sent"
xdotool type ok
expect "char    U+006B"
xdotool key ctrl+c
expect "copy    ${sent}ok"
wait_for 30 served "${sent}ok" || fail "xclip does not read the text the program copied"

xdotool key Escape
reap 60 pid "the program did not end after Escape"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
echo "desk: ok"
