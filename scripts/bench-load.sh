#!/usr/bin/env bash
# The rows of quorvel-cli load, called by scripts/bench.sh with its build
# folder and the port of its omniNames: load --op resolve beside omniORB's
# client at 1, 4 and 16 threads (interleaved, same server, same run); the
# program's own calls/s against the benchmark's timer around a run of a
# known number of calls; and against the tests' name server answering
# after 2 ms, the p50 against 2 ms plus the round trip measured beside it
# (the same server with no delay), the calls/s that --rate achieves
# beside the rate asked for, and the p99 of an overloaded --rate run as it
# grows with the run's length.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
port=$2
repetitions=${3:-3}

cli="$build/naming/cli/quorvel-cli"
omniorb="$build/bench/side_by_side/sbs_omniorb_probe"
delayed="$build/bench/delayed_name_server"
ns="127.0.0.1:$port"

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

servers=()
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench-load-XXXXXX")
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    for pid in "${servers[@]}"; do stop_process "$pid"; done
    for ((t = 0; t < 16; ++t)); do
        "$cli" --ns "$ns" unbind "bench-load-$t" >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap clean_up EXIT

# A field of a JSON report: field report.json latency_us.p50
field() {
    python3 -c 'import json, sys
value = json.load(open(sys.argv[1]))
for key in sys.argv[2].split(","):
    value = value[key]
print(value)' "$1" "$2"
}
# Arithmetic of floats: calc "a / b"
calc() { python3 -c "print(round($1, 3))"; }
now_ns() { date +%s%N; }

# Names for both clients, each bound to an object of its own (omniORB's
# probe checks that every thread gets its own).
for ((t = 0; t < 16; ++t)); do
    "$cli" --ns "$ns" rebind "bench-load-$t" "corbaloc::127.0.0.1:1/bench-load-$t" >/dev/null
done

echo
echo "quorvel-cli load --op resolve against omniNames, calls/s (median of $repetitions, interleaved)"
printf '%-8s %12s %12s %8s\n' threads quorvel-cli omniORB ratio
for threads in 1 4 16; do
    ours=()
    theirs=()
    for ((r = 0; r < repetitions; ++r)); do
        "$cli" --ns "$ns" load --name bench-load-0 --threads "$threads" --duration 3 \
            --warmup 1 --json >"$work/load.json"
        ours+=("$(field "$work/load.json" calls_per_s)")
        read -r calls wall _ errors < <("$omniorb" threads "corbaloc::$ns/NameService" \
            bench-load- "$threads" 3000 | head -1)
        [[ $errors == 0 ]] || { echo "omniORB's client failed" >&2; exit 1; }
        theirs+=("$(calc "$calls / ($wall / 1e9)")")
    done
    median_ours=$(printf '%s\n' "${ours[@]}" | sort -g | sed -n "$(((repetitions + 1) / 2))p")
    median_theirs=$(printf '%s\n' "${theirs[@]}" | sort -g | sed -n "$(((repetitions + 1) / 2))p")
    printf '%-8s %12.0f %12.0f %8.2f\n' "$threads" "$median_ours" "$median_theirs" \
        "$(calc "$median_ours / $median_theirs")"
done

# The program's figure against the benchmark's own count: a run of a known
# number of calls, timed from outside, start, set-up and clean-up included.
rate=$(field "$work/load.json" calls_per_s)
calls=$(python3 -c "print(int($rate * 4))")
start=$(now_ns)
"$cli" --ns "$ns" load --name bench-load-0 --threads 16 --calls "$calls" --warmup 0 --json \
    >"$work/count.json"
wall=$(($(now_ns) - start))
reported=$(calc "$(field "$work/count.json" calls_per_s)")
outside=$(calc "$calls / ($wall / 1e9)")
echo
echo "calls/s at 16 threads: reported $reported, $calls calls over the benchmark's timer $outside," \
    "differ by $(calc "abs($reported - $outside) / $outside * 100") %"

# The tests' name server, answering after 0 and after 2 ms; started in this
# shell, so that the EXIT trap stops them.
start_delayed() {
    "$delayed" "$1" >"$work/delayed.$1" &
    servers+=("$!")
    for _ in {1..50}; do
        [[ -s "$work/delayed.$1" ]] && return 0
        sleep 0.1
    done
    echo "bench: the delayed name server did not start" >&2
    exit 1
}
start_delayed 0
start_delayed 2
fast=$(head -1 "$work/delayed.0")
slow=$(head -1 "$work/delayed.2")
for target in "$fast" "$slow"; do
    "$cli" --ns "$target" bind x corbaloc::127.0.0.1:1/x >/dev/null
done
"$cli" --ns "$fast" load --name x --duration 3 --warmup 0.5 --json >"$work/fast.json"
"$cli" --ns "$slow" load --name x --duration 3 --warmup 0.5 --json >"$work/slow.json"
rtt=$(calc "$(field "$work/fast.json" latency_us,p50)")
p50=$(calc "$(field "$work/slow.json" latency_us,p50)")
expected=$(calc "2000 + $rtt")
echo
echo "server answering after 2 ms: p50 $p50 µs, 2 ms + round trip ($rtt µs) $expected µs," \
    "off by $(calc "abs($p50 - $expected) / $expected * 100") %"
# Open loop within the server's reach (4 threads take 2,000 calls/s of
# 2 ms each): the rate achieved beside the rate asked, overall and over
# each second of the run.
asked=1000
echo "--rate $asked on 4 threads for 5 s: achieved beside asked"
for target in "$fast" "$slow"; do
    "$cli" --ns "$target" load --name x --rate "$asked" --threads 4 --duration 5 --warmup 0 \
        --json >"$work/paced.json"
    achieved=$(calc "$(field "$work/paced.json" calls_per_s)")
    seconds=$(python3 -c 'import json, sys
calls = [second["calls"] for second in json.load(open(sys.argv[1]))["series"]]
print(min(calls), max(calls))' "$work/paced.json")
    [[ $target == "$fast" ]] && delay="0 ms" || delay="2 ms"
    echo "  answering after $delay: $achieved calls/s, off by" \
        "$(calc "abs($achieved - $asked) / $asked * 100") %; per second ${seconds% *} to" \
        "${seconds#* }; late $(field "$work/paced.json" late,count) of" \
        "$(field "$work/paced.json" calls) calls"
done
echo "--rate 1000 on 1 thread against the 2 ms server (500 calls/s at most):" \
    "p99 by the run's length"
for seconds in 2 4 8; do
    "$cli" --ns "$slow" load --name x --rate 1000 --threads 1 --duration "$seconds" --warmup 0 \
        --json >"$work/over.json"
    echo "  ${seconds} s: p99 $(calc "$(field "$work/over.json" latency_us,p99) / 1000") ms," \
        "late $(field "$work/over.json" late,count) of $(field "$work/over.json" calls) calls," \
        "$(field "$work/over.json" late,unsent) still due at the end"
done
