#!/usr/bin/env bash
# Installs what is missing, builds, and opens the console. When nothing
# listens on localhost:1900, where the console looks first, a throwaway
# omniNames runs there for as long as the console is open.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

console=build/naming/console/quorvel
port=1900

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    cat >&2 <<EOF
start: the console is built ($console), but it needs a display to open its
window: neither DISPLAY nor WAYLAND_DISPLAY is set. Run this from a desktop
session, or under a virtual display with
    xvfb-run -a scripts/start.sh
or headless, with no window to see, with
    QT_QPA_PLATFORM=offscreen scripts/start.sh
EOF
    exit 1
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

console_pid=""
names_pid=""
names_dir=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    if [[ -n "$console_pid" ]]; then
        stop_process "$console_pid"
        console_pid=""
    fi
    if [[ -n "$names_pid" ]]; then
        stop_process "$names_pid"
        names_pid=""
        echo "start: stopped the throwaway omniNames on localhost:$port"
    fi
    if [[ -n "$names_dir" ]]; then
        rm -rf "$names_dir"
        names_dir=""
    fi
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if listening 127.0.0.1 "$port" || listening ::1 "$port"; then
    echo "start: something already listens on localhost:$port; the console uses that one"
else
    if ! command -v omniNames >/dev/null 2>&1; then
        echo "start: omniNames is missing (Debian package omniorb-nameserver)" >&2
        exit 1
    fi
    names_dir=$(mktemp -d -t quorvel-names.XXXXXX)
    # "localhost" may resolve to ::1 before 127.0.0.1: listen on both where
    # the machine has IPv6 loopback.
    endpoints=(-ORBendPoint "giop:tcp:127.0.0.1:$port")
    if grep -qi '^0\{31\}1 ' /proc/net/if_inet6 2>/dev/null; then
        endpoints+=(-ORBendPoint "giop:tcp:[::1]:$port")
    fi
    omniNames -start "$port" -always -datadir "$names_dir" "${endpoints[@]}" \
        >"$names_dir/omniNames.out" 2>&1 &
    names_pid=$!
    if ! await_listening "$names_pid" "$port"; then
        cat "$names_dir/omniNames.out" >&2 || true
        echo "start: the throwaway omniNames did not start on localhost:$port" >&2
        exit 1
    fi
    echo "start: started a throwaway omniNames on localhost:$port (pid $names_pid);" \
        "it stops when the console closes"
fi

# The console runs in the background so that Ctrl-C or TERM reaches the
# traps at once; the clean-up closes it then.
echo "start: opening the console ($console)"
"$console" &
console_pid=$!
status=0
wait "$console_pid" || status=$?
console_pid=""
exit "$status"
