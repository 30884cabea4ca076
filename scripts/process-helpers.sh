# shellcheck shell=bash
# Shell functions that start.sh and screenshot.sh share: whether a port
# listens, waiting for a server to listen, and stopping a process.
# Sourced, not run.

# True when something accepts connections on address:port. A refused
# connection on loopback answers at once; the timeout bounds the rest.
listening() {
    timeout 2 bash -c "exec 3<>/dev/tcp/$1/$2" 2>/dev/null
}

# Waits up to ten seconds until 127.0.0.1:port listens; false when it does
# not, or when process pid ends first.
await_listening() {
    local pid=$1 port=$2
    for _ in {1..100}; do
        if listening 127.0.0.1 "$port"; then
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Ends the process pid: TERM, up to five seconds, then KILL.
# shellcheck disable=SC2317  # reached through the callers' EXIT traps
stop_process() {
    kill "$1" 2>/dev/null || return 0
    for _ in {1..50}; do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        kill -KILL "$1" 2>/dev/null || true
    fi
    wait "$1" 2>/dev/null || true
}
