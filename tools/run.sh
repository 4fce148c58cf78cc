#!/usr/bin/env bash
# Installs what is missing, builds the shipped (i686) launcher and starts it
# under Wine against the local platform simulator (tools/platform-sim), on the
# current display. Without a display it runs under Xvfb and writes a
# screenshot to build/run/screenshot.png after a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target OrvaliaLauncher
# Wine has no HTML engine: the test build's stand-in browser engine
# (tools/fakebrowser) is registered in the prefix by make-template.sh.
if grep -q '^ORV_BUILD_TESTS:BOOL=ON' build/win32/CMakeCache.txt; then
  cmake --build --preset win32 --target OrvBrowserEngine
fi

run=$root/build/run
mkdir -p "$run"
tools/wine/make-template.sh build/win32/wine-template
# One lasting prefix for the person at the screen: settings, data folder and
# shortcuts survive between runs.
# A changed template (say, the engine registered since) replaces it.
if ! cmp -s build/win32/wine-template/.orv-template "$run/prefix/.orv-template"; then
  rm -rf "$run/prefix"
  cp -a build/win32/wine-template "$run/prefix"
fi
export WINEPREFIX=$run/prefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# The build's default hosts point at 127.0.0.1:18080.
port=$(sed -n 's/.*ORV_LOGIN_HOST:STRING=http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' build/win32/CMakeCache.txt)
port=${port:-18080}
sim=tools/platform-sim/simctl.py
/usr/bin/python3 "$sim" stop --pid-file "$run/sim.pid" >/dev/null 2>&1 || true
/usr/bin/python3 "$sim" start --port "$port" --port-file "$run/sim.port" --pid-file "$run/sim.pid" \
    --log "$run/sim-requests.log" >/dev/null
trap '/usr/bin/python3 "$root/$sim" stop --pid-file "$run/sim.pid" >/dev/null 2>&1 || true; wineserver -k >/dev/null 2>&1 || true' EXIT
echo "platform simulator on http://127.0.0.1:$port (requests: $run/sim-requests.log)"

program=Z:$root/build/win32/OrvaliaLauncher.exe
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  wine "$program" 1
else
  shot=$run/screenshot.png
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    wineserver -p >/dev/null 2>&1 </dev/null
    wine "$1" 1 >/dev/null 2>&1 </dev/null &
    sleep "${ORV_SHOT_DELAY:-8}"
    import -window root "$2"
    wineserver -k' _ "$program" "$shot"
  echo "no display: ran under Xvfb, screenshot written to $shot"
fi
