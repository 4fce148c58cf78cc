#!/usr/bin/env bash
# private-loopback.sh COMMAND [ARGS...]: runs COMMAND in a network namespace
# of its own, with a loopback (127.0.0.1) that no other test shares, so tests
# whose program reaches a fixed port can run side by side. Where namespaces
# cannot be made (no root, no user namespaces) COMMAND runs as it is.
# COMMAND sees ORV_PRIVATE_LOOPBACK=1 in its own namespace, 0 when it shares
# the machine's; a COMMAND started with the variable set runs as it is.
set -u
if [ -n "${ORV_PRIVATE_LOOPBACK:-}" ]; then exec "$@"; fi
if unshare -n true 2>/dev/null; then
  # shellcheck disable=SC2016
  exec unshare -n bash -c 'ip link set lo up || exit 125; ORV_PRIVATE_LOOPBACK=1 exec "$@"' private-loopback "$@"
fi
ORV_PRIVATE_LOOPBACK=0 exec "$@"
