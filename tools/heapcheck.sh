#!/usr/bin/env bash
# heapcheck.sh [CTEST ARGS...]: runs the Windows tests once with Wine's heap
# checking on (WINEDEBUG=warn+heap) and lists every heap complaint a program
# made; exits 1 when there is one. Slower than the normal run, so not part of
# tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
tools/wine/make-template.sh build/dev/win-i686/wine-template

log=build/dev/heapcheck.log
findings=build/dev/heapcheck-findings.txt
WINEDEBUG=warn+heap ORV_TEST_TIME_LIMIT=400 xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --preset dev -L windows --timeout 900 -V "$@" >"$log" 2>&1 || true
grep -E '(err|warn):heap' "$log" | sed 's/^[0-9]*: //' | sort | uniq -c | sort -rn >"$findings" || true
echo "tests: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)"
if [ -s "$findings" ]; then
  echo "heap complaints (count, line) in $findings:"
  head -n 40 "$findings"
  exit 1
fi
echo "no heap complaints (full log: $log)"
