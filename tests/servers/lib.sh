# Shared by the test servers' start|stop scripts (sourced).

# Ends process PID (which the caller checked is its own server) with SIGTERM and
# waits a bounded while for it to leave; fails when it does not.
end_process() {
    local pid=$1 who=$2
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    echo "$who: pid $pid did not stop" >&2
    return 1
}
