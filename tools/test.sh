#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# logic under the sanitizers, the fuzz targets for a bounded time, the tools'
# self-checks, and the Windows tests of the shipped i686 build under Wine
# (each in its own throwaway prefix) inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's time, and the whole run's, printed at the end.
started=$SECONDS
step_started=$SECONDS
times=()
step_done() {
  times+=("$(printf '%-34s %4d s' "$1" $((SECONDS - step_started)))")
  step_started=$SECONDS
}
print_times() {
  echo "==== time taken"
  printf '  %s\n' "${times[@]}"
  printf '  %-34s %4d s\n' "the whole test command" $((SECONDS - started))
}

bash tools/install-deps.sh
step_done "dependency check"
cmake --preset dev
cmake --build --preset dev
step_done "build"

# Wine's prefix template is made once per build tree, before the tests start.
tools/wine/make-template.sh build/dev/win-i686/wine-template
step_done "Wine prefix template"

# A failed run ends with each failure's own last lines, where a reader of
# the log's tail finds them.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset dev "$@" || status=$?
step_done "tests"

# Wine and the window manager, with six tests at once on two cores, now and
# then disagree about a window (where it is, which is on
# top), which a Windows desktop cannot. A failed test of the Windows build
# gets one more run; the log names every test that needed it. Failures of
# the native tests, the fuzz targets and the tools stand as they are.
failed_log=build/dev/Testing/Temporary/LastTestsFailed.log
if [ "$status" -ne 0 ] && [ -s "$failed_log" ]; then
  mapfile -t failed < <(sed 's/^[0-9]*://' "$failed_log")
  mapfile -t windows < <(ctest --preset dev -N -L '^windows$' | sed -n 's/^ *Test *#[0-9]*: //p')
  rerun=1
  for name in "${failed[@]}"; do
    printf '%s\n' "${windows[@]}" | grep -qxF -- "$name" || rerun=0
  done
  if [ "$rerun" = 1 ] && [ "${#failed[@]}" -le 5 ]; then
    echo "==== a second run of the Windows tests that failed:"
    printf '  %s\n' "${failed[@]}"
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset dev --rerun-failed || status=$?
    [ "$status" -eq 0 ] && echo "==== passed on their second run (above: their first run's output)"
    step_done "second run of the failed"
  fi
fi
print_times
if [ "$status" -ne 0 ]; then
  echo "==== what the failed tests printed last"
  tools/failure-digest.sh build/dev/Testing/Temporary/LastTest.log
fi
exit "$status"
