#!/bin/sh
# with-authenticode-release.sh PROGRAM COMMAND [ARGS...]: makes a release of
# PROGRAM as a publisher makes one with tools/sign-release.sh release, with
# a throwaway certificate authority and code-signing certificate made here;
# checks that the signed copy verifies against that authority and its .sig
# against the update key, and that a byte changed after signing fails both;
# then runs COMMAND with ORV_ROAD_PROGRAM naming the signed copy (from inside
# Wine). The folder goes when COMMAND ends.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sign="$here/../../../../tools/sign-release.sh"
program=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/orv-authenticode.XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
fail() { echo "with-authenticode-release.sh: $*" >&2; exit 1; }

# The authority, and the publisher's certificate for code signing under it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvalia Test Root" \
  -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Orvalia Test Publisher" \
  -keyout "$dir/publisher.key" -out "$dir/publisher.csr" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n' > "$dir/ext.cnf"
openssl x509 -req -in "$dir/publisher.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
  -days 2 -extfile "$dir/ext.cnf" -out "$dir/publisher.pem" 2>/dev/null
echo "pfx-password" > "$dir/pass.txt"
openssl pkcs12 -export -inkey "$dir/publisher.key" -in "$dir/publisher.pem" -certfile "$dir/ca.pem" \
  -passout "file:$dir/pass.txt" -out "$dir/publisher.pfx"

# The release: the update key pair, then both signatures.
mkdir "$dir/release"
cp "$program" "$dir/release/OrvaliaLauncher.exe"
"$sign" keygen "$dir/key.pem" "$dir/key.pub.pem" >/dev/null 2>&1
"$sign" release "$dir/key.pem" --pfx "$dir/publisher.pfx" --pass-file "$dir/pass.txt" --ca "$dir/ca.pem" \
  "$dir/release/OrvaliaLauncher.exe" >/dev/null

signed="$dir/release/OrvaliaLauncher.exe"
authenticode_holds() { osslsigncode verify -CAfile "$dir/ca.pem" -in "$1" >/dev/null 2>&1; }
sig_holds() { openssl dgst -sha256 -verify "$dir/key.pub.pem" -signature "$signed.sig" "$1" >/dev/null 2>&1; }
cmp -s "$program" "$signed" && fail "the program was not signed"
authenticode_holds "$signed" || fail "the signed program does not verify against its authority"
sig_holds "$signed" || fail "the .sig does not verify over the signed program"
# Another authority does not vouch for it.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Someone Else" \
  -keyout "$dir/other.key" -out "$dir/other.pem" 2>/dev/null
osslsigncode verify -CAfile "$dir/other.pem" -in "$signed" >/dev/null 2>&1 && fail "another authority vouches for it"
# One byte changed after signing, in the code: both checks fail.
cp "$signed" "$dir/changed.exe"
size=$(wc -c < "$signed")
at=$((size / 3))
byte=$(od -An -tu1 -j "$at" -N1 "$signed" | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" | dd of="$dir/changed.exe" bs=1 seek="$at" conv=notrunc 2>/dev/null
cmp -s "$signed" "$dir/changed.exe" && fail "the byte did not change"
authenticode_holds "$dir/changed.exe" && fail "a changed program still verifies (Authenticode)"
sig_holds "$dir/changed.exe" && fail "a changed program still verifies (.sig)"
echo "with-authenticode-release.sh: the release verifies, a changed byte fails both checks" >&2

ORV_ROAD_PROGRAM="Z:$signed" "$@"
