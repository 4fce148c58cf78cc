#!/usr/bin/env bash
# make-template.sh DIR: builds a clean 32-bit Wine prefix in DIR that the tests
# copy, one copy per test. Its user folders are real folders (a new prefix
# links them to $HOME, where test shortcuts would land), Wine's own fonts are
# installed and the Chinese UI font names map to WenQuanYi Micro Hei.
set -euo pipefail
dir=$(realpath -m "$1")
here=$(cd "$(dirname "$0")" && pwd)
stamp="$dir/.orv-template"
# Contents only: sha1sum's file names would differ with the path this script
# was called by, and every other caller would then make the template anew.
sig="$(wine --version 2>/dev/null); $(cat "$0" "$here/fonts.reg" | sha1sum)"
# The template.d scripts' own inputs (such as the browser engine's DLL).
for extra in "$here"/template.d/*.sh; do
  [ -f "$extra" ] && sig="$sig; $(sha1sum < "$extra") $(bash "$extra" --signature "$dir")"
done
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sig" ]; then
  exit 0
fi
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
export WINEPREFIX="$dir" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w

users="$dir/drive_c/users"
for home in "$users"/*; do
  [ -d "$home" ] || continue
  for link in "$home"/*; do
    if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
  done
done

fonts="$dir/drive_c/windows/Fonts"
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/" 2>/dev/null || true
# regedit reads UTF-16 with a byte-order mark for the Chinese names.
iconv -f UTF-8 -t UTF-16LE "$here/fonts.reg" | { printf '\xff\xfe'; cat; } > "$dir/drive_c/fonts.reg"
wine regedit /S 'C:\fonts.reg' >/dev/null 2>&1 </dev/null
rm -f "$dir/drive_c/fonts.reg"

# Extra per-project registrations (the stand-in browser engine) hook in here.
for extra in "$here"/template.d/*.sh; do
  [ -f "$extra" ] && bash "$extra" "$dir"
done
wineserver -w
echo "$sig" > "$stamp"
