#!/usr/bin/env bash
# wine-test.sh PROGRAM [ARGS...]: runs one Windows test program under Wine in a
# throwaway copy of the template prefix, so tests never see each other's files
# and nothing lands outside the build tree. ctest uses it as the emulator.
#
# ORV_WINE_TEMPLATE  template prefix (tools/wine/make-template.sh makes it)
# ORV_WINE_SCRATCH   where the per-test copies go
# ORV_KEEP_PREFIX=1  keeps the copy for a look afterwards
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${ORV_BUILD_DIR:-$(pwd)}
template=${ORV_WINE_TEMPLATE:-$here/../build/wine-template}
scratch=${ORV_WINE_SCRATCH:-$here/../build/wine-scratch}

# Always asked (it returns at once when its stamp matches), so a template
# made before the browser engine was built picks the engine up.
# Several tests may start at once: one builds, the others wait.
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
"$here/../tools/wine/make-template.sh" "$template" >&2 || exit 1
flock -u 9

mkdir -p "$scratch"
prefix=$(mktemp -d "$scratch/prefix.XXXXXX")
# The system folder is large and never written by tests: hard links make the
# copy cheap; everything else is a real copy.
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

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${ORV_WINEDLLOVERRIDES:-"mscoree=;mshtml=;winemenubuilder.exe=d"}
export ORV_WINEPREFIX="$prefix"

cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if [ "${ORV_KEEP_PREFIX:-0}" != 1 ]; then rm -rf "$prefix"; else echo "prefix kept: $prefix" >&2; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wine's background processes must not inherit the test's output pipes, or
# ctest waits for them: start them first, detached from our output.
wineserver -p >/dev/null 2>&1 </dev/null
wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null

wine "$@"
