#!/usr/bin/env bash
# bench-update-download.sh [BUILD_DIR]: downloads a 20 MB executable from the
# platform simulator on 127.0.0.1 with the updater (under Wine) and with curl,
# best of three runs each, and prints both throughputs and their ratio.
# A benchmark, not a test: the numbers depend on the machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
bench=$build/tests/win/orv_update_bench.exe
simctl=$root/tools/platform-sim/simctl.py
python=/usr/bin/python3
runs=3

[ -x "$build/wine-run" ] && [ -f "$bench" ] || { echo "build $build first (orv_update_bench)" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/orv-bench.XXXXXX")
cleanup() {
  [ -f "$dir/pid" ] && "$python" "$simctl" stop --pid-file "$dir/pid" >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT

# A real executable padded with random bytes to 20 MiB.
size=$((20 * 1024 * 1024))
exe=$dir/big.exe
cat "$build/OrvaliaLauncher.exe" > "$exe"
head -c $((size - $(stat -c %s "$exe"))) /dev/urandom >> "$exe"

printf '{"downloads": {"big.exe": {"file": "%s"}}}\n' "$exe" > "$dir/config.json"
port=$("$python" "$simctl" start --port-file "$dir/port" --pid-file "$dir/pid" --config "$dir/config.json")
url=http://127.0.0.1:$port/download/big.exe
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

best_curl=
for _ in $(seq $runs); do
  t=$(curl -s --noproxy '*' -o "$dir/curl.out" -w '%{time_total}' "$url")
  [ "$(stat -c %s "$dir/curl.out")" = "$size" ] || { echo "curl got a short file" >&2; exit 1; }
  best_curl=$(echo "$t ${best_curl:-$t}" | awk '{print ($1 < $2) ? $1 : $2}')
done

# On the machine's loopback, where the simulator started above listens (a
# test's wine-run would otherwise get a network namespace of its own).
out=$(cd "$build" && ORV_PRIVATE_LOOPBACK=0 ./wine-run "$bench" "$url" $runs 2>/dev/null | tr -d '\r')
ours=$(echo "$out" | sed -n 's/.* seconds=\([0-9.]*\).*/\1/p')
md5=$(echo "$out" | sed -n 's/.*md5_seconds=\([0-9.]*\).*/\1/p')
bytes=$(echo "$out" | sed -n 's/.*bytes=\([0-9]*\).*/\1/p')
[ "$bytes" = "$size" ] || { echo "updater: $out" >&2; exit 1; }

# The updater's call also computes the file's MD5 digest for the log, which
# curl does not; both figures are shown, the transfer alone decides.
awk -v s="$size" -v c="$best_curl" -v o="$ours" -v m="$md5" 'BEGIN {
  mc = s / c / 1048576; mt = s / (o - m) / 1048576; mo = s / o / 1048576;
  printf "file: %d bytes, best of %d runs each\n", s, '"$runs"';
  printf "curl:                      %.4f s  %8.1f MiB/s\n", c, mc;
  printf "updater, transfer to file: %.4f s  %8.1f MiB/s  ratio %.2f (goal: at least 0.50)\n", o - m, mt, mt / mc;
  printf "updater, with MD5 digest:  %.4f s  %8.1f MiB/s  ratio %.2f\n", o, mo, mo / mc;
}'
