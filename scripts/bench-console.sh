#!/usr/bin/env bash
# The console's start against a bare Qt Widgets window built the same way:
# launch to window mapped on a virtual X display (interleaved launches,
# medians), beside a bare window holding one label, which shows what any
# text costs (the font configuration and a face loaded); the resident set
# after Apply has found a throwaway omniNames on a free loopback port
# against the bare window's after show;
# then the largest gap between the console's frames while Apply waits 3 s
# on a scripted server that holds its answer (goal: 100 ms at most).
#   scripts/bench-console.sh [BUILD_DIR]     (default build-bench)
# Builds the six programs in BUILD_DIR (Release) only when one is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
launches=${QUORVEL_BENCH_LAUNCHES:-31}
rss_runs=${QUORVEL_BENCH_RSS_RUNS:-7}

console=$build/naming/console/quorvel
bench=$build/bench/console_start
programs=("$console" "$bench/minimal_window" "$bench/label_window" "$bench/console_apply_rss"
          "$bench/window_launch" "$bench/call_frame_gap")
for program in "${programs[@]}"; do
    if [[ ! -x "$program" ]]; then
        if [[ ! -f "$build/CMakeCache.txt" ]]; then
            cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
        fi
        cmake --build "$build" --target quorvel minimal_window label_window console_apply_rss \
            window_launch call_frame_gap \
            >"$build/bench-console-build.log" 2>&1 ||
            { cat "$build/bench-console-build.log" >&2; exit 1; }
        break
    fi
done
for tool in Xvfb:xvfb omniNames:omniorb-nameserver; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "bench-console: ${tool%%:*} is missing (Debian package ${tool##*:})" >&2
        exit 1
    fi
done

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

scratch=$(mktemp -d -t quorvel-bench-console.XXXXXX)
xvfb_pid=""
throwaway_pid=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    for pid in "$throwaway_pid" "$xvfb_pid"; do
        stop_process "$pid"
    done
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A virtual display on a free number: Xvfb picks it and writes it once it
# accepts clients.
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.out" 2>&1 &
xvfb_pid=$!
for _ in {1..100}; do
    if [[ -s "$scratch/display" ]]; then
        break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ ! -s "$scratch/display" ]]; then
    cat "$scratch/xvfb.out" >&2 || true
    echo "bench-console: no virtual display could be started" >&2
    exit 1
fi
DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
export DISPLAY

# A throwaway omniNames on a free loopback port.
if ! start_throwaway_omninames "$scratch/names"; then
    echo "bench-console: omniNames did not start on a loopback port" >&2
    exit 1
fi
port=$throwaway_port

# The console reads Quorvel.ini beside its executable and writes its log
# there: a copy in the scratch directory, aimed at that omniNames.
mkdir "$scratch/console"
cp "$console" "$scratch/console/"
printf '"127.0.0.1"\r\n"%s"\r\n"1.2"\r\n' "$port" >"$scratch/console/Quorvel.ini"

# Prints "console_ms minimal_ms ratio label_ms label_ratio": medians, a
# ratio the median of the ratios to the bare window within each repetition.
# Runs under the command given first.
launch_row() {
    local output
    if ! output=$("$@" "$bench/window_launch" "$launches" "$scratch/console/quorvel" \
                  "$bench/label_window" "$bench/minimal_window" 2>"$scratch/launch.err"); then
        cat "$scratch/launch.err" >&2 || true
        echo "bench-console: the launches failed" >&2
        exit 1
    fi
    awk 'NR == 1 { console = $2; ratio = $7 } NR == 2 { label = $2; label_ratio = $7 }
         NR == 3 { minimal = $2 }
         END { printf "%.1f %.1f %.2f %.1f %.2f\n", console, minimal, ratio, label, label_ratio }' \
        <<<"$output"
}

# Without a session bus, as on this display, Qt's accessibility bridge
# waits for D-Bus to fail to start one; a desktop session has one.
read -r plain_console plain_minimal plain_ratio plain_label plain_label_ratio < <(launch_row env)
bus_row=""
if command -v dbus-run-session >/dev/null 2>&1; then
    read -r bus_console bus_minimal bus_ratio bus_label bus_label_ratio \
        < <(launch_row dbus-run-session --)
    bus_row=yes
fi

# Resident set, interleaved; medians in KiB.
console_rss=()
minimal_rss=()
for _ in $(seq "$rss_runs"); do
    if ! line=$("$bench/console_apply_rss" "$scratch/console" 2>"$scratch/rss.err"); then
        cat "$scratch/rss.err" >&2 || true
        echo "bench-console: the console's Apply failed" >&2
        exit 1
    fi
    console_rss+=("${line%% *}")
    line=$("$bench/minimal_window" --rss 2>/dev/null)
    minimal_rss+=("${line%% *}")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
rss_console=$(median "${console_rss[@]}")
rss_minimal=$(median "${minimal_rss[@]}")

# Frames while a call waits: "frames largest_gap_ms call_ms".
if ! read -r gap_frames gap_largest gap_call \
    < <("$bench/call_frame_gap" 3000 2>"$scratch/gap.err"); then
    cat "$scratch/gap.err" >&2 || true
    echo "bench-console: the frames during a held call could not be measured" >&2
    exit 1
fi

echo "console start against a bare Qt Widgets window, on Xvfb $DISPLAY"
echo "(launch: medians of $launches interleaved launches, the ratio the median of the ratios" \
     "within each; RSS: medians of $rss_runs; load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-48s %10s %10s %7s\n' "figure" "console" "minimal" "ratio"
printf '%-48s %10s %10s %7s\n' "launch to window mapped, ms" \
    "$plain_console" "$plain_minimal" "$plain_ratio"
printf '%-48s %10s %10s %7s\n' "  the bare window with one label, ms" \
    "$plain_label" "$plain_minimal" "$plain_label_ratio"
if [[ -n "$bus_row" ]]; then
    printf '%-48s %10s %10s %7s\n' "launch to window mapped, with a session bus, ms" \
        "$bus_console" "$bus_minimal" "$bus_ratio"
    printf '%-48s %10s %10s %7s\n' "  the bare window with one label, ms" \
        "$bus_label" "$bus_minimal" "$bus_label_ratio"
fi
awk -v c="$rss_console" -v m="$rss_minimal" 'BEGIN {
    printf "%-48s %10.1f %10.1f %7.2f\n", "RSS after Apply / after show, MiB", c / 1024, m / 1024, c / m }'
echo "frames while Apply waits on a server that holds its answer 3 s" \
     "(a frame asked for every 16 ms)"
printf '%-48s %10s\n' "largest gap between frames, ms (goal <= 100)" "$gap_largest"
printf '%-48s %10s\n' "frames painted during the call" "$gap_frames"
printf '%-48s %10s\n' "call, ms" "$gap_call"
