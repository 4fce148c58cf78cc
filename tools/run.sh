#!/usr/bin/env bash
# run.sh [--screenshots DIR]: installs what is missing, builds the shipped
# (i686) launcher and runs it under Wine against the local platform simulator
# (tools/platform-sim) on 127.0.0.1:18080, the address test builds carry.
#
# With a display: the launcher starts on it, ready to log in (account: any
# text; servers S1区 and S2区). Its prefix, build/run/prefix, is kept between
# runs, so the installation, settings and shortcuts stay.
# Without a display (or with --screenshots): the first-start road runs under
# Xvfb with a window manager (login, frame, fullscreen, overlay, close prompt)
# and writes one screenshot per step to build/run (or DIR), with the game page
# as the stand-in engine draws it, printing the paths.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

shots=
if [ "${1:-}" = --screenshots ]; then
  shots=$(realpath -m "${2:?usage: run.sh [--screenshots DIR]}")
fi

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
# The stand-in browser engine and the road driver come with the test build:
# Wine has no HTML engine of its own.
cmake --build --preset win32 --target OrvaliaLauncher OrvBrowserEngine orv_e2e_tests

run=$root/build/run
mkdir -p "$run"
# Under the tests' lock: a test starting meanwhile copies the template.
flock build/win32/wine-template.lock tools/wine/make-template.sh build/win32/wine-template >/dev/null

if [ -z "$shots" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # One lasting prefix for the person at the screen; a changed template (say,
  # the engine registered since) replaces it.
  if ! cmp -s build/win32/wine-template/.orv-template "$run/prefix/.orv-template"; then
    rm -rf "$run/prefix"
    cp -a build/win32/wine-template "$run/prefix"
  fi
  export WINEPREFIX=$run/prefix WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
  sim=tools/platform-sim/simctl.py
  /usr/bin/python3 "$sim" stop --pid-file "$run/sim.pid" >/dev/null 2>&1 || true
  /usr/bin/python3 "$sim" start --port 18080 --port-file "$run/sim.port" --pid-file "$run/sim.pid" \
      --log "$run/sim-requests.log" >/dev/null
  trap '/usr/bin/python3 "$root/$sim" stop --pid-file "$run/sim.pid" >/dev/null 2>&1 || true; wineserver -k >/dev/null 2>&1 || true' EXIT
  echo "platform simulator on http://127.0.0.1:18080 (requests: $run/sim-requests.log)"
  echo "log in with any account and password; servers: S1区, S2区"
  wine "Z:$root/build/win32/OrvaliaLauncher.exe"
  exit 0
fi

# The first-start road, as the end-to-end test runs it, in a throwaway prefix
# on a private display with a window manager and a panel.
shots=${shots:-$run}
mkdir -p "$shots"
rm -f "$shots"/[0-9]-*.png
winshots="Z:$(printf '%s' "$shots" | tr / '\\')"
env ORV_SIM_FIXED_PORT=18080 ORV_SIM_TIMEOUT=220 ORV_TEST_TIME_LIMIT=210 ORV_WINDOW_MANAGER=openbox ORV_PANEL=bottom \
    ORV_E2E_SHOTS="$winshots" \
    tests/win/with-sim.sh - build/win32/wine-run build/win32/tests/win/orv_e2e_tests.exe \
    --gtest_filter='Road.FirstStart*' >"$run/road.log" 2>&1 || {
  echo "the first-start road failed; its output: $run/road.log" >&2
  tail -n 30 "$run/road.log" >&2
  exit 1
}
# Under Wine the game page, drawn by the game process inside the frame, does
# not show there: the stand-in engine draws it on its own, beside the frame.
cmake --build --preset win32 --target orv_engine_host >/dev/null
tools/fakebrowser/screenshots.sh build/win32 >"$run/game-page.log" 2>&1 || {
  echo "the game page's picture failed; its output: $run/game-page.log" >&2
  exit 1
}
cp build/win32/screenshots/game.png "$shots/2-game-page.png"
echo "no display: ran the first-start road under Xvfb; screenshots:"
ls -1 "$shots"/[0-9]-*.png
