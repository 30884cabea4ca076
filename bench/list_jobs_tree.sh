#!/usr/bin/env bash
# list -r with --jobs 1 and with --jobs 8 on a tree of 1,000 contexts of
# 10 object bindings each (ten sub-contexts a context, bench/list_jobs)
# in a throwaway omniNames on a free loopback port. Runs alternate; each
# count is the median of its runs. Every run's output, text and JSON, is
# compared with the first of --jobs 1. Prints one row:
#   list -r 1000 contexts x 10: jobs 1 X s, jobs 8 Y s, Z×, output identical: yes
# and exits 1 when an output differs.
#   bench/list_jobs_tree.sh [BUILD_DIR]     (default build-bench)
# Builds quorvel-cli and list_tree_fill in BUILD_DIR (Release) when one is
# missing. QUORVEL_BENCH_LIST_CONTEXTS, QUORVEL_BENCH_LIST_BINDINGS and
# QUORVEL_BENCH_LIST_RUNS change the tree and the runs (1000, 10, 11).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
contexts=${QUORVEL_BENCH_LIST_CONTEXTS:-1000}
bindings=${QUORVEL_BENCH_LIST_BINDINGS:-10}
runs=${QUORVEL_BENCH_LIST_RUNS:-11}

cli=$build/naming/cli/quorvel-cli
fill=$build/bench/list_jobs/list_tree_fill
if [[ ! -x "$cli" || ! -x "$fill" ]]; then
    if [[ ! -f "$build/CMakeCache.txt" ]]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    cmake --build "$build" --target quorvel-cli list_tree_fill >"$build/bench-list-build.log" 2>&1 ||
        { cat "$build/bench-list-build.log" >&2; exit 1; }
fi
if ! command -v omniNames >/dev/null 2>&1; then
    echo "list_jobs_tree: omniNames is missing (Debian package omniorb-nameserver)" >&2
    exit 1
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

scratch=$(mktemp -d -t quorvel-bench-list.XXXXXX)
throwaway_pid=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    stop_process "$throwaway_pid"
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! start_throwaway_omninames "$scratch/names"; then
    echo "list_jobs_tree: omniNames did not start on a loopback port" >&2
    exit 1
fi
ns=127.0.0.1:$throwaway_port
"$fill" "$ns" "$contexts" "$bindings"

# Microseconds of one run, its output in file; a run that fails ends the
# benchmark (exit code 3 would be a tree that could not be listed).
timed() {
    local file=$1 start end
    shift
    start=$EPOCHREALTIME
    timeout 120 "$cli" --ns "$ns" "$@" >"$file"
    end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./}))
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

identical=yes
timed "$scratch/reference.txt" list -r --jobs 1 >/dev/null
timed "$scratch/reference.json" --json list -r --jobs 1 >/dev/null
timed "$scratch/json.txt" --json list -r --jobs 8 >/dev/null
cmp -s "$scratch/reference.json" "$scratch/json.txt" || identical=no
one=()
eight=()
for ((run = 0; run < runs; ++run)); do
    one+=("$(timed "$scratch/out.txt" list -r --jobs 1)")
    cmp -s "$scratch/reference.txt" "$scratch/out.txt" || identical=no
    eight+=("$(timed "$scratch/out.txt" list -r --jobs 8)")
    cmp -s "$scratch/reference.txt" "$scratch/out.txt" || identical=no
done
us1=$(printf '%s\n' "${one[@]}" | median)
us8=$(printf '%s\n' "${eight[@]}" | median)
awk -v c="$contexts" -v b="$bindings" -v one="$us1" -v eight="$us8" -v same="$identical" 'BEGIN {
    printf "list -r %d contexts x %d: jobs 1 %.3f s, jobs 8 %.3f s, %.1f×, output identical: %s\n",
        c, b, one / 1e6, eight / 1e6, one / eight, same
}'
[[ $identical == yes ]]
