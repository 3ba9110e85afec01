#!/usr/bin/env bash
# deploy/windows/install.cmd under Wine, as Configuration Manager or Intune
# would run it: mubtool.exe and the package copied to ProgramData, the
# machine (machine-sim on a COM port) upgraded and verified, the audit log
# written, mubtool's exit code passed through; a second run finds the machine
# already current, and the detection step's `mubtool check` says so.
# Exit 77 (skipped) without machine-sim.
# usage: wine_install.sh MACHINE_SIM MUBTOOL.exe SOURCE_DIR
set -u
sim=$1
tool=$2
source_dir=$3
source "$source_dir/scripts/lib/env.sh"
if [ ! -x "$sim" ]; then
  echo "SKIPPED: machine-sim not found at $sim (scripts/build builds it in build/release)"
  exit 77
fi
source "$VELTRIN_ROOT/scripts/lib/machine-sim-com.sh"
work=$(mktemp -d)
program_data="$WINEPREFIX/drive_c/ProgramData/Veltrin"
cleanup() {
  stop_machine_sim_on_com
  rm -rf "$work" "$program_data"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
rm -rf "$program_data"
machine_sim_on_com 60 80 "$work" "$sim" --baud 115200 --dump-image "$work/flashed.bin" \
  --set 'programNumber=\xB5\xE3\xB3\xAE\xBB\xFA' --set hardwareVersion=HW-2 --set softwareVersion=1.0 ||
  fail "machine-sim on a COM port"

# The application's content, as it is handed to the deployment system.
content="$work/content"
mkdir -p "$content"
cp "$tool" "$content/mubtool.exe"
cp "$source_dir/deploy/windows/install.cmd" "$content/"
head -c 8192 /dev/urandom >"$work/image.bin"
wine "$tool" pack --id 点钞机 --hw HW-2 --sw 2.0 --image "$work/image.bin" -o "$content/firmware.mub" </dev/null ||
  fail "pack"
install() { wine cmd /c "$(winepath -w "$content/install.cmd")" "$@" </dev/null >"$work/out" 2>"$work/err"; }

install --port "$MSIM_PORT" --baud 115200 --verify-timeout 20
status=$?
[ "$status" -eq 0 ] || fail "install: exit $status: $(cat "$work/out" "$work/err")"
cmp -s "$work/flashed.bin" "$work/image.bin" || fail "the machine does not hold the package's image"
cmp -s "$program_data/mubtool/mubtool.exe" "$tool" || fail "mubtool.exe not copied to ProgramData"
cmp -s "$program_data/mubtool/firmware.mub" "$content/firmware.mub" || fail "the package not copied to ProgramData"
log="$program_data/mubtool-audit.log"
[ "$(wc -l <"$log")" -eq 1 ] || fail "audit log: $(cat "$log" 2>/dev/null)"
grep -q '"result": "completed"' "$log" && grep -q '"verified": true' "$log" || fail "audit line: $(cat "$log")"

# The detection step: check from the copy in ProgramData finds nothing to do.
wine "$program_data/mubtool/mubtool.exe" check "$(winepath -w "$program_data/mubtool/firmware.mub")" \
  --port "$MSIM_PORT" --baud 115200 </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "check after the upgrade: exit $status: $(cat "$work/out" "$work/err")"

# Run again (a redeployment): already current, exit 0, one more audit line.
rm -f "$work/flashed.bin"
install --port "$MSIM_PORT" --baud 115200
status=$?
[ "$status" -eq 0 ] || fail "second install: exit $status: $(cat "$work/out" "$work/err")"
[ ! -e "$work/flashed.bin" ] || fail "the current machine was flashed again"
[ "$(wc -l <"$log")" -eq 2 ] && tail -n1 "$log" | grep -q '"result": "already-current"' || fail "audit log: $(cat "$log")"

# A failure's code reaches the deployment system unchanged: a port that does
# not exist is a connection failure, 12 (a retry in the return-code table).
install --port COM199 --connect-timeout 2
status=$?
[ "$status" -eq 12 ] || fail "install on a missing port: exit $status, expected 12: $(cat "$work/out" "$work/err")"
echo "PASS: install.cmd upgraded, verified, logged, and passed mubtool's exit codes through"
