#!/usr/bin/env bash
# benchmarks.sh: builds what is needed and runs the seven benchmarks, each
# printing its own figures and ratio. Benchmarks, not tests: the numbers depend
# on the machine and on what else it is doing.
#   ZIP extraction against a bare zlib inflate loop (native, no sanitizers)
#   update download against curl (loopback, under Wine)
#   game process start to WM_GAMEWND_READY against a minimal child program
#   installed launcher start to its login picture against a minimal program
#   idle CPU of the frame and game process against a minimal windowed program
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake --preset native >/dev/null
cmake --build --preset native --target zip_bench
echo "== ZIP extraction"
build/native/tests/native/zip_bench

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target orv_update_bench orv_win_tests orv_frame_tests
echo "== update download"
tools/bench-update-download.sh build/win32

echo "== game window start"
cd build/win32
./wine-run tests/win/orv_win_tests.exe --gtest_filter='GameWindowBenchmark.*' | grep -E "ratio|OK|FAILED"

echo "== login picture, login page, submit to frame"
cd "$root"
cmake --build --preset win32 --target orv_login_shipped_tests
cd build/win32
# The unchanged program reaches the simulator only on its built-in port; a
# window manager and a panel run as on a player's desktop (without one, Wine
# holds a destroyed window for two seconds, which the submit would measure).
ORV_SIM_FIXED_PORT=18080 ORV_TEST_TIME_LIMIT=600 ORV_SIM_TIMEOUT=610 ORV_WINDOW_MANAGER=openbox ORV_PANEL=bottom \
  "$root/tests/win/with-sim.sh" - \
  ./wine-run tests/win/orv_login_shipped_tests.exe --gtest_filter='ShippedLoginBenchmark.*' |
  grep -E "^ +[0-9.]+  |^steps, |ratio|OK|FAILED"

echo "== idle launcher"
# Two measured minutes plus start-up: more than a test's default time limit.
ORV_TEST_TIME_LIMIT=400 ORV_SIM_TIMEOUT=410 ../../tests/win/with-sim.sh - ./wine-run \
  tests/win/orv_frame_tests.exe --gtest_filter='FrameIdleBenchmark.*' | grep -E "idle CPU|OK|FAILED"
