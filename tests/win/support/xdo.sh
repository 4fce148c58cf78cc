#!/bin/sh
# xdo.sh DONE_FILE ARGS...: runs xdotool with ARGS, then writes its exit code
# to DONE_FILE. Wine starts a Unix program without waiting for it, so the
# test waits for that file instead.
done=$1
shift
xdotool "$@"
echo $? >"$done.part" && mv "$done.part" "$done"
