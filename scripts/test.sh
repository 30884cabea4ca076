#!/usr/bin/env bash
# Installs what is missing, checks that the C++ files are formatted
# (scripts/format.sh --check) and that the libraries include one way down
# (scripts/check-layers.sh), then builds with warnings as errors
# (QUORVEL_WERROR) and runs every test. QUORVEL_SANITIZE=1
# builds with the address and undefined-behaviour sanitizers in build-asan.
# Then the ORB's, the proxies' and the concurrency tests built with
# ThreadSanitizer in build-tsan (QUORVEL_SANITIZE=thread runs only those),
# the fuzz targets, built with clang in build-fuzz, each run a few seconds
# over their committed corpus (ctest label "fuzz"), and last the Debian
# packages (scripts/package.sh), with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Cheap checks first, both run; each names the files to fix, and the run
# stops when either fails.
checks=0
scripts/format.sh --check || checks=1
scripts/check-layers.sh || checks=1
if [[ $checks -ne 0 ]]; then
    exit 1
fi

# What may run on several threads, built with ThreadSanitizer: the ORB and
# the proxies, on the scripted server and against omniNames, the load
# engine and the load's calls on it, and the race checks of check. Each suite runs in shards side by side; a shard's output is shown
# when it fails.
tsan_suites=(orb_tests orb_interop_tests naming_proxies_tests naming_interop_tests
             naming_load_tests naming_workload_tests naming_check_tests)

run_tsan() {
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEL_SANITIZE=thread -DQUORVEL_WERROR=ON >/dev/null
    cmake --build build-tsan --target "${tsan_suites[@]}"
    local shards logs failed=0
    shards="$(nproc)"
    logs="$(mktemp -d)"
    for suite in "${tsan_suites[@]}"; do
        local pids=()
        for ((shard = 0; shard < shards; shard++)); do
            GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
                TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
                timeout 600 "build-tsan/tests/$suite" >"$logs/$suite.$shard" 2>&1 &
            pids+=("$!")
        done
        for ((shard = 0; shard < shards; shard++)); do
            if ! wait "${pids[$shard]}"; then
                failed=1
                echo "ThreadSanitizer build: $suite shard $shard failed:"
                cat "$logs/$suite.$shard"
            fi
        done
        echo "ThreadSanitizer build: $suite done"
    done
    rm -rf "$logs"
    return "$failed"
}

status=0
if [[ "${QUORVEL_SANITIZE:-0}" == "thread" ]]; then
    run_tsan || status=$?
    exit "$status"
fi

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON)
if [[ "${QUORVEL_SANITIZE:-0}" == "1" ]]; then
    build="build-asan"
    options+=(-DQUORVEL_SANITIZE=ON)
fi

cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build"
# The omniNames tests each start their own server on a free port, so they
# run in parallel too.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?

run_tsan || status=$?

QUORVEL_WERROR=ON scripts/fuzz.sh --build
ctest --test-dir build-fuzz --output-on-failure -L fuzz -j"$(nproc)" || status=$?

# The Debian packages, checked by lintian.
scripts/package.sh || status=$?
exit "$status"
