#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: pictures of the login page and the game page as
# the stand-in browser engine draws them. Builds the engine and its test host
# in BUILD_DIR (default build/win32), starts a platform simulator, shows each
# page in tests/win's orv_engine_host.exe under Xvfb and writes
# BUILD_DIR/screenshots/login.png and game.png (with the host's event lines
# next to them in *.log).
set -euo pipefail
# The screenshot is taken of this display: the browser must be on it.
export ORV_SHARED_DISPLAY=1
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")
cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then cmake --preset win32 -B "$build" >/dev/null; fi
cmake --build "$build" --target OrvBrowserEngine orv_engine_host >/dev/null
# Under the tests' lock: a test starting meanwhile copies the template.
flock "$build/wine-template.lock" tools/wine/make-template.sh "$build/wine-template"
out=$build/screenshots
mkdir -p "$out"

xvfb-run -a -s "-screen 0 1280x1024x24" tests/win/with-sim.sh - bash -c '
  set -u
  build=$1 out=$2
  shoot() {
    "$build/wine-run" "$build/tests/win/orv_engine_host.exe" "$1" --exit-after=8000 --size=1100x780 \
      >"$out/$2.log" 2>&1 </dev/null &
    local pid=$!
    for _ in $(seq 150); do grep -q "^DocumentComplete" "$out/$2.log" && break; sleep 0.2; done
    sleep 1
    import -window root -crop 1100x780+0+0 "$out/$2.png"
    wait "$pid" || true
  }
  shoot "$ORV_SIM_BASE/guest/c/?gid=hyorv" login
  shoot "$ORV_SIM_BASE/play_gamecode/orv?gid=hyorv&account=guest&svname=S1%E5%8C%BA" game
' _ "$build" "$out"
echo "screenshots: $out/login.png $out/game.png"
