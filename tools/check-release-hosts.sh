#!/bin/bash
# Configures the release preset with missing, loopback and real hosts into
# throwaway folders: only real hosts may configure, and a refusal must say
# what to pass. Usage: check-release-hosts.sh SOURCE_DIR [CMAKE]
set -u
src=$1
cmake=${2:-cmake}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
hint='-DORV_LOGIN_HOST=http://login.example -DORV_UPDATE_HOST=http://update.example'

# name | expected exit (0 or fail) | text the output must hold | configure arguments
rows=(
  "no hosts|fail|$hint|"
  "update host missing|fail|ORV_UPDATE_HOST is missing or empty|-DORV_LOGIN_HOST=http://login.example"
  "login host empty|fail|ORV_LOGIN_HOST is missing or empty|-DORV_LOGIN_HOST= -DORV_UPDATE_HOST=http://update.example"
  "loopback login host|fail|ORV_LOGIN_HOST is a loopback host|-DORV_LOGIN_HOST=http://127.0.0.1:18080 -DORV_UPDATE_HOST=http://update.example"
  "loopback update host with port|fail|ORV_UPDATE_HOST is a loopback host|-DORV_LOGIN_HOST=http://login.example -DORV_UPDATE_HOST=http://localhost:8080"
  "IPv6 loopback login host|fail|ORV_LOGIN_HOST is a loopback host|-DORV_LOGIN_HOST=http://[::1]:18080 -DORV_UPDATE_HOST=http://update.example"
  "two real hosts|0|Generating done|-DORV_LOGIN_HOST=http://login.example -DORV_UPDATE_HOST=http://update.example"
  "real hosts that only look like loopback|0|Generating done|-DORV_LOGIN_HOST=http://localhost.example -DORV_UPDATE_HOST=https://127.example.net:8443"
)

failed=0
n=0
for row in "${rows[@]}"; do
  IFS='|' read -r name want text args <<<"$row"
  n=$((n + 1))
  # shellcheck disable=SC2086 # the arguments are split on purpose
  out=$(cd "$src" && "$cmake" --preset release -B "$tmp/$n" $args 2>&1)
  rc=$?
  got=0; [ "$rc" -ne 0 ] && got=fail
  if [ "$got" != "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL: $name: exit $rc (want $want), output lacks or holds: $text"
    echo "$out" | sed 's/^/    /'
    failed=1
  else
    echo "ok: $name"
  fi
done
exit $failed
