#!/usr/bin/env bash
# mubtool's machine commands end to end on Linux: the real serial back end on
# pseudo-terminals served by machine-sim.
# usage: cli_cases.sh MUBTOOL MACHINE_SIM CASE
set -u
mubtool=$1
sim=$2
case_name=$3
work=$(mktemp -d)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# The machine's and the package's program number: "点钞机" (GBK on the wire).
program_gbk='\xB5\xE3\xB3\xAE\xBB\xFA'
program_utf8='点钞机'

# start_sim NAME [machine-sim options]: serves a machine; its pty path goes to
# $work/NAME.port, the flashed image to $work/NAME.bin, received bytes to $work/NAME.log.
start_sim() {
  local name=$1
  shift
  "$sim" --baud 115200 --set "programNumber=$program_gbk" --set hardwareVersion=HW-2 \
    --dump-image "$work/$name.bin" --log "$work/$name.log" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  sims+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.05
  done
  [ -s "$work/$name.out" ] || fail "machine-sim $name did not start: $(cat "$work/$name.err")"
  head -n1 "$work/$name.out" >"$work/$name.port"
}
port_of() { cat "$work/$1.port"; }

# make_package NAME SOFTWARE_VERSION KIB
make_package() {
  head -c $(($3 * 1024)) /dev/urandom >"$work/$1.img"
  "$mubtool" pack --id "$program_utf8" --hw HW-2 --sw "$2" --image "$work/$1.img" -o "$work/$1.mub" ||
    fail "pack"
}

expect_code() {
  local want=$1 got=$2 what=$3
  [ "$got" -eq "$want" ] || fail "$what: exit code $got, expected $want; stderr: $(cat "$work/err" 2>/dev/null)"
}

case $case_name in
identify)
  start_sim m --set softwareVersion=V1.5
  "$mubtool" identify --port "$(port_of m)" --baud 115200 >"$work/out" 2>"$work/err"
  expect_code 0 $? identify
  printf 'program number: %s\nhardware version: HW-2\nsoftware version: V1.5\n' "$program_utf8" | diff - "$work/out" ||
    fail "identify text"
  "$mubtool" identify --port "$(port_of m)" --baud 115200 --json >"$work/out" 2>"$work/err"
  expect_code 0 $? "identify --json"
  grep -qx "{\"port\": \"$(port_of m)\", \"program_number\": \"$program_utf8\", \"hardware_version\": \"HW-2\", \"software_version\": \"V1.5\"}" \
    "$work/out" || fail "identify json: $(cat "$work/out")"
  # The model check's closing byte 0x18 reached the machine.
  grep -q '^18 $' "$work/m.log" || fail "no 0x18 after identify"
  ;;

four-machines-one-fault)
  make_package p 2.0 24
  for n in 1 2 3 4; do
    if [ $n -eq 3 ]; then
      start_sim m$n --set softwareVersion=1.0 --set blockFault=lostReply --set blockFaultAt=3
    else
      start_sim m$n --set softwareVersion=1.0
    fi
  done
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --log "$work/audit.log" \
    --port "$(port_of m1)" --port "$(port_of m2)" --port "$(port_of m3)" --port "$(port_of m4)" \
    >"$work/out" 2>"$work/err"
  expect_code 15 $? "worst of completed x3 and communication failure"
  for n in 1 2 4; do
    cmp -s "$work/m$n.bin" "$work/p.img" || fail "machine $n does not hold the package's image"
    grep -q "\"port\": \"$(port_of m$n)\", \"machine\": {\"program_number\": \"$program_utf8\", \"hardware_version\": \"HW-2\", \"software_version\": \"1.0\"}, \"result\": \"completed\", \"exit_code\": 0, \"message\": \"升级完成！ 耗时:" \
      "$work/out" || fail "json of machine $n: $(cat "$work/out")"
  done
  [ ! -e "$work/m3.bin" ] || fail "the faulty machine reports a finished upgrade"
  grep -q "\"port\": \"$(port_of m3)\", .*\"result\": \"communication-failed\", \"exit_code\": 15, \"message\": \"升级失败！！！通讯超时。\"" \
    "$work/out" || fail "json of the faulty machine: $(cat "$work/out")"
  [ "$(wc -l <"$work/out")" -eq 4 ] || fail "one JSON object per machine"
  # The audit trail: one line per machine with the package's identity and digests.
  [ "$(wc -l <"$work/audit.log")" -eq 4 ] || fail "audit lines: $(cat "$work/audit.log")"
  image_sha=$(sha256sum "$work/p.img" | cut -d' ' -f1)
  file_sha=$(sha256sum "$work/p.mub" | cut -d' ' -f1)
  host=$(hostname)
  for n in 1 2 3 4; do
    grep "\"port\": \"$(port_of m$n)\"" "$work/audit.log" |
      grep -E "^\{\"time\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\", \"host\": \"$host\"" |
      grep -F "\"package\": {\"program_number\": \"$program_utf8\", \"hardware_version\": \"HW-2\", \"software_version\": \"2.0\", \"image_length\": 24576, \"image_sha256\": \"$image_sha\", \"file_sha256\": \"$file_sha\"}" |
      grep -F "\"machine_before\": {\"program_number\": \"$program_utf8\"" |
      grep -q "\"frames_resent\": " || fail "audit line of machine $n: $(cat "$work/audit.log")"
  done
  # --log appends.
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --log "$work/audit.log" --port "$(port_of m1)" \
    --allow-same-version >/dev/null 2>&1
  expect_code 0 $? "second run"
  [ "$(wc -l <"$work/audit.log")" -eq 5 ] || fail "the log was not appended to"
  ;;

summary-table)
  make_package p 2.0 8
  start_sim m --set softwareVersion=1.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" >"$work/out" 2>"$work/err"
  expect_code 0 $? upgrade
  cmp -s "$work/m.bin" "$work/p.img" || fail "image"
  head -n1 "$work/out" | grep -q '^port  *elapsed  machine before  *result$' || fail "table head: $(cat "$work/out")"
  grep -q "^$(port_of m)  *[0-9.]* s  $program_utf8 / HW-2 / 1.0  *升级完成！ 耗时:[0-9.]*秒$" "$work/out" ||
    fail "table row: $(cat "$work/out")"
  # The columns line up in display columns (a Chinese character takes two).
  columns_before() { printf '%s' "${1%%"$2"*}" | LC_ALL=C.UTF-8 wc -L; }
  head_line=$(head -n1 "$work/out")
  row=$(sed -n 2p "$work/out")
  [ "$(columns_before "$head_line" result)" -eq "$(columns_before "$row" 升级完成)" ] ||
    fail "result column not aligned: $(cat "$work/out")"
  [ "$(columns_before "$head_line" 'machine before')" -eq "$(columns_before "$row" "$program_utf8")" ] ||
    fail "machine column not aligned: $(cat "$work/out")"
  # Not on a terminal: plain progress lines, no cursor movements.
  ! grep -q $'\033' "$work/err" || fail "escape sequences in plain output"
  ;;

live-lines)
  # On a terminal: one line per machine, redrawn in place (cursor up over
  # both lines, each line cleared before it is written again).
  make_package p 2.0 24
  start_sim m1 --set softwareVersion=1.0
  start_sim m2 --set softwareVersion=1.0
  command="'$mubtool' upgrade '$work/p.mub' --baud 115200 --port '$(port_of m1)' --port '$(port_of m2)'"
  script -qfec "$command" /dev/null >"$work/typescript" </dev/null
  expect_code 0 $? "upgrade on a terminal"
  grep -q $'\033\[2A' "$work/typescript" || fail "no redraw over the two lines"
  [ "$(grep -o $'\r\033\[K'"$(port_of m2)" "$work/typescript" | wc -l)" -ge 2 ] || fail "machine 2's line not redrawn"
  grep -q "$(port_of m1) .*100%" "$work/typescript" || fail "no final 100% line"
  cmp -s "$work/m1.bin" "$work/p.img" && cmp -s "$work/m2.bin" "$work/p.img" || fail "images"
  ;;

ctrl-c)
  make_package p 2.0 64
  start_sim m --set softwareVersion=1.0 --set flashWriteDelayUs=20000
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --json >"$work/out" 2>"$work/err" &
  tool=$!
  # Interrupt once some data frames went through.
  for _ in $(seq 200); do
    [ "$(grep -c '^01 ' "$work/m.log")" -ge 10 ] && break
    sleep 0.05
  done
  kill -INT $tool
  wait $tool
  expect_code 14 $? "Ctrl-C"
  grep -q '"result": "stopped", "exit_code": 14, "message": "升级被停止！"' "$work/out" || fail "json: $(cat "$work/out")"
  sleep 0.3
  ! grep -q '^04 00 00 00 $' "$work/m.log" || fail "the end marker was sent after the stop"
  [ ! -e "$work/m.bin" ] || fail "the machine finished an upgrade"
  ;;

machine-gone)
  # The other end of the line disappears mid-transfer, like a pulled adapter
  # while the program waits for a reply: the replies stopped coming.
  make_package p 2.0 64
  start_sim m --set softwareVersion=1.0 --set flashWriteDelayUs=20000
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --json >"$work/out" 2>"$work/err" &
  tool=$!
  for _ in $(seq 200); do
    [ "$(grep -c '^01 ' "$work/m.log")" -ge 10 ] && break
    sleep 0.05
  done
  kill "${sims[0]}"
  wait "${sims[0]}" 2>/dev/null
  wait $tool
  expect_code 15 $? "machine gone"
  grep -q '"result": "communication-failed", "exit_code": 15, "message": "升级失败！！！通讯超时。"' "$work/out" ||
    fail "json: $(cat "$work/out")"
  ;;

busy-port)
  start_sim m --set softwareVersion=1.0
  # Another program holds the port: this shell, with a lock on it.
  exec {held}<>"$(port_of m)"
  flock -n "$held" || fail "cannot lock the port for the test"
  timeout 20 "$mubtool" identify --port "$(port_of m)" --baud 115200 >"$work/out" 2>"$work/err"
  expect_code 11 $? "busy port"
  grep -q '当前USB设备号被占用' "$work/err" || fail "message: $(cat "$work/err")"
  ;;

missing-port)
  timeout 20 "$mubtool" identify --port /dev/does-not-exist --connect-timeout 5 >"$work/out" 2>"$work/err"
  expect_code 12 $? "missing port"
  grep -q '未检测到USB设备' "$work/err" || fail "message: $(cat "$work/err")"
  ;;

silent-machine)
  start_sim m --set silent=1
  timeout 20 "$mubtool" identify --port "$(port_of m)" --connect-timeout 1 >"$work/out" 2>"$work/err"
  expect_code 12 $? "no answer"
  ;;

older-version)
  make_package p 2.0 8
  start_sim m --set softwareVersion=3.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" >"$work/out" 2>"$work/err"
  expect_code 10 $? "older without --allow-older"
  grep -q '升级文件是旧版本！您取消了本次更新。' "$work/out" || fail "refusal text: $(cat "$work/out")"
  grep -q '^18 $' "$work/m.log" || fail "the machine was not told to leave upgrade mode"
  [ ! -e "$work/m.bin" ] || fail "refused, yet flashed"
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --allow-older >"$work/out" 2>"$work/err"
  expect_code 0 $? "older with --allow-older"
  cmp -s "$work/m.bin" "$work/p.img" || fail "image after --allow-older"
  ;;

same-version)
  make_package p 2.0 8
  start_sim m --set softwareVersion=2.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --allow-older >"$work/out" 2>"$work/err"
  expect_code 10 $? "same version needs its own flag"
  grep -q '软件版本相同！您取消了本次更新。' "$work/out" || fail "refusal text: $(cat "$work/out")"
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --allow-same-version >"$work/out" 2>"$work/err"
  expect_code 0 $? "same version with --allow-same-version"
  cmp -s "$work/m.bin" "$work/p.img" || fail "image"
  ;;

help)
  # Every command's --help and -h: its own usage on standard output, exit 0,
  # nothing run (no port is opened, no package read).
  for command in pack inspect ports identify upgrade report; do
    for flag in --help -h; do
      "$mubtool" $command $flag >"$work/out" 2>"$work/err"
      expect_code 0 $? "$command $flag"
      head -n1 "$work/out" | grep -q "^usage: mubtool $command" || fail "$command $flag printed: $(cat "$work/out")"
      [ ! -s "$work/err" ] || fail "$command $flag wrote to standard error: $(cat "$work/err")"
    done
  done
  # Help wins over the other arguments, even ones that would fail.
  "$mubtool" upgrade "$work/absent.mub" --port /dev/does-not-exist --help >"$work/out" 2>"$work/err"
  expect_code 0 $? "upgrade with arguments and --help"
  grep -q -- '--allow-older' "$work/out" || fail "upgrade usage: $(cat "$work/out")"
  grep -q -- '--baud N .*4800, 9600, 19200, 38400, 51200, 57600, 102400 or 115200 (default 38400)' "$work/out" ||
    fail "speeds in the upgrade usage: $(cat "$work/out")"
  # The list of commands.
  for flag in --help -h; do
    "$mubtool" $flag >"$work/out" 2>"$work/err"
    expect_code 0 $? "mubtool $flag"
    for command in pack inspect ports identify upgrade report; do
      grep -q "^  $command " "$work/out" || fail "mubtool $flag does not list $command: $(cat "$work/out")"
    done
  done
  # Without help, a usage error still exits 2 and names the command's usage.
  "$mubtool" upgrade --frobnicate >"$work/out" 2>"$work/err"
  expect_code 2 $? "unknown option"
  grep -q '^usage: mubtool upgrade' "$work/err" || fail "usage after the error: $(cat "$work/err")"
  "$mubtool" >"$work/out" 2>"$work/err"
  expect_code 2 $? "no command"
  ;;

*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
