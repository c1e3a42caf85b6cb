#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: a normal
# optimised build with warnings as errors, then under AddressSanitizer and
# UndefinedBehaviorSanitizer. Then a short run of every fuzz target
# (FUZZ_SECONDS per target, default 60; FUZZ_SECONDS=0 skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

jobs=${JOBS:-$(nproc)}

echo "== build (RelWithDebInfo, -Werror)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCSTRUCT_WERROR=ON \
      -DDOCSTRUCT_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOCSTRUCT_WERROR=ON \
      -DDOCSTRUCT_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

if [ -x scripts/fuzz_smoke.sh ] && [ "${FUZZ_SECONDS:-60}" != "0" ]; then
  echo "== fuzz smoke run"
  scripts/fuzz_smoke.sh "${FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
