#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. QUORVEL_SANITIZE=1
# builds with the address and undefined-behaviour sanitizers in build-asan.
# Then the fuzz targets, built with clang in build-fuzz, each run a few
# seconds over their committed corpus (ctest label "fuzz"). Last the
# Debian packages (scripts/package.sh), with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${QUORVEL_SANITIZE:-0}" == "1" ]]; then
    build="build-asan"
    options+=(-DQUORVEL_SANITIZE=ON)
fi

cmake -S . -B "$build" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build"
# The omniNames tests each start their own server on a free port, so they
# run in parallel too.
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" || status=$?

scripts/fuzz.sh --build
ctest --test-dir build-fuzz --output-on-failure -L fuzz -j"$(nproc)" || status=$?

# The Debian packages, checked by lintian.
scripts/package.sh || status=$?
exit "$status"
