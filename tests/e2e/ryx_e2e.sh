# ryx_e2e.sh - sourced by the end-to-end scripts: failing with every file of the run's $work
# folder shown, and bounded polling instead of fixed sleeps.

# fail MESSAGE...: says why, shows each file in $work, exits with 1.
fail()
{
    echo "FAIL: $*" >&2
    for f in "$work"/*; do
        [ -f "$f" ] && { echo "--- $(basename "$f"):" >&2; cat "$f" >&2; }
    done
    exit 1
}

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; fails after SECONDS. The 50 ms
# pauses only pace the polling.
wait_for()
{
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
