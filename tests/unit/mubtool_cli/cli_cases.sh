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

# wait_for_frames NAME N: until machine-sim NAME has logged N data frames
# (at most 10 s).
wait_for_frames() {
  for _ in $(seq 200); do
    [ "$(grep -c '^01 ' "$work/$1.log")" -ge "$2" ] && break
    sleep 0.05
  done
}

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
  version=$("$mubtool" --version) || fail "--version"
  [[ $version =~ ^mubtool\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $version"
  version=${version#mubtool }
  grep -qx "{\"port\": \"$(port_of m)\", \"machine\": {\"program_number\": \"$program_utf8\", \"hardware_version\": \"HW-2\", \"software_version\": \"V1.5\"}, \"result\": \"completed\", \"exit_code\": 0, \"message\": \".*\", \"detail\": null, \"elapsed_s\": [0-9.]*, \"tool_version\": \"$version\"}" \
    "$work/out" || fail "identify json: $(cat "$work/out")"
  # A failure has the same members (one shape per command); --opt=value works.
  "$mubtool" identify --port=/dev/does-not-exist --json >"$work/out2" 2>"$work/err"
  expect_code 12 $? "identify of a missing port"
  members() { sed 's/"machine": {[^}]*}/"machine": null/' "$1" | grep -o '"[a-z_]*": ' | tr -d '\n'; }
  [ "$(members "$work/out")" = "$(members "$work/out2")" ] || fail "two shapes: $(cat "$work/out" "$work/out2")"
  grep -q '"machine": null, "result": "connection-failed", "exit_code": 12' "$work/out2" || fail "$(cat "$work/out2")"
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
  [ "$(grep -c '"type": "result"' "$work/out")" -eq 4 ] || fail "one result per machine"
  # The audit trail: one line per machine with the package's identity and digests.
  [ "$(wc -l <"$work/audit.log")" -eq 4 ] || fail "audit lines: $(cat "$work/audit.log")"
  image_sha=$(sha256sum "$work/p.img" | cut -d' ' -f1)
  file_sha=$(sha256sum "$work/p.mub" | cut -d' ' -f1)
  host=$(hostname)
  for n in 1 2 3 4; do
    grep "\"port\": \"$(port_of m$n)\"" "$work/audit.log" |
      grep -E "^\{\"time\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z\", \"host\": \"$host\"" |
      grep -F "\"package\": {\"program_number\": \"$program_utf8\", \"hardware_version\": \"HW-2\", \"software_version\": \"2.0\", \"image_length\": 24576, \"image_sha256\": \"$image_sha\", \"file_sha256\": \"$file_sha\", \"signed_by\": null}" |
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
  wait_for_frames m 10  # interrupt once some data frames went through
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
  # while the program waits for a reply: the read fails, the device is lost,
  # at once and without spinning on the failing port.
  make_package p 2.0 64
  start_sim m --set softwareVersion=1.0 --set flashWriteDelayUs=20000
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --json >"$work/out" 2>"$work/err" &
  tool=$!
  wait_for_frames m 10
  kill "${sims[0]}"
  wait "${sims[0]}" 2>/dev/null
  wait $tool
  # 15 would mean it waited out the reply limits on the failing port.
  expect_code 16 $? "machine gone"
  grep -q '"result": "device-lost", "exit_code": 16, "message": "设备被拔出或其他错误' "$work/out" ||
    fail "json: $(cat "$work/out")"
  grep -q 'switch it off and on before retrying' "$work/err" || fail "no power-cycle note: $(cat "$work/err")"
  ;;

log-first)
  # A --log that cannot be written fails before any port is touched, with
  # the system's reason.
  make_package p 2.0 8
  start_sim m --set softwareVersion=1.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --json --log "$work/no/such/dir/audit.log" \
    >"$work/out" 2>"$work/err"
  expect_code 2 $? "unwritable log"
  grep -q "cannot write $work/no/such/dir/audit.log: No such file or directory" "$work/err" || fail "$(cat "$work/err")"
  [ ! -s "$work/m.log" ] || fail "the machine was reached: $(cat "$work/m.log")"
  [ ! -s "$work/out" ] || fail "results printed: $(cat "$work/out")"
  ;;

log-fails-after-run)
  # The log opens, but its lines cannot be written (the file-size limit of
  # 0 makes every append fail): above every machine's code, also above a
  # failed machine's.
  make_package p 2.0 8
  start_sim ok --set softwareVersion=1.0
  start_sim bad --set softwareVersion=1.0 --set blockFault=lostReply --set blockFaultAt=2
  # Output through a pipe: the limit would stop writes to files as well.
  (ulimit -f 0; trap '' XFSZ; exec "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --log "$work/audit.log" \
    --port "$(port_of ok)" --port "$(port_of bad)" 2>&1) | cat >"$work/out"
  code=${PIPESTATUS[0]}
  cp "$work/out" "$work/err"
  expect_code 24 "$code" "log failure after a completed and a failed machine"
  cmp -s "$work/ok.bin" "$work/p.img" || fail "the good machine was not upgraded"
  grep -q '"exit_code": 0' "$work/out" && grep -q '"exit_code": 15' "$work/out" || fail "results: $(cat "$work/out")"
  [ "$(grep -c "cannot append .* to $work/audit.log: File too large" "$work/err")" -eq 2 ] || fail "$(cat "$work/err")"
  ;;

hangup-and-broken-pipe)
  # SIGHUP (a dropped ssh session) stops the run like Ctrl-C, with its audit
  # line; a reader of standard output that went away loses nothing either.
  make_package p 2.0 64
  start_sim m --set softwareVersion=1.0 --set flashWriteDelayUs=20000
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --port "$(port_of m)" --log "$work/audit.log" \
    >"$work/out" 2>"$work/err" &
  tool=$!
  wait_for_frames m 10
  kill -HUP $tool
  wait $tool
  expect_code 14 $? "SIGHUP"
  grep -q '"result": "stopped", "exit_code": 14' "$work/audit.log" || fail "audit: $(cat "$work/audit.log")"
  grep -q "升级被停止！" "$work/out" || fail "table: $(cat "$work/out")"

  make_package q 2.0 8
  start_sim n --set softwareVersion=1.0
  "$mubtool" upgrade "$work/q.mub" --baud 115200 --port "$(port_of n)" --json --log "$work/audit2.log" 2>"$work/err" |
    true
  code=${PIPESTATUS[0]}
  expect_code 0 "$code" "upgrade into a closed pipe"
  cmp -s "$work/n.bin" "$work/q.img" || fail "image"
  grep -q '"result": "completed", "exit_code": 0' "$work/audit2.log" || fail "audit: $(cat "$work/audit2.log")"
  ;;

open-refused)
  # Opens that no wait cures fail at once (the time-out is 30 s), with the
  # system's reason in the text output and, for permission, what to do.
  start_sim m --set softwareVersion=1.0
  started=$(date +%s)
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$mubtool" identify --port "$(port_of m)" \
    >"$work/out" 2>"$work/err"
  expect_code 12 $? "permission denied"
  grep -q 'Permission denied' "$work/err" || fail "no reason: $(cat "$work/err")"
  grep -q 'dialout group.*mubtool udev-rule' "$work/err" || fail "no hint: $(cat "$work/err")"
  make_package p 2.0 8
  "$mubtool" upgrade "$work/p.mub" --port /dev/null >"$work/out" 2>"$work/err"
  expect_code 12 $? "not a terminal"
  grep -q '/dev/null .*-  .*USB设备其他错误' "$work/out" || fail "table: $(cat "$work/out")"
  grep -q 'Inappropriate ioctl for device' "$work/err" && grep -q 'not a serial port' "$work/err" ||
    fail "no reason: $(cat "$work/err")"
  [ $(($(date +%s) - started)) -lt 10 ] || fail "waited for the time-out"
  "$mubtool" udev-rule >"$work/out" || fail "udev-rule"
  grep -q '^SUBSYSTEM=="tty", ATTRS{idVendor}=="0e6a", ATTRS{idProduct}=="0103", GROUP="dialout"' "$work/out" ||
    fail "rule: $(cat "$work/out")"
  ;;

same-port-twice)
  # One device under two names (a symlink like /dev/serial/by-id/...) is
  # one line: refused before anything runs.
  make_package p 2.0 8
  start_sim m --set softwareVersion=1.0
  ln -s "$(port_of m)" "$work/by-id-link"
  "$mubtool" upgrade "$work/p.mub" --port "$(port_of m)" --port "$work/by-id-link" >"$work/out" 2>"$work/err"
  expect_code 2 $? "same port twice"
  grep -q "are the same port" "$work/err" || fail "$(cat "$work/err")"
  [ ! -s "$work/m.log" ] || fail "the machine was reached"
  # -- ends the options: a package whose name starts with a dash.
  cp "$work/p.mub" "$work/-p.mub"
  (cd "$work" && "$mubtool" upgrade --port="$(port_of m)" --baud=115200 -- -p.mub >"$work/out" 2>"$work/err")
  expect_code 0 $? "upgrade with --opt=value and --"
  cmp -s "$work/m.bin" "$work/p.img" || fail "image"
  ;;

file-errors)
  # File errors name the system's reason; pack names the image's size bound.
  "$mubtool" pack --id A --hw B --sw C --image "$work/absent.bin" -o "$work/x.mub" >"$work/out" 2>"$work/err"
  expect_code 2 $? "pack of a missing image"
  grep -q "cannot read $work/absent.bin: No such file or directory" "$work/err" || fail "$(cat "$work/err")"
  truncate -s $((32 * 1024 * 1024 + 1)) "$work/big.bin"
  "$mubtool" pack --id A --hw B --sw C --image "$work/big.bin" -o "$work/x.mub" >"$work/out" 2>"$work/err"
  expect_code 2 $? "pack of an image over the bound"
  grep -q "is larger than a package takes: an image of at most 33554432 bytes" "$work/err" ||
    fail "$(cat "$work/err")"
  [ ! -e "$work/x.mub" ] || fail "a package was written"
  head -c 100 /dev/urandom >"$work/small.bin"
  "$mubtool" pack --id A --hw B --sw C --image "$work/small.bin" -o "$work/no/dir/x.mub" >"$work/out" 2>"$work/err"
  expect_code 2 $? "pack into a missing folder"
  grep -q "cannot write $work/no/dir/x.mub: No such file or directory" "$work/err" || fail "$(cat "$work/err")"
  "$mubtool" upgrade "$work/absent.mub" --port /dev/null >"$work/out" 2>"$work/err"
  expect_code 2 $? "upgrade of a missing package"
  grep -q "cannot read $work/absent.mub: No such file or directory" "$work/err" || fail "$(cat "$work/err")"
  ;;

check)
  # What upgrade would do, on four machines: one runs the package's version,
  # one a newer, one an older, one is another model. Nothing is started.
  make_package p 2.0 8
  start_sim current --set softwareVersion=2.0
  start_sim newer --set softwareVersion=3.1
  start_sim older --set softwareVersion=1.0
  start_sim other --set softwareVersion=1.0 --set programNumber=OTHER
  all=(--port "$(port_of current)" --port "$(port_of newer)" --port "$(port_of older)" --port "$(port_of other)")
  "$mubtool" check "$work/p.mub" --baud 115200 --json "${all[@]}" >"$work/out" 2>"$work/err"
  expect_code 10 $? "the refused machine's code is the highest"
  [ "$(wc -l <"$work/out")" -eq 4 ] || fail "one object per machine: $(cat "$work/out")"
  expect_plan() { # NAME PLAN REASON EXIT_CODE
    grep "\"port\": \"$(port_of $1)\"" "$work/out" |
      grep -q "\"plan\": $2, \"reason\": $3, \"result\": \"checked\", \"exit_code\": $4," ||
      fail "$1: $(grep "$(port_of $1)" "$work/out")"
  }
  expect_plan current '"same-version"' null 0
  expect_plan newer '"older-version"' null 0
  expect_plan older '"upgrade"' null 1
  expect_plan other '"refused"' '"model"' 10
  grep "$(port_of other)" "$work/out" | grep -q '"message": "型号不匹配！请选择正确的文件。"' || fail "model text"
  for name in current newer older other; do
    ! grep -q '^5E' "$work/$name.log" || fail "the start request reached $name"
    [ ! -e "$work/$name.bin" ] || fail "$name was flashed"
  done
  # The exit code as a deployment system's detection rule reads it.
  "$mubtool" check "$work/p.mub" --baud 115200 --port "$(port_of current)" --port "$(port_of newer)" \
    >"$work/out" 2>"$work/err"
  expect_code 0 $? "no machine needs the package"
  grep -q "^$(port_of newer)  *$program_utf8 / HW-2 / 3.1  older-version  " "$work/out" || fail "text: $(cat "$work/out")"
  head -n1 "$work/out" | grep -q '^port  *machine  *plan  *result$' || fail "plan table head: $(cat "$work/out")"
  "$mubtool" check "$work/p.mub" --baud 115200 --port "$(port_of current)" --port "$(port_of older)" \
    >"$work/out" 2>"$work/err"
  expect_code 1 $? "one machine would be upgraded"
  "$mubtool" check "$work/p.mub" --baud 115200 --port "$(port_of older)" --port /dev/does-not-exist \
    >"$work/out" 2>"$work/err"
  expect_code 12 $? "a machine that did not answer outranks the plan"
  ;;

skip-current)
  # A campaign in which one machine failed; re-run with --skip-current, it
  # upgrades only that one (switched off and on meanwhile), and the others
  # (which took on the new version) get nothing beyond their identity requests.
  make_package p 2.0 8
  start_sim a --set softwareVersion=1.0
  start_sim b --set softwareVersion=1.0 --set blockFault=lostReply --set blockFaultAt=2
  start_sim c --set softwareVersion=1.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --log "$work/audit.log" \
    --port "$(port_of a)" --port "$(port_of b)" --port "$(port_of c)" >"$work/out" 2>"$work/err"
  expect_code 15 $? "the first campaign"
  grep -q "^mubtool: $(port_of b): the machine stays in its loader: switch it off and on before retrying" "$work/err" ||
    fail "no power-cycle note: $(cat "$work/err")"
  kill "${sims[1]}"
  start_sim b2 --set softwareVersion=1.0   # machine b, switched off and on
  starts_before=$(cat "$work/a.log" "$work/c.log" | grep -c '^5E')
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --skip-current --log "$work/audit.log" \
    --port "$(port_of a)" --port "$(port_of b2)" --port "$(port_of c)" >"$work/out" 2>"$work/err"
  expect_code 0 $? "the re-run"
  cmp -s "$work/b2.bin" "$work/p.img" || fail "the failed machine was not upgraded"
  [ "$(cat "$work/a.log" "$work/c.log" | grep -c '^5E')" -eq "$starts_before" ] || fail "a current machine was started"
  for name in a c; do
    grep "\"port\": \"$(port_of $name)\"" "$work/out" |
      grep -q '"software_version": "2.0"}, "result": "already-current", "exit_code": 0, "message": "already current"' ||
      fail "$name: $(cat "$work/out")"
  done
  grep "\"port\": \"$(port_of b2)\"" "$work/out" | grep -q '"result": "completed", "exit_code": 0' || fail "b2"
  [ "$(grep -c '"result": "already-current"' "$work/audit.log")" -eq 2 ] || fail "audit: $(cat "$work/audit.log")"
  # A newer machine is current too; an older package is not forced on it.
  start_sim newer --set softwareVersion=3.0
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --skip-current --port "$(port_of newer)" >"$work/out" 2>"$work/err"
  expect_code 0 $? "newer machine"
  grep -q "already current" "$work/out" || fail "table: $(cat "$work/out")"
  [ ! -e "$work/newer.bin" ] || fail "flashed"
  "$mubtool" upgrade "$work/p.mub" --skip-current --allow-older --port "$(port_of newer)" >"$work/out" 2>"$work/err"
  expect_code 2 $? "--skip-current with --allow-older"
  ;;

verify)
  # --verify: the machine that restarts with the package's version is
  # verified; one that keeps its old version is not (17), though it took
  # every block and the end marker.
  make_package p 2.0 8
  start_sim good --set softwareVersion=1.0
  start_sim stale --set softwareVersion=1.0 --keep-version
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --verify --verify-timeout 5 --log "$work/audit.log" \
    --port "$(port_of good)" --port "$(port_of stale)" >"$work/out" 2>"$work/err"
  expect_code 17 $? "one machine not verified"
  cmp -s "$work/good.bin" "$work/p.img" && cmp -s "$work/stale.bin" "$work/p.img" || fail "images"
  grep "\"port\": \"$(port_of good)\"" "$work/out" |
    grep '"result": "completed", "exit_code": 0, "message": "升级完成！ 耗时:[0-9.]*秒 verified"' |
    grep -q '"verified": true, "machine_after": {[^}]*"software_version": "2.0"}' || fail "good: $(cat "$work/out")"
  grep "\"port\": \"$(port_of stale)\"" "$work/out" |
    grep '"result": "not-verified", "exit_code": 17, "message": "升级完成！ 耗时:[0-9.]*秒 not verified: the machine reports software version 1.0"' |
    grep -q '"verified": false' || fail "stale: $(cat "$work/out")"
  grep -q '"verified": false' "$work/audit.log" && grep -q '"verified": true' "$work/audit.log" ||
    fail "audit: $(cat "$work/audit.log")"
  # A machine that does not come back at all within the time-out. Reached by
  # its link, which goes with it: the pseudo-terminal's own name may be
  # handed to another test's machine-sim meanwhile.
  start_sim gone --set softwareVersion=1.0 --exit-after-upgrade --link "$work/gone.link"
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --verify --verify-timeout 2 --port "$work/gone.link" \
    >"$work/out" 2>"$work/err"
  expect_code 17 $? "no answer after the upgrade"
  grep -q "not verified: the machine did not answer after the upgrade" "$work/out" || fail "$(cat "$work/out")"
  # Without --verify the same machine's run is exit 0: what the tool can know.
  start_sim plain --set softwareVersion=1.0 --keep-version
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --port "$(port_of plain)" >"$work/out" 2>"$work/err"
  expect_code 0 $? "without --verify"
  grep -q '"verified": null' "$work/out" || fail "$(cat "$work/out")"
  ;;

json-lines)
  # upgrade --json is a stream of JSON Lines: start first, progress rate-
  # limited per machine, a result per machine; parsed line by line.
  make_package p 2.0 48
  start_sim m1 --set softwareVersion=1.0
  start_sim m2 --set softwareVersion=1.0 --set blockFault=lostReply --set blockFaultAt=200
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --json --port "$(port_of m1)" --port "$(port_of m2)" \
    >"$work/out" 2>"$work/err"
  expect_code 15 $? "one completed, one failed"
  version=$("$mubtool" --version)
  python3 - "$work/out" "$(port_of m1)" "$(port_of m2)" "${version#mubtool }" <<'PY' || fail "stream: $(cat "$work/out")"
import json, sys
path, m1, m2, version = sys.argv[1:]
lines = open(path, encoding="utf-8").read().splitlines()
objects = [json.loads(line) for line in lines]          # every line one object
types = [o["type"] for o in objects]
assert types[0] == "start" and types.count("start") == 1, types
start = objects[0]
assert start["schema_version"] == 1 and start["tool_version"] == version, start
assert start["package"]["software_version"] == "2.0" and start["package"]["image_length"] == 48 * 1024, start
assert start["ports"] == [m1, m2], start
results = {o["port"]: o for o in objects if o["type"] == "result"}
assert set(results) == {m1, m2}, results
assert results[m1]["exit_code"] == 0 and results[m1]["verified"] is None, results[m1]
assert results[m2]["result"] == "communication-failed", results[m2]
for o in results.values():
    assert "reply_latency_ms" in o and o["tool_version"] == version, o
for port in (m1, m2):
    progress = [o for o in objects if o["type"] == "progress" and o["port"] == port]
    after = [o for o in objects[objects.index(results[port]) + 1:] if o.get("port") == port]
    assert not after, ("lines after the result", after)
    percents = [o["percent"] for o in progress]
    assert percents == sorted(percents) and len(set(percents)) == len(percents), percents
    assert all(o["bytes_per_s"] is None or o["bytes_per_s"] > 0 for o in progress), progress
    # at most one per 250 ms: over the run's seconds, no more than 4 a second
    limit = 4 * results[port]["elapsed_s"] + 2
    assert 2 <= len(progress) <= limit, (port, len(progress), limit)
PY
  ;;

log-as-each-ends)
  # A machine's audit line is on the disk when that machine ends, not when
  # the last one does: a process killed later loses no finished machine.
  make_package p 2.0 16
  start_sim fast --set softwareVersion=1.0
  start_sim slow --set softwareVersion=1.0 --set flashWriteDelayUs=50000
  "$mubtool" upgrade "$work/p.mub" --baud 115200 --log "$work/audit.log" \
    --port "$(port_of fast)" --port "$(port_of slow)" >"$work/out" 2>"$work/err" &
  tool=$!
  for _ in $(seq 300); do
    grep -q "\"port\": \"$(port_of fast)\".*\"result\": \"completed\"" "$work/audit.log" 2>/dev/null && break
    sleep 0.05
  done
  [ ! -e "$work/slow.bin" ] || fail "the slow machine finished too soon for the test"
  kill -KILL $tool
  wait $tool 2>/dev/null
  grep -q "\"port\": \"$(port_of fast)\".*\"result\": \"completed\", \"exit_code\": 0" "$work/audit.log" ||
    fail "the finished machine's line is not in the log: $(cat "$work/audit.log" 2>/dev/null)"
  [ "$(wc -l <"$work/audit.log")" -eq 1 ] || fail "lines: $(cat "$work/audit.log")"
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
  for command in pack inspect ports identify check upgrade udev-rule report; do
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
    for command in pack inspect ports identify check upgrade udev-rule report; do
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
