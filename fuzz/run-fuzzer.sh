#!/usr/bin/env bash
# Runs one fuzz target for SECONDS over its committed corpus: the one place
# that sets libFuzzer's options, for ctest and for scripts/fuzz.sh.
#   fuzz/run-fuzzer.sh BUILD_DIR TARGET SECONDS [WORKERS]
# New inputs go to BUILD_DIR/fuzz/scratch/TARGET, never into the committed
# corpus; a crashing input is written to BUILD_DIR/fuzz/artifacts/. With
# WORKERS above 1, that many processes fuzz together (libFuzzer's -fork).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build=$1 target=$2 seconds=$3 workers=${4:-1}

scratch="$build/fuzz/scratch/$target"
artifacts="$build/fuzz/artifacts"
mkdir -p "$scratch" "$artifacts"

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$artifacts/$target-")
if [[ -f "$here/$target.dict" ]]; then
    options+=(-dict="$here/$target.dict")
fi
if (( workers > 1 )); then
    options+=(-fork="$workers")
fi
exec "$build/fuzz/${target}_fuzzer" "${options[@]}" "$scratch" "$here/corpus/$target"
