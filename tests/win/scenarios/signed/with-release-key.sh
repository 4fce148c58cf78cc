#!/bin/sh
# with-release-key.sh COMMAND [ARGS...]: runs COMMAND with a release made by
# tools/sign-release.sh (openssl) as a release manager makes one: a key pair
# and a signed stand-in program, in the folder ORV_RELEASE_DIR names
# (key.pem, key.pub.pem, key.hex, program.exe, program.exe.sig). The folder
# goes when COMMAND ends.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/orv-release.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
head -c 5000 /dev/urandom > "$dir/program.exe"
"$here/../../../../tools/sign-release.sh" keygen "$dir/key.pem" "$dir/key.pub.pem" > "$dir/key.hex" 2>/dev/null
"$here/../../../../tools/sign-release.sh" sign "$dir/key.pem" "$dir/program.exe" > /dev/null
ORV_RELEASE_DIR=$dir "$@"
