#!/bin/sh
# sign-release.sh: signed updates with openssl (ECDSA P-256 over SHA-256),
# and the Authenticode signature Windows checks, with osslsigncode.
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
#   tools/sign-release.sh authenticode SIGNER... [--timestamp URL] [--ca FILE] PROGRAM
#       signs the program in place for Windows (Authenticode, SHA-256) with
#       the publisher's certificate, time-stamped by the RFC 3161 server at
#       URL; the signature is verified (against the system's authorities, or
#       the one in FILE) before the program is replaced. SIGNER is
#       --pfx FILE [--pass-file FILE], or --cert FILE --key FILE.
#   tools/sign-release.sh release KEY.pem SIGNER... [--timestamp URL] [--ca FILE] PROGRAM
#       both, in the order that keeps both checks on the same bytes:
#       Authenticode first, then PROGRAM.sig over the signed program.
set -eu

usage() { sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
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

# authenticode_sign [options] PROGRAM: see the usage above.
authenticode_sign() {
  command -v osslsigncode >/dev/null || { echo "sign-release.sh: osslsigncode is needed" >&2; exit 1; }
  # Prefixed: sh has no local variables, and the release command keeps its key.
  a_pfx= a_pass= a_cert= a_key= a_stamp= a_ca=/etc/ssl/certs/ca-certificates.crt
  while [ $# -gt 1 ]; do
    case $1 in
    --pfx) a_pfx=$2 ;;
    --pass-file) a_pass=$2 ;;
    --cert) a_cert=$2 ;;
    --key) a_key=$2 ;;
    --timestamp) a_stamp=$2 ;;
    --ca) a_ca=$2 ;;
    *) usage ;;
    esac
    shift 2
  done
  [ $# -eq 1 ] || usage
  program=$1
  [ -f "$program" ] || { echo "sign-release.sh: no program at $program" >&2; exit 1; }
  if [ -n "$a_pfx" ]; then
    set -- -pkcs12 "$a_pfx"
    [ -z "$a_pass" ] || set -- "$@" -readpass "$a_pass"
  elif [ -n "$a_cert" ] && [ -n "$a_key" ]; then
    set -- -certs "$a_cert" -key "$a_key"
  else
    echo "sign-release.sh: authenticode needs --pfx, or --cert and --key" >&2
    exit 2
  fi
  [ -z "$a_stamp" ] || set -- "$@" -ts "$a_stamp"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  osslsigncode sign "$@" -h sha256 -n "Orvalia" -in "$program" -out "$tmp/signed.exe" >/dev/null
  osslsigncode verify -CAfile "$a_ca" -TSA-CAfile "$a_ca" -in "$tmp/signed.exe" >"$tmp/verify.log" 2>&1 || {
    cat "$tmp/verify.log" >&2
    echo "sign-release.sh: the Authenticode signature does not verify; $program is left as it was" >&2
    exit 1
  }
  mv "$tmp/signed.exe" "$program"
  rm -rf "$tmp"
  trap - EXIT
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
authenticode)
  shift
  authenticode_sign "$@"
  for program; do :; done
  echo "$program"
  ;;
release)
  [ $# -ge 3 ] || usage
  key=$2
  shift 2
  # The last argument is the program.
  for program; do :; done
  authenticode_sign "$@"
  "$0" sign "$key" "$program"
  ;;
*)
  usage
  ;;
esac
