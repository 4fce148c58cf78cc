#!/usr/bin/env bash
# small-disk.sh COMMAND [ARGS...]
#
# Runs COMMAND with a small file system of its own: a tmpfs of
# ORV_SMALL_DISK_SIZE (default 24m) mounted on a fresh folder, unmounted
# when COMMAND ends, fails or is killed. COMMAND sees
#   ORV_SMALL_DISK        the mount point (Linux path; Z: plus the path from Wine)
#   ORV_DISK_SCRATCH      a folder on the ordinary disk for large test files
#   ORV_SMALL_DISK_ERROR  why there is no small disk (ORV_SMALL_DISK empty then)
# Mounting needs root; without it the tests that need the disk skip.
set -u
if [ $# -lt 1 ]; then
  echo "usage: small-disk.sh COMMAND [ARGS...]" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/orv-disk.XXXXXX")
mkdir -p "$work/disk" "$work/scratch"
mounted=0
if mount -t tmpfs -o "size=${ORV_SMALL_DISK_SIZE:-24m},mode=0777" orv-small-disk "$work/disk" 2>"$work/mount.err"; then
  mounted=1
  export ORV_SMALL_DISK=$work/disk ORV_SMALL_DISK_ERROR=
else
  export ORV_SMALL_DISK= ORV_SMALL_DISK_ERROR="mount -t tmpfs refused: $(tr '\n' ' ' <"$work/mount.err")"
fi
export ORV_DISK_SCRATCH=$work/scratch

cleanup() {
  if [ "$mounted" = 1 ]; then
    umount "$work/disk" 2>/dev/null || umount -l "$work/disk"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# In the background with a wait, so that a signal is acted on at once.
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 130' INT TERM HUP
wait "$child"
