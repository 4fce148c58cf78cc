#!/usr/bin/env bash
# with-sim.sh CONFIG.json|- COMMAND [ARGS...]
#
# Runs COMMAND with a platform simulator (tools/platform-sim) of its own:
# started on a free port of 127.0.0.1 with the configuration given ("-" for
# the defaults), stopped when COMMAND ends, fails or is killed. COMMAND sees
#   ORV_SIM_PORT  the port
#   ORV_SIM_BASE  http://127.0.0.1:PORT
#   ORV_SIM_LOG   the request log ("METHOD TARGET" lines; Linux path, so Z:
#                 plus the path with backslashes from inside Wine)
# Wine passes these on to Windows programs. The ctest side uses it as the
# emulator of the "Sim*" gtest suites (tests/win/with-sim.cmake).
#
# ORV_SIM_FIXED_PORT (optional) fixes the port; see below.
# The simulator and COMMAND run in a network namespace of their own where one
# can be made (cmake/private-loopback.sh), so nothing else reaches the port.
# ORV_SIM_TIMEOUT (seconds, default 170) bounds COMMAND, so that the
# simulator and Wine are shut down by their traps before ctest's own
# time-out would kill the lot.
set -u
if [ $# -lt 2 ]; then
  echo "usage: with-sim.sh CONFIG.json|- COMMAND [ARGS...]" >&2
  exit 2
fi
# ctest's discovery only lists the tests: no simulator, no port to wait for.
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then shift; exec "$@"; fi
done
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ORV_PRIVATE_LOOPBACK:-}" ]; then
  exec "$here/../../cmake/private-loopback.sh" "$0" "$@"
fi
server=$here/../../tools/platform-sim/platform_sim.py
config=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/orv-sim.XXXXXX")
# ORV_SIM_FIXED_PORT puts the simulator on that port instead of a free one:
# the unchanged program reaches only the address built into it
# (127.0.0.1:18080 in test builds). On a loopback of its own the port is
# ours; on the machine's, the tests that use it hold a ctest resource lock,
# so only one of them runs at a time.
args=(--port "${ORV_SIM_FIXED_PORT:-0}" --port-file "$work/port" --log "$work/requests.log")
if [ -n "${ORV_SIM_FIXED_PORT:-}" ] && [ "$ORV_PRIVATE_LOOPBACK" != 1 ]; then
  # Other test runs on this machine may want the same port: wait our turn.
  exec 8>"${TMPDIR:-/tmp}/orv-sim-port-$ORV_SIM_FIXED_PORT.lock"
  flock 8
fi
if [ "$config" != - ]; then args+=(--config "$config"); fi

# A child of this script (not detached): if the whole tree is killed, the
# simulator goes with it.
# Neither it nor the command inherits the lock (8>&-): a process left
# behind by a killed test must not hold the port for the next ones.
/usr/bin/python3 "$server" "${args[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null 8>&- &
sim=$!

stop_sim() {
  if kill -0 "$sim" 2>/dev/null; then
    kill -TERM "$sim" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$sim" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$sim" 2>/dev/null
  fi
  wait "$sim" 2>/dev/null
}
cleanup() {
  stop_sim
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "with-sim.sh: the simulator did not start:" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$work/port" ]; then
  echo "with-sim.sh: the simulator gave no port within 10 s" >&2
  exit 1
fi

export ORV_SIM_PORT
ORV_SIM_PORT=$(cat "$work/port")
export ORV_SIM_BASE=http://127.0.0.1:$ORV_SIM_PORT
export ORV_SIM_LOG=$work/requests.log

# In the background with a wait, so that a signal to this script is acted on
# at once (bash runs traps only between foreground commands); timeout passes
# it on to the command's whole process group.
timeout -k 10 "${ORV_SIM_TIMEOUT:-170}" "$@" 8>&- &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 130' INT TERM HUP
wait "$child"
rc=$?
if [ "$rc" != 0 ] && [ -s "$work/requests.log" ]; then
  echo "with-sim.sh: requests the simulator saw:" >&2
  cat "$work/requests.log" >&2
fi
exit "$rc"
