#!/usr/bin/env bash
# wine-test.sh PROGRAM [ARGS...]: runs one Windows test program under Wine in a
# throwaway copy of the template prefix, so tests never see each other's files
# and nothing lands outside the build tree. ctest uses it as the emulator.
#
# ORV_WINE_TEMPLATE  template prefix (tools/wine/make-template.sh makes it)
# ORV_WINE_SCRATCH   where the per-test copies go
# ORV_KEEP_PREFIX=1  keeps the copy for a look afterwards
# ORV_SHARED_DISPLAY=1  runs on the caller's $DISPLAY instead of a private one
# ORV_TEST_TIME_LIMIT  seconds before the test is stopped (default 160)
# ORV_WINDOW_MANAGER  a window manager to run on the private display
# ORV_PANEL=bottom|top|left  a 40-pixel desktop panel on that edge, with the
#                     window manager only (tools/wine/panel.py)
# ORV_LOG_PIXELS=120|144|192  the display scale (125, 150, 200 %) of the test's
#                     prefix; 96 (100 %) otherwise
# ORV_SCREEN_SIZE=WxH  the private display's size (default 1280x1024)
set -u
# ctest's discovery (--gtest_list_tests) only lists the tests: no desktop.
listing=0
for arg in "$@"; do [ "$arg" = --gtest_list_tests ] && listing=1; done
here=$(cd "$(dirname "$0")" && pwd)
# A loopback of its own too (unless a simulator's wrapper made one already):
# a program that asks the address built into it reaches no other test's.
if [ "$listing" = 0 ] && [ -z "${ORV_PRIVATE_LOOPBACK:-}" ]; then
  exec "$here/private-loopback.sh" "$0" "$@"
fi
build=${ORV_BUILD_DIR:-$(pwd)}
template=${ORV_WINE_TEMPLATE:-$here/../build/wine-template}
scratch=${ORV_WINE_SCRATCH:-$here/../build/wine-scratch}

# Always asked (it returns at once when its stamp matches), so a template
# made before the browser engine was built picks the engine up.
# Several tests may start at once: one builds, the others wait. The copy
# below holds the lock shared, so a rebuild that another test's stamp check
# starts waits until no copy is half done.
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
"$here/../tools/wine/make-template.sh" "$template" >&2 || exit 1
flock -s 9

# copy_template FOLDER: a prefix made from the template. The system folder is
# large and never written by tests: hard links make the copy cheap;
# everything else is a real copy.
copy_template() {
  local prefix=$1 entry name
  for entry in "$template"/* "$template"/.[!.]*; do
    [ -e "$entry" ] || continue
    name=$(basename "$entry")
    [ "$name" = drive_c ] && continue
    cp -a "$entry" "$prefix/"
  done
  mkdir -p "$prefix/drive_c/windows"
  for entry in "$template/drive_c"/*; do
    name=$(basename "$entry")
    [ "$name" = windows ] && continue
    cp -a "$entry" "$prefix/drive_c/"
  done
  for entry in "$template/drive_c/windows"/*; do
    name=$(basename "$entry")
    if [ "$name" = system32 ]; then
      cp -al "$entry" "$prefix/drive_c/windows/"
    else
      cp -a "$entry" "$prefix/drive_c/windows/"
    fi
  done
}

export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${ORV_WINEDLLOVERRIDES:-"mscoree=;mshtml=;winemenubuilder.exe=d"}
mkdir -p "$scratch"

# A listing (ctest's discovery, one program after another) only prints test
# names: every listing shares one prefix, made once per template, and a
# Wine server that outlives each listing by a few seconds, without a display,
# so the next program lists at once instead of starting Wine anew. One that
# hangs is stopped and tried once more, both within ctest's discovery limit
# (120 s), since a discovery that fails stops the whole run.
if [ "$listing" = 1 ]; then
  export WINEPREFIX="$scratch/listing-prefix"
  exec 7>"$scratch/listing.lock"
  flock 7
  if ! cmp -s "$WINEPREFIX/.orv-template" "$template/.orv-template"; then
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    copy_template "$WINEPREFIX"
  fi
  exec 9>&-
  unset DISPLAY
  wineserver -p10 >/dev/null 2>&1 </dev/null 7>&-
  for attempt in 1 2; do
    # Wine's own processes stay with the server: none may hold ctest's pipes.
    timeout -k 5 45 wine "$@" >"$scratch/listing.out" 2>"$scratch/listing.err" </dev/null 7>&-
    rc=$?
    cat "$scratch/listing.err" >&2
    if [ "$rc" != 124 ] && [ "$rc" != 137 ]; then break; fi
    echo "wine-test.sh: the listing did not end within 45 s (attempt $attempt)" >&2
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    wineserver -p10 >/dev/null 2>&1 </dev/null 7>&-
  done
  cat "$scratch/listing.out"
  exit "$rc"
fi

prefix=$(mktemp -d "$scratch/prefix.XXXXXX")
copy_template "$prefix"
exec 9>&-

# set_log_pixels USER_REG DPI: Wine takes the display scale from the user's
# desktop settings, read when the prefix starts.
set_log_pixels() {
  awk -v value="$(printf 'dword:%08x' "$2")" '
    /^\[/ { desktop = index($0, "[Control Panel\\\\Desktop]") == 1 }
    desktop && /^"LogPixels"=/ { next }
    { print }
    desktop && /^#time=/ { print "\"LogPixels\"=" value }
  ' "$1" > "$1.new" && mv "$1.new" "$1"
}
if [ -n "${ORV_LOG_PIXELS:-}" ]; then
  set_log_pixels "$prefix/user.reg" "$ORV_LOG_PIXELS"
fi

# ORV_WINE_LANG runs the test in another locale (for example zh_CN.UTF-8 for
# the Chinese ANSI code page); the template above keeps the caller's.
if [ -n "${ORV_WINE_LANG:-}" ]; then export LANG="$ORV_WINE_LANG"; unset LC_ALL; fi
export WINEPREFIX="$prefix" ORV_WINEPREFIX="$prefix"
# Wine's recycle bin is the XDG trash: keep it in the throwaway prefix too.
export XDG_DATA_HOME="$prefix/xdg-data"
mkdir -p "$XDG_DATA_HOME"

# Each test gets an X display of its own, so tests that move the mouse, type
# or read the screen cannot disturb each other when ctest runs them at once.
xvfb_pid=
if [ "${ORV_SHARED_DISPLAY:-0}" != 1 ] && command -v Xvfb >/dev/null 2>&1; then
  display_file=$(mktemp "$scratch/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "${ORV_SCREEN_SIZE:-1280x1024}x24" -nolisten tcp 3>"$display_file" \
      >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$display_file" ] && break; sleep 0.05; done
  if [ -s "$display_file" ]; then
    export DISPLAY=":$(head -n 1 "$display_file")"
  else
    echo "wine-test.sh: no private X display, using ${DISPLAY:-none}" >&2
  fi
  rm -f "$display_file"
fi

# ORV_WINDOW_MANAGER=openbox runs that window manager on the private display,
# as a player's desktop has one (maximising, fullscreen and hiding then
# behave as on a real desktop; screenshots show what a player sees).
wm_pid=
if [ -n "${ORV_WINDOW_MANAGER:-}" ] && [ -n "$xvfb_pid" ] && command -v "$ORV_WINDOW_MANAGER" >/dev/null 2>&1; then
  "$ORV_WINDOW_MANAGER" >/dev/null 2>&1 </dev/null &
  wm_pid=$!
  # Ready once it names itself on the root window (EWMH), usually well
  # within a second; two at most.
  for _ in $(seq 40); do
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi

# ORV_PANEL=bottom|top|left maps a dock on that edge of the private display,
# so the work area is smaller than the screen, as with a player's taskbar.
# Only a window manager turns the dock's strut into a work area. Wine reads
# the work area when its display driver starts: wait until the manager has
# published it, before any Wine process runs.
work_area() { timeout 5 xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^[^=]*= *\([0-9]*, [0-9]*, [0-9]*, [0-9]*\).*/\1/p'; }
panel_pid=
if [ -n "${ORV_PANEL:-}" ]; then
  if [ -z "$wm_pid" ]; then
    echo "wine-test.sh: ORV_PANEL=$ORV_PANEL needs ORV_WINDOW_MANAGER; no panel" >&2
  else
    screen_area="0, 0, $(timeout 5 xwininfo -root | sed -n 's/^ *Width: *//p'), $(timeout 5 xwininfo -root | sed -n 's/^ *Height: *//p')"
    "$here/../tools/wine/panel.py" "$ORV_PANEL" >/dev/null 2>&1 </dev/null &
    panel_pid=$!
    for _ in $(seq 100); do
      area=$(work_area)
      [ -n "$area" ] && [ "$area" != "$screen_area" ] && break
      sleep 0.05
    done
    if [ "$(work_area)" = "$screen_area" ]; then
      echo "wine-test.sh: the $ORV_PANEL panel did not change the work area ($screen_area)" >&2
    fi
  fi
fi

cleanup() {
  if [ -n "$panel_pid" ]; then kill "$panel_pid" 2>/dev/null; wait "$panel_pid" 2>/dev/null; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  if [ "${ORV_KEEP_PREFIX:-0}" != 1 ]; then rm -rf "$prefix"; else echo "prefix kept: $prefix" >&2; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The Windows processes of this test's prefix, for a start or a test that hangs.
prefix_processes() {
  local entry
  for entry in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$entry/environ" | grep -qx "WINEPREFIX=$prefix" || continue
    echo "  $(basename "$entry") $(tr '\0' ' ' 2>/dev/null <"$entry/cmdline" | cut -c1-160)"
  done
}

# Wine's background processes must not inherit the test's output pipes, or
# ctest waits for them: start them first, detached from our output. On a
# busy machine that first start in a fresh prefix (its services, the
# desktop) now and then never ends: bounded, and tried once more after a
# clean stop, instead of holding the test until its time limit.
for attempt in 1 2; do
  wineserver -p >/dev/null 2>&1 </dev/null
  timeout -k 5 40 wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null && break
  { echo "wine-test.sh: Wine's start in the prefix did not end within 40 s (attempt $attempt); its processes:"
    prefix_processes; } >&2
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
done

# Stop the test before ctest's own limit would kill this script, so the
# cleanup above always runs and no Wine process or X server is left behind;
# say first which of its processes were still there.
limit=${ORV_TEST_TIME_LIMIT:-160}
wine "$@" &
test_pid=$!
(
  # No pipe of ctest's may outlive the test in a sleep: ctest would wait.
  exec >/dev/null </dev/null
  sleep "$limit" 2>/dev/null &
  sleeper=$!
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  wait "$sleeper"
  { echo "wine-test.sh: the test did not end within $limit s; its prefix's processes:"; prefix_processes; } >&2
  kill -TERM "$test_pid" 2>/dev/null
  sleep 5 2>/dev/null
  kill -KILL "$test_pid" 2>/dev/null
) &
watchdog_pid=$!
wait "$test_pid"
rc=$?
kill "$watchdog_pid" 2>/dev/null
wait "$watchdog_pid" 2>/dev/null
exit "$rc"
