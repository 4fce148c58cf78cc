#!/usr/bin/env bash
# fuzz.sh [MINUTES] [TARGET...]: runs each libFuzzer target (default: all of
# tests/fuzz/fuzz_*.cpp) for MINUTES minutes (default 10) from its committed
# corpus, merges the inputs that found new coverage back into
# tests/fuzz/corpus/TARGET, and prints executions, coverage and crashes.
# Crash inputs are kept under build/native/fuzz-long/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

bash tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target "${targets[@]}"

status=0
for name in "${targets[@]}"; do
  fuzzer=build/native/tests/fuzz/$name
  corpus=tests/fuzz/corpus/$name
  work=build/native/fuzz-long/$name
  rm -rf "$work"; mkdir -p "$work/new" "$work/artifacts" "$corpus"
  echo "== $name: $minutes min"
  ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time=$((minutes * 60)) -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/new" "$corpus" >"$work/log" 2>&1 || true
  "$fuzzer" -merge=1 "$corpus" "$work/new" >"$work/merge.log" 2>&1 || true
  crashes=$(find "$work/artifacts" -type f | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -n 1 | cut -d' ' -f2)
  echo "$name: ${runs:-0} executions, coverage ${cov:-?} edges, ${ft:-?} features, $crashes crash inputs," \
       "corpus $(find "$corpus" -type f | wc -l) files (log: $work/log)"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
