#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# logic under the sanitizers, the fuzz targets for a bounded time, the tools'
# self-checks, and the Windows tests of the shipped i686 build under Wine
# (each in its own throwaway prefix) inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset dev
cmake --build --preset dev

# Wine's prefix template is made once per build tree, before the tests start.
tools/wine/make-template.sh build/dev/win-i686/wine-template

# A failed run ends with each failure's own last lines, where a reader of
# the log's tail finds them.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset dev "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "==== what the failed tests printed last"
  tools/failure-digest.sh build/dev/Testing/Temporary/LastTest.log
fi
exit "$status"
