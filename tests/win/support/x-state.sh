#!/bin/sh
# x-state.sh DONE_FILE: what the X server shows, for a test that found the
# screen other than it expected: the top-level windows front to back with
# their map state and place, the active window, and the screen as a PNG in
# /tmp (DONE_FILE's folder goes with the test's prefix). The text goes to
# DONE_FILE once complete.
done=$1
shot=/tmp/$(basename "$done").png
{
  active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //')
  echo "active: $active $(xprop -id "$active" WM_NAME WM_CLASS 2>/dev/null | sed 's/^[^=]*= //' | tr '\n' ' ')"
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    info=$(xwininfo -id "$id" -stats 2>/dev/null)
    state=$(echo "$info" | sed -n 's/.*Map State: //p')
    [ "$state" = IsViewable ] || continue
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    names=$(xwininfo -id "$id" -tree 2>/dev/null | grep -o '"[^"]*"' | tr '\n' ' ' | cut -c1-120)
    echo "  $id ${w}x${h}+${x}+${y} $names"
  done
  import -window root "$shot" 2>/dev/null && echo "screen: $shot"
} >"$done.part" 2>&1
mv "$done.part" "$done"
