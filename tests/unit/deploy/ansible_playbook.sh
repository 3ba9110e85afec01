#!/usr/bin/env bash
# deploy/ansible/upgrade.yml end to end: two inventory hosts on this machine
# (ansible_connection=local, each with its own folder and its own machines on
# machine-sim). The first run upgrades what needs it, leaves a current machine
# alone and fails on a machine that stops answering; each host's log is
# fetched and reported. The machine is switched off and on, and the second
# run (the campaign's resume) upgrades only that one.
# usage: ansible_playbook.sh MUBTOOL MACHINE_SIM SOURCE_DIR
#   77 when ansible-playbook is missing, or mubtool has no check command.
set -u
mubtool=$(realpath "$1")
sim=$(realpath "$2")
source_dir=$3
command -v ansible-playbook >/dev/null || { echo "SKIP: no ansible-playbook"; exit 77; }
"$mubtool" check --help >/dev/null 2>&1 || { echo "SKIP: this mubtool has no check command"; exit 77; }
command -v jq >/dev/null || { echo "SKIP: no jq"; exit 77; }
work=$(mktemp -d)
declare -A sim_pid
cleanup() {
  for pid in "${sim_pid[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${sim_pid[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/play.out" ] && { echo "--- the last play:"; tail -n 80 "$work/play.out"; }
  exit 1
}
program_gbk='\xB5\xE3\xB3\xAE\xBB\xFA'
program_utf8='点钞机'

# start_sim NAME SOFTWARE_VERSION [machine-sim options]: a machine whose port
# is the stable name $work/ports/NAME (a link to its pseudo-terminal), the way
# a by-id name stays when the machine is switched off and on.
start_sim() {
  local name=$1 version=$2
  shift 2
  rm -f "$work/$name.out"
  "$sim" --baud 115200 --set "programNumber=$program_gbk" --set hardwareVersion=HW-2 --set "softwareVersion=$version" \
    --dump-image "$work/$name.bin" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  sim_pid[$name]=$!
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.05
  done
  [ -s "$work/$name.out" ] || fail "machine-sim $name did not start: $(cat "$work/$name.err")"
  mkdir -p "$work/ports"
  ln -sfn "$(head -n1 "$work/$name.out")" "$work/ports/$name"
}

head -c 16384 /dev/urandom >"$work/image.bin"
"$mubtool" pack --id "$program_utf8" --hw HW-2 --sw 2.0 --image "$work/image.bin" -o "$work/VT-2.0.mub" || fail pack

start_sim a1 1.0
start_sim a2 1.0 --set blockFault=lostReply --set blockFaultAt=5
start_sim b1 2.0
start_sim b2 1.0

cat >"$work/inventory.ini" <<INVENTORY
[machine_hosts]
host-a mubtool_dir=$work/host-a mubtool_ports='["$work/ports/a1", "$work/ports/a2"]'
host-b mubtool_dir=$work/host-b mubtool_ports='["$work/ports/b1", "$work/ports/b2"]'

[machine_hosts:vars]
ansible_connection=local
ansible_python_interpreter=$(command -v python3)
mubtool_options='["--baud", "115200", "--connect-timeout", "10"]'
INVENTORY

export ANSIBLE_NOCOLOR=1 ANSIBLE_LOCALHOST_WARNING=False ANSIBLE_HOME="$work/ansible-home" \
  ANSIBLE_LOCAL_TEMP="$work/ansible-tmp" ANSIBLE_REMOTE_TEMP="$work/ansible-tmp" ANSIBLE_RETRY_FILES_ENABLED=False
play() {
  ansible-playbook "$@" -i "$work/inventory.ini" "$source_dir/deploy/ansible/upgrade.yml" \
    -e "mubtool_binary=$mubtool" -e "mubtool_package=$work/VT-2.0.mub" -e "mubtool_reports=$work/reports" \
    >"$work/play.out" 2>&1
}
report_json() { "$mubtool" report --json "$work"/reports/*.log; }
# result HOST MACHINE: the machine's latest result in the fetched logs.
result() { report_json | jq -r --arg port "$work/ports/$2" '.machines[] | select(.port == $port) | .result'; }

# --check: the plan on each host, no machine touched.
play --check
rc=$?
[ "$rc" -eq 0 ] || fail "--check: ansible-playbook exit $rc"
[ "$(grep -c 'upgrade  *would be upgraded",$' "$work/play.out")" -eq 3 ] || fail "--check: the plan is not shown"
grep -q "b1 .*same-version" "$work/play.out" || fail "--check: b1's plan is not shown"
for machine in a1 a2 b1 b2; do [ ! -e "$work/$machine.bin" ] || fail "--check flashed $machine"; done
[ ! -e "$work/reports" ] || fail "--check fetched logs: $(ls "$work/reports")"

# The first run: a1 and b2 upgraded, b1 already current, a2 stops answering.
play
rc=$?
[ "$rc" -eq 2 ] || fail "first run: ansible-playbook exit $rc, expected 2 (host-a failed):"$'\n'"$(cat "$work/play.out")"
grep -q 'host-a .*failed=1' "$work/play.out" || fail "host-a not failed: $(grep -A3 'PLAY RECAP' "$work/play.out")"
grep -q 'host-b .*failed=0' "$work/play.out" || fail "host-b failed: $(grep -A3 'PLAY RECAP' "$work/play.out")"
for machine in a1 b2; do
  cmp -s "$work/$machine.bin" "$work/image.bin" || fail "first run: $machine does not hold the image"
done
[ ! -e "$work/b1.bin" ] || fail "first run: the current machine b1 was flashed"
[ -s "$work/reports/host-a.log" ] && [ -s "$work/reports/host-b.log" ] || fail "logs not fetched: $(ls "$work/reports")"
for expected in "a1 completed" "a2 communication-failed" "b1 already-current" "b2 completed"; do
  set -- $expected
  [ "$(result "host-${1:0:1}" "$1")" = "$2" ] || fail "first run: $1 is $(result x "$1"), expected $2"
done
[ "$(report_json | jq -r '.need_package[].port')" = "$work/ports/a2" ] ||
  fail "first run: still to do: $(report_json | jq -c '.need_package')"
grep -q 'still need their package:' "$work/play.out" || fail "the report is not in the play's output"
grep -q "campaign: 4 machines" "$work/play.out" || fail "the campaign line is not in the play's output"

# a2 switched off and on (its loader leaves it only so), now without a fault;
# the second run is the resume: only a2 is upgraded.
kill "${sim_pid[a2]}"
wait "${sim_pid[a2]}" 2>/dev/null
rm -f "$work/a1.bin" "$work/b2.bin"
start_sim a2 1.0
play
rc=$?
[ "$rc" -eq 0 ] || fail "second run: ansible-playbook exit $rc:"$'\n'"$(cat "$work/play.out")"
cmp -s "$work/a2.bin" "$work/image.bin" || fail "second run: a2 does not hold the image"
[ ! -e "$work/a1.bin" ] && [ ! -e "$work/b2.bin" ] || fail "second run: a machine upgraded before was flashed again"
[ "$(result host-a a2)" = completed ] || fail "second run: a2 is $(result host-a a2)"
[ "$(report_json | jq '.need_package | length')" -eq 0 ] || fail "second run: still to do: $(report_json | jq -c '.need_package')"
grep -q 'no machine still needs its package' "$work/play.out" || fail "second run: report not in the play's output"
# host-b needed nothing: check said so and no upgrade ran there.
[ "$(wc -l <"$work/reports/host-b.log")" -eq 2 ] || fail "second run: host-b ran an upgrade: $(cat "$work/reports/host-b.log")"
echo "PASS: the playbook upgraded, reported, and resumed"
