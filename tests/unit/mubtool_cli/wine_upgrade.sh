#!/usr/bin/env bash
# mubtool.exe under Wine through the bridge's COM back end: machine-sim's
# pseudo-terminal is mapped to a free COM port of the Wine prefix; identify,
# check before and after, and one verified upgrade, whose flashed image must
# equal the package's.
# Exit 77 (skipped) without machine-sim.
# usage: wine_upgrade.sh MACHINE_SIM MUBTOOL.exe
set -u
sim=$1
tool=$2
source "$(dirname "$0")/../../../scripts/lib/env.sh"
if [ ! -x "$sim" ]; then
  echo "SKIPPED: machine-sim not found at $sim (scripts/build builds it in build/release)"
  exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }
source "$VELTRIN_ROOT/scripts/lib/machine-sim-com.sh"
work=$(mktemp -d)
cleanup() {
  stop_machine_sim_on_com
  rm -rf "$work"
}
trap cleanup EXIT
machine_sim_on_com 20 40 "$work" "$sim" --baud 115200 --log "$work/received.log" \
  --dump-image "$work/flashed.bin" --set 'programNumber=\xB5\xE3\xB3\xAE\xBB\xFA' \
  --set hardwareVersion=HW-2 --set softwareVersion=1.0 || fail "machine-sim on a COM port"
port=${MSIM_PORT#COM}

head -c 16384 /dev/urandom >"$work/image.bin"
wine "$tool" pack --id 点钞机 --hw HW-2 --sw 2.0 --image "$work/image.bin" -o "$work/p.mub" </dev/null ||
  fail "pack"

wine "$tool" identify --port COM$port --baud 115200 --json >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 0 ] || fail "identify: exit $status: $(cat "$work/err")"
grep -q "\"program_number\": \"点钞机\", \"hardware_version\": \"HW-2\", \"software_version\": \"1.0\"" "$work/out" ||
  fail "identify output: $(cat "$work/out")"

# The audit log: opened before the port, so a folder that does not exist
# fails the command with the system's reason and leaves the machine alone.
wine "$tool" upgrade "$work/p.mub" --port COM$port --log "$work/no/such/dir/audit.log" >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 2 ] || fail "upgrade with an unwritable log: exit $status: $(cat "$work/err")"
grep -q "cannot write .*audit.log: ." "$work/err" || fail "no reason: $(cat "$work/err")"
# One port under two names is one port.
wine "$tool" upgrade "$work/p.mub" --port COM$port --port '\\.\'com$port >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 2 ] && grep -q "are the same port" "$work/err" || fail "same port twice: exit $status: $(cat "$work/err")"

wine "$tool" check "$work/p.mub" --port COM$port --baud 115200 >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 1 ] && grep -q "  upgrade  " "$work/out" || fail "check before: exit $status: $(cat "$work/out" "$work/err")"

wine "$tool" upgrade "$work/p.mub" --port=COM$port --baud=115200 --json --verify --log "$work/audit.log" \
  >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 0 ] || fail "upgrade: exit $status: $(cat "$work/out" "$work/err")"
grep -q "\"result\": \"completed\", \"exit_code\": 0, \"message\": \"升级完成！ 耗时:" "$work/out" ||
  fail "upgrade output: $(cat "$work/out")"
grep -q '"verified": true' "$work/out" || fail "not verified: $(cat "$work/out")"
sleep 0.3
cmp -s "$work/flashed.bin" "$work/image.bin" || fail "the machine does not hold the package's image"
wine "$tool" check "$work/p.mub" --port COM$port --baud 115200 --json >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 0 ] && grep -q '"plan": "same-version"' "$work/out" || fail "check after: exit $status: $(cat "$work/out")"
version=$(wine "$tool" --version </dev/null | tr -d '\r')
grep -q "\"result\": \"completed\", \"exit_code\": 0, .*\"tool_version\": \"${version#mubtool }\"}" "$work/audit.log" ||
  fail "audit line: $(cat "$work/audit.log")"
echo "PASS: mubtool.exe identify and upgrade over COM$port"
