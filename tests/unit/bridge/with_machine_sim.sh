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
mkdir -p "$WINEPREFIX/dosdevices"
port=
for n in $(seq 20 40); do
  if [ ! -e "$WINEPREFIX/dosdevices/com$n" ] && [ ! -L "$WINEPREFIX/dosdevices/com$n" ]; then
    port=$n
    break
  fi
done
[ -n "$port" ] || { echo "no free COM port between 20 and 40 in $WINEPREFIX/dosdevices"; exit 1; }
link=$WINEPREFIX/dosdevices/com$port
work=$(mktemp -d)

# The program number "点钞机" in GBK (the test program expects it).
"$sim" --baud 38400 --link "$link" --log "$work/received.log" \
  --set 'programNumber=\xB5\xE3\xB3\xAE\xBB\xFA' >"$work/stdout" 2>"$work/stderr" &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  [ -L "$link" ] && rm -f "$link"
  rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 100); do
  [ -L "$link" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -L "$link" ]; then
  echo "machine-sim did not start:"; cat "$work/stderr"
  exit 1
fi
echo "machine-sim on $(head -n1 "$work/stdout") as COM$port"

VELTRIN_BRIDGE_PORT=COM$port "$VELTRIN_ROOT/scripts/wine-exec" "$@"
status=$?
# The machine heard the program: the probe byte is in its log.
if [ $status -eq 0 ] && ! grep -q '7F' "$work/received.log"; then
  echo "machine-sim received no probe byte"; status=1
fi
exit $status
