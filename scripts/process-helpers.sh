# shellcheck shell=bash
# Shell functions that the scripts share: whether a port listens, waiting
# for a server to listen, stopping a process, and a throwaway omniNames.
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

# Ends the process pid: TERM, up to five seconds, then KILL. An empty pid
# (a process not started) or one already gone is nothing to do.
# shellcheck disable=SC2317  # reached through the callers' EXIT traps
stop_process() {
    [[ -n "$1" ]] || return 0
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

# Starts omniNames on a free loopback port (never 1900, which may be the
# user's), its data and output in dir, with any further omniNames options.
# Sets throwaway_pid as soon as it runs (for the caller's EXIT trap) and
# throwaway_port once it listens; false, its output shown, after 20 ports.
start_throwaway_omninames() {
    local dir=$1
    shift
    mkdir -p "$dir"
    throwaway_port=""
    for _ in {1..20}; do
        local candidate=$((20000 + RANDOM % 30000))
        if listening 127.0.0.1 "$candidate"; then
            continue
        fi
        rm -rf "${dir:?}"/*
        omniNames -start "$candidate" -always -datadir "$dir" -errlog "$dir/errors" \
            -ORBendPoint "giop:tcp:127.0.0.1:$candidate" "$@" >"$dir/omniNames.out" 2>&1 &
        throwaway_pid=$!
        if await_listening "$throwaway_pid" "$candidate"; then
            # shellcheck disable=SC2034  # read by the callers
            throwaway_port=$candidate
            return 0
        fi
        stop_process "$throwaway_pid"
        throwaway_pid=""
    done
    cat "$dir/omniNames.out" "$dir/errors" >&2 2>/dev/null || true
    return 1
}
