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

# not_running PID: the process has ended (or was never ours to signal).
not_running() { ! kill -0 "$1" 2>/dev/null; }

# reap SECONDS PID_VARIABLE MESSAGE: waits up to SECONDS for the process whose pid the named
# variable holds to end (failing with MESSAGE if it does not), sets $status to its exit status
# and empties the variable, so that the cleanup trap never signals a pid the system has reused.
reap()
{
    local pid_now=${!2}
    wait_for "$1" not_running "$pid_now" || fail "$3"
    wait "$pid_now"
    # shellcheck disable=SC2034 # the caller's to read
    status=$?
    printf -v "$2" '%s' ''
}
