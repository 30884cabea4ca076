#!/usr/bin/env bash
# The side-by-side benchmark: Quorvel's proxies, omniORB's C++ client and a
# raw replay of Quorvel's request octets against two throwaway omniNames on
# free loopback ports (the second allowed 64 MiB messages, for the list of
# 100,000 bindings). Installs omniORB's development files when missing,
# builds a Release build in build-bench, prints the table. Extra arguments
# go to the benchmark (--repetitions N, --quick).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh libomniorb4-dev libcos4-dev omniidl omniorb-idl

build="build-bench"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SIDE_BY_SIDE=ON >/dev/null
cmake --build "$build" --target side_by_side sbs_quorvel_probe sbs_omniorb_probe sbs_raw_probe \
    sbs_omniorb_tls_probe quorvel-cli delayed_name_server list_tree_fill check_catch_rate \
    >"$build/bench-build.log" 2>&1 || { cat "$build/bench-build.log" >&2; exit 1; }
program="$build/bench/side_by_side/side_by_side"
if [[ ! -x "$program" ]]; then
    echo "bench: $program was not built (omniORB's development files or omniidl missing?)" >&2
    exit 1
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

names_dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench-XXXXXX")
pids=()
bench_pid=
throwaway_pid=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    stop_process "$bench_pid"
    bench_pid=
    for pid in "${pids[@]}" "$throwaway_pid"; do
        stop_process "$pid"
    done
    pids=()
    rm -rf "$names_dir"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! start_throwaway_omninames "$names_dir/default"; then
    echo "bench: omniNames did not start on a loopback port" >&2
    exit 1
fi
pids+=("$throwaway_pid")
port=$throwaway_port
if ! start_throwaway_omninames "$names_dir/big" -ORBgiopMaxMsgSize 67108864; then
    echo "bench: omniNames (64 MiB messages) did not start on a loopback port" >&2
    exit 1
fi
pids+=("$throwaway_pid")
big_port=$throwaway_port

# In the background, so that a TERM reaches the trap (and the servers are
# stopped) while the benchmark runs.
# omniORB's client runs without a call timeout, so the run as a whole is
# bounded in time.
timeout --kill-after=10 1200 "$program" --server "$port" --big-server "$big_port" "$@" &
bench_pid=$!
status=0
wait "$bench_pid" || status=$?
bench_pid=
if [[ $status -ne 0 ]]; then
    exit "$status"
fi

# The TLS rows: Quorvel beside omniORB's client over TLS, against an
# omniNames of their own serving TLS.
echo
quick=""
for argument in "$@"; do
    [[ "$argument" == "--quick" ]] && quick="--quick"
done
bench/tls_rows.sh "$build" ${quick:+"$quick"}

# quorvel-cli load against the same omniNames and the tests' delayed server.
scripts/bench-load.sh "$build" "$port"
# list -r of a tree of 1,000 contexts with 8 jobs and with 1.
echo
bench/list_jobs_tree.sh "$build"
# check's run times against omniNames and the race checks' catch rate.
echo
bench/check_times.sh "$build"

# The console's launch and memory rows, where that benchmark exists.
if [[ -x scripts/bench-console.sh ]]; then
    scripts/bench-console.sh "$build"
fi
