#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (address and
# undefined-behaviour sanitizers) and runs each for SECONDS over its
# committed corpus, one after the other.
#   scripts/fuzz.sh SECONDS [TARGET...]   all targets unless named
#   scripts/fuzz.sh --build               only build them
# FUZZ_WORKERS=n fuzzes each target with n processes (default 1);
# QUORVEL_WERROR=ON builds with warnings as errors (scripts/test.sh does).
# Crashing inputs land in build-fuzz/fuzz/artifacts/; see fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_WERROR="${QUORVEL_WERROR:-OFF}" >/dev/null
cmake --build "$build"

if [[ "${1:-}" == "--build" ]]; then
    exit 0
fi
if [[ ! "${1:-}" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh SECONDS [TARGET...] | scripts/fuzz.sh --build" >&2
    exit 2
fi
seconds=$1
shift
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    targets=(text_to_object naming_types object_reference reply)
fi

failed=()
for target in "${targets[@]}"; do
    echo "fuzz: $target for $seconds s"
    if ! fuzz/run-fuzzer.sh "$build" "$target" "$seconds" "${FUZZ_WORKERS:-1}"; then
        failed+=("$target")
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: findings in ${failed[*]} (inputs in $build/fuzz/artifacts/)" >&2
    exit 1
fi
