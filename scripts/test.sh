#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: a normal
# optimised build with warnings as errors, then under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Python package's tests (Debian's
# /usr/bin/python3 against the module of the first build). Then a short run
# of every fuzz target (FUZZ_SECONDS per target, default 60; FUZZ_SECONDS=0
# skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

jobs=${JOBS:-$(nproc)}

echo "== build (RelWithDebInfo, -Werror)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCSTRUCT_WERROR=ON \
      -DDOCSTRUCT_BUILD_BENCH=ON -DDOCSTRUCT_BUILD_PYTHON=ON \
      -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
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

echo "== Python tests"
rc=0
PYTHONPATH="$root/build/python" DOCSTRUCT_BUILD="$root/build" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python || rc=$?
if [ "$rc" -eq 5 ]; then
  echo "test: pytest collected no Python tests; the package's tests are missing" >&2
  exit 1
elif [ "$rc" -ne 0 ]; then
  exit "$rc"
fi

if [ -x scripts/fuzz_smoke.sh ] && [ "${FUZZ_SECONDS:-60}" != "0" ]; then
  echo "== fuzz smoke run"
  scripts/fuzz_smoke.sh "${FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
