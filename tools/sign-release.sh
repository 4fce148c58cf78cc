#!/bin/sh
# sign-release.sh: signed updates with openssl (ECDSA P-256 over SHA-256).
#
#   tools/sign-release.sh keygen KEY.pem [PUBLIC.pem]
#       makes a private key (keep it off the build machines and out of the
#       repository) and its public half; prints the public key as the
#       configure option takes it (-DORV_UPDATE_PUBLIC_KEY=...).
#   tools/sign-release.sh pubkey KEY.pem
#       prints the public key of an existing private or public key.
#   tools/sign-release.sh sign KEY.pem PROGRAM [SIG]
#       signs the built program and writes PROGRAM.sig (DER) beside it;
#       publish it next to the program: the launcher fetches URL + ".sig".
#       The signature is checked against the public key before it is kept.
set -eu

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
command -v openssl >/dev/null || { echo "sign-release.sh: openssl is needed" >&2; exit 1; }

# The uncompressed point X||Y in hex: the last 64 bytes of the DER public key.
public_hex() {
  openssl pkey -in "$1" -pubout -outform DER 2>/dev/null \
    || openssl pkey -pubin -in "$1" -outform DER
}
is_p256() {
  { openssl pkey -in "$1" -text_pub -noout 2>/dev/null || openssl pkey -pubin -in "$1" -text_pub -noout; } \
    | grep -Eq 'prime256v1|P-256'
}
print_public() {
  is_p256 "$1" || { echo "sign-release.sh: $1 is no P-256 key" >&2; exit 1; }
  hex=$(public_hex "$1" | tail -c 64 | od -An -v -tx1 | tr -d ' \n')
  [ ${#hex} -eq 128 ] || { echo "sign-release.sh: $1 is no P-256 key" >&2; exit 1; }
  echo "$hex"
}

[ $# -ge 1 ] || usage
case $1 in
keygen)
  [ $# -ge 2 ] || usage
  key=$2 public=${3:-${2%.pem}.pub.pem}
  [ ! -e "$key" ] || { echo "sign-release.sh: $key exists; not overwritten" >&2; exit 1; }
  (umask 077 && openssl ecparam -name prime256v1 -genkey -noout -out "$key")
  openssl pkey -in "$key" -pubout -out "$public"
  echo "private key: $key (keep it secret)" >&2
  echo "public key:  $public" >&2
  echo "configure with -DORV_UPDATE_PUBLIC_KEY=$(print_public "$key")" >&2
  echo "          or   -DORV_UPDATE_PUBLIC_KEY=$(cd "$(dirname "$public")" && pwd)/$(basename "$public")" >&2
  print_public "$key"
  ;;
pubkey)
  [ $# -eq 2 ] || usage
  print_public "$2"
  ;;
sign)
  [ $# -ge 3 ] || usage
  key=$2 program=$3 sig=${4:-$3.sig}
  [ -f "$program" ] || { echo "sign-release.sh: no program at $program" >&2; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  openssl dgst -sha256 -sign "$key" -out "$tmp/sig" "$program"
  openssl pkey -in "$key" -pubout -out "$tmp/pub.pem"
  openssl dgst -sha256 -verify "$tmp/pub.pem" -signature "$tmp/sig" "$program" >/dev/null
  mv "$tmp/sig" "$sig"
  echo "$sig"
  ;;
*)
  usage
  ;;
esac
