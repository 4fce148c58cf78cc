#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: renders every skinned window (message boxes,
# overlay, frame buttons in their three faces, login picture, popup) to PNG
# files under BUILD_DIR/test-output/skin, under Xvfb and Wine, and prints the
# pixel checks. BUILD_DIR defaults to build/win32.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset win32 -B "$build" -S "$root"
fi
cmake --build "$build" --target skin_gallery
out="$build/test-output/skin"
mkdir -p "$out"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ./wine-run tests/win/skin_gallery.exe "Z:$out"
echo "screenshots in $out"
