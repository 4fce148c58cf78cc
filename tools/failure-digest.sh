#!/usr/bin/env bash
# failure-digest.sh LOG: for every test of a ctest log (Testing/Temporary/
# LastTest.log) that did not pass, its name and the last lines it printed,
# without Wine's fixme noise, so the end of a long run says why it failed.
set -euo pipefail
log=${1:?usage: failure-digest.sh Testing/Temporary/LastTest.log}
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); n = 0; inOut = 0; next }
  /^Output:$/ { inOut = 1; next }
  /^<end of output>$/ { inOut = 0; next }
  inOut && !/^[0-9a-f]+:(fixme|err|warn|trace):/ && !/^-+$/ { lines[n++] = $0; next }
  /^Test (Failed|Timeout)|^Test not run|^Exception/ || /^Test .*Failed/ {
    printf "\n==== %s (%s)\n", name, $0
    from = n > 40 ? n - 40 : 0
    for (i = from; i < n; ++i) print lines[i]
  }
' "$log"
