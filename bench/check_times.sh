#!/usr/bin/env bash
# The times of quorvel-cli check against a throwaway omniNames on a free
# loopback port, and the catch rate of its race checks:
#   - a full run at the defaults (38 checks, the five TLS checks skipped
#     on plain IIOP, the race checks on 16 threads, 1,000 bindings in
#     scale.list), median and slowest of 10, against the
#     goal of under 3 s;
#   - persist.restart with a --restart-cmd that stops omniNames and starts
#     it again on its data directory, beside that restart command timed on
#     its own, against the goal of the restart plus 1 s (median of 5);
#   - build/bench/check_catch_rate: each seeded race fault 100 times.
#   bench/check_times.sh [BUILD_DIR]     (default build-bench)
# quorvel-cli and check_catch_rate must be built in BUILD_DIR (scripts/bench.sh
# builds them). QUORVEL_BENCH_SKIP_RATE=1 leaves the catch rate out (about
# a minute). Exits 1 when a goal is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
cli=$build/naming/cli/quorvel-cli
rate=$build/bench/check_catch_rate
if [[ ! -x "$cli" || ! -x "$rate" ]] || ! command -v omniNames >/dev/null 2>&1; then
    echo "check_times: needs $cli and $rate built (scripts/bench.sh builds them) and omniNames" >&2
    exit 1
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

scratch=$(mktemp -d -t quorvel-bench-check.XXXXXX)
throwaway_pid=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    # The restart command starts each new omniNames and notes its pid.
    if [[ -f "$scratch/names/pid" ]]; then
        stop_process "$(cat "$scratch/names/pid")"
    fi
    stop_process "$throwaway_pid"
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! start_throwaway_omninames "$scratch/names"; then
    echo "check_times: omniNames did not start on a loopback port" >&2
    exit 1
fi
port=$throwaway_port
echo "$throwaway_pid" >"$scratch/names/pid"

# Stops the omniNames of the pid file and waits until it has ended
# (bounded), starts it again on the same port and data directory, and
# waits until it listens (bounded).
cat >"$scratch/restart.sh" <<SCRIPT
#!/usr/bin/env bash
dir=$scratch/names
pid=\$(cat "\$dir/pid")
kill "\$pid" 2>/dev/null
# Gone, or a zombie: omniNames writes its checkpoint before it ends, and a
# new one must not read the data directory before that.
for _ in \$(seq 500); do
    state=\$(ps -p "\$pid" -o stat= 2>/dev/null) || break
    [[ \$state == Z* ]] && break
    sleep 0.01
done
omniNames -datadir "\$dir" -errlog "\$dir/errors" -ORBendPoint giop:tcp:127.0.0.1:$port \\
    </dev/null >>"\$dir/omniNames.out" 2>&1 &
echo \$! >"\$dir/pid"
for _ in \$(seq 1000); do
    (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && exit 0
    sleep 0.01
done
exit 1
SCRIPT
chmod +x "$scratch/restart.sh"

# Seconds of one run of "$@", to 3 decimals.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
# The median and the largest of the numbers on standard input.
median_max() {
    sort -g | awk '{ v[NR] = $1 } END { printf "%s %s", v[int((NR + 1) / 2)], v[NR] }'
}

status=0
# The restart first, on the fresh omniNames: a full run may lose the
# destroy race, whose bind into a destroyed context omniNames 4.2.5 cannot
# replay from its log at the next start.
restart=""
check=""
for _ in $(seq 5); do
    restart+="$(seconds "$scratch/restart.sh")"$'\n'
    ms=$("$cli" --ns "127.0.0.1:$port" check --json --only persist.restart \
        --restart-cmd "$scratch/restart.sh" 2>"$scratch/check.err" |
        awk '/"ms":/ { sub(/.*"ms": /, ""); sub(/,.*/, ""); print }' || true)
    [[ -n $ms ]] || { echo "check_times: persist.restart did not run:" >&2; cat "$scratch/check.err" >&2; }
    check+="$(awk -v ms="${ms:-0}" 'BEGIN { printf "%.3f", ms / 1000 }')"$'\n'
done
read -r restart_median restart_max <<<"$(printf '%s' "$restart" | median_max)"
read -r check_median check_max <<<"$(printf '%s' "$check" | median_max)"
restart_met=$(awk -v c="$check_median" -v r="$restart_median" 'BEGIN { print (c <= r + 1) ? "met" : "NOT met" }')
[[ $restart_met == met ]] || status=1
echo "persist.restart: median ${check_median} s (slowest ${check_max} s) of 5; omniNames' restart alone: median ${restart_median} s (slowest ${restart_max} s); goal the restart plus 1 s: $restart_met"

full=$(for _ in $(seq 10); do
    seconds "$cli" --ns "127.0.0.1:$port" check
    echo
done | median_max)
read -r full_median full_max <<<"$full"
full_met=$(awk -v m="$full_max" 'BEGIN { print (m < 3) ? "met" : "NOT met" }')
[[ $full_met == met ]] || status=1
echo "check, full run at the defaults (38 checks, 16 threads): median ${full_median} s, slowest ${full_max} s of 10; goal under 3 s: $full_met"

"$cli" --ns "127.0.0.1:$port" check --json --only race.bind-same-name,race.bind-unbind,race.list-while-binding,race.destroy-while-binding,scale.list 2>/dev/null |
    awk -F'"' '/"id":/ { id = $4 } /"ms":/ { sub(/.*"ms": /, ""); sub(/,.*/, ""); printf "  %-28s %s ms\n", id, $0 }' || true

echo
[[ ${QUORVEL_BENCH_SKIP_RATE:-0} == 1 ]] || "$rate" || status=1
exit "$status"
