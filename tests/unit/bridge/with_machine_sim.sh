#!/usr/bin/env bash
# Runs a Windows test program against machine-sim: the simulator's
# pseudo-terminal is mapped to a free COM port of the Wine prefix, named to
# the program in VELTRIN_BRIDGE_PORT. Exit 77 (skipped) without machine-sim.
# usage: with_machine_sim.sh MACHINE_SIM PROGRAM.exe [ARGS...]
set -u
sim=$1
shift
source "$(dirname "$0")/../../../scripts/lib/env.sh"
if [ ! -x "$sim" ]; then
  echo "SKIPPED: machine-sim not found at $sim (scripts/build builds it in build/release)"
  exit 77
fi
source "$VELTRIN_ROOT/scripts/lib/machine-sim-com.sh"
work=$(mktemp -d)
cleanup() {
  stop_machine_sim_on_com
  rm -rf "$work"
}
trap cleanup EXIT

# The program number "点钞机" in GBK (the test program expects it).
machine_sim_on_com 20 40 "$work" "$sim" --baud 38400 --log "$work/received.log" \
  --set 'programNumber=\xB5\xE3\xB3\xAE\xBB\xFA' || exit 1
echo "machine-sim on $(head -n1 "$work/machine-sim.out") as $MSIM_PORT"

VELTRIN_BRIDGE_PORT=$MSIM_PORT "$VELTRIN_ROOT/scripts/wine-exec" "$@"
status=$?
# The machine heard the program: the probe byte is in its log.
if [ $status -eq 0 ] && ! grep -q '7F' "$work/received.log"; then
  echo "machine-sim received no probe byte"; status=1
fi
exit $status
