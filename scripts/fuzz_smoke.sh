#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every target for a while.
#
#   scripts/fuzz_smoke.sh [seconds-per-target]     (default 60)
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (parallel
# build jobs), CLANG_SUFFIX (default -14, so clang-14 / clang++-14).
# Each input may take at most FUZZ_TIMEOUT seconds (default 10): a slower
# input counts as a hang and fails the run. Crashes, hangs, leaks and
# sanitizer reports leave a reproducer in <build>/artifacts/ and make the
# script fail. The working corpora stay in <build>/corpus-run/ so a later
# run continues where the last one ended.
set -euo pipefail
secs=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
suffix=${CLANG_SUFFIX:--14}
timeout=${FUZZ_TIMEOUT:-10}

CC=clang$suffix CXX=clang++$suffix cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOCSTRUCT_BUILD_FUZZ=ON \
  -DDOCSTRUCT_SANITIZE=address,undefined -DDOCSTRUCT_BUILD_TESTS=OFF \
  -DDOCSTRUCT_BUILD_TOOLS=ON -DDOCSTRUCT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

seeds=$build/corpus-seeds
rm -rf "$seeds"
"$build/fuzz/fuzz_make_seeds" "$seeds" >/dev/null
if [ -x "$build/fuzz/fuzz_make_tool_seeds" ]; then
  "$build/fuzz/fuzz_make_tool_seeds" "$seeds" >/dev/null
fi
mkdir -p "$build/artifacts" "$build/corpus-run"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# target, seed directory, largest input in bytes
targets=(
  "fuzz_understand understand 16384"
  "fuzz_structured_page structured 8192"
  "fuzz_stream_xod xod 131072"
  "fuzz_stream_sld sld 131072"
  "fuzz_stream_uda uda 65536"
)
for extra in "$build"/fuzz/fuzz_tool_*; do
  [ -x "$extra" ] || continue
  name=$(basename "$extra")
  targets+=("$name ${name#fuzz_tool_} 65536")
done

status=0
summary=""
for entry in "${targets[@]}"; do
  read -r target seeddir maxlen <<<"$entry"
  work=$build/corpus-run/$target
  mkdir -p "$work" "$seeds/$seeddir"
  log=$build/artifacts/$target.log
  echo "== $target: ${secs}s"
  if ! "$build/fuzz/$target" -max_total_time="$secs" -timeout="$timeout" -rss_limit_mb=2048 \
        -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$work" "$seeds/$seeddir" >"$log" 2>&1; then
    echo "   FAILED (see $log)"
    tail -n 30 "$log"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  summary+="$target: ${runs:-?} executions"$'\n'
done
echo "== summary"
printf '%s' "$summary"
exit $status
