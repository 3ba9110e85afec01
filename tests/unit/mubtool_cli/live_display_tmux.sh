#!/usr/bin/env bash
# mubtool's live display in a real terminal (tmux), at 64 and 120 columns,
# with three machines on long by-id style port names: one upgrades slowly,
# one stops answering mid-transfer, one port does not exist. The screen is
# captured while the runs go on and after they end.
# usage: live_display_tmux.sh MUBTOOL MACHINE_SIM   (77: tmux missing)
set -u
mubtool=$1
sim=$2
command -v tmux >/dev/null || { echo "SKIP: no tmux"; exit 77; }
work=$(mktemp -d)
socket="mubtool-live-$$"
sims=()
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
export LC_ALL=C.UTF-8
program_gbk='\xB5\xE3\xB3\xAE\xBB\xFA'
program_utf8='点钞机'
by_id="$work/serial/by-id"
mkdir -p "$by_id"

# start_sim NAME SERIAL [machine-sim options]: a machine behind a by-id name.
start_sim() {
  local name=$1 serial=$2
  shift 2
  "$sim" --baud 115200 --set "programNumber=$program_gbk" --set hardwareVersion=HW-2 --set softwareVersion=1.0 \
    --dump-image "$work/$name.bin" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  sims+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.05
  done
  [ -s "$work/$name.out" ] || fail "machine-sim $name did not start: $(cat "$work/$name.err")"
  ln -sf "$(head -n1 "$work/$name.out")" "$by_id/usb-Veltrin_Bridge_Adapter_${serial}-if00-port0"
}
port() { echo "$by_id/usb-Veltrin_Bridge_Adapter_$1-if00-port0"; }

head -c 65536 /dev/urandom >"$work/p.img"
"$mubtool" pack --id "$program_utf8" --hw HW-2 --sw 2.0 --image "$work/p.img" -o "$work/p.mub" || fail pack

# The whole scrollback, so rows that scrolled away count too; after a resize
# only the visible screen (tmux re-flows the rows above the cursor into its
# scrollback, where no program can reach them).
capture_from=-
screen() { tmux -L "$socket" capture-pane -p -J -t live -S "$capture_from" -E -; }
# The screen from the first row of the display to the row before the table.
display_rows() { screen | sed -n '/^port  *elapsed/q;p' | sed '/^$/d'; }

# check_rows WIDTH WHEN: one row per machine, none wider than the terminal,
# none showing a port that failed at once as "connecting..." or "0%".
check_rows() {
  local width=$1 when=$2 rows
  rows=$(display_rows)
  for serial in A1000001 B2000002 C3000003; do
    [ "$(grep -c "$serial" <<<"$rows")" -eq 1 ] || fail "$when at $width: machine $serial not on one row:"$'\n'"$rows"
  done
  [ "$(wc -l <<<"$rows")" -eq 3 ] || fail "$when at $width: not three rows:"$'\n'"$rows"
  while IFS= read -r row; do
    [ "$(printf '%s' "$row" | wc -L)" -lt "$width" ] || fail "$when at $width: row wider than the terminal: $row"
  done <<<"$rows"
  grep C3000003 <<<"$rows" | grep -q '未检测到USB设备' || fail "$when at $width: missing port's result not shown:"$'\n'"$rows"
  ! grep C3000003 <<<"$rows" | grep -q -e 'connecting' -e '0%' || fail "$when at $width: missing port shown as connecting:"$'\n'"$rows"
}

# run_case WIDTH [NARROWER]: the upgrade in a WIDTH-column terminal, resized
# to NARROWER columns mid-run when given.
run_case() {
  local width=$1 narrower=${2:-} label="$1${2:+ -> $2} columns"
  sims=()
  capture_from=-
  rm -f "$by_id"/* "$work"/*.bin "$work"/*.out "$work/done"
  start_sim a A1000001 --set flashWriteDelayUs=12000
  start_sim b B2000002 --set flashWriteDelayUs=12000 --set blockFault=lostReply --set blockFaultAt=40
  # C3000003 names no device at all. Sixty rows: the notes after the table
  # (the slow machines' reply latency among them) wrap at 64 columns, and the
  # screen must not scroll the display's rows out of the capture.
  tmux -L "$socket" -f /dev/null new-session -d -s live -x "$width" -y 60 \
    "'$mubtool' upgrade '$work/p.mub' --baud 115200 --port '$(port A1000001)' --port '$(port B2000002)' --port '$(port C3000003)'; echo \$? >'$work/done'; sleep 600"
  tmux -L "$socket" set-option -t live window-size manual >/dev/null
  # While machine a still transfers: b has failed mid-run, c at once.
  local seen=""
  for _ in $(seq 300); do
    screen | grep B2000002 | grep -q '通讯超时' && { seen=1; break; }
    sleep 0.1
  done
  [ -n "$seen" ] || fail "at $width: the machine that stopped answering does not show its result:"$'\n'"$(screen)"
  [ ! -s "$work/done" ] || fail "at $width: the run ended before it could be watched"
  sleep 0.5
  check_rows "$width" "mid-run"
  screen | grep B2000002 | grep -q '[0-9]%  升级失败' || fail "at $width: failed machine shows no percent and mark:"$'\n'"$(screen)"
  if [ -n "$narrower" ]; then
    tmux -L "$socket" resize-window -t live -x "$narrower" -y 60
    capture_from=0
    sleep 0.6
    [ ! -s "$work/done" ] || fail "at $width: the run ended before the resize counted"
    check_rows "$narrower" "after the resize"
    width=$narrower
  fi
  for _ in $(seq 600); do
    [ -s "$work/done" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/done")" = 15 ] || fail "at $width: exit code $(cat "$work/done" 2>/dev/null), expected 15"
  check_rows "$width" "at the end"
  display_rows | grep A1000001 | grep -q "$program_utf8 / HW-2 / 1.0  100%  升级完成！" ||
    fail "at $width: completed row:"$'\n'"$(screen)"
  cmp -s "$work/a.bin" "$work/p.img" || fail "at $width: machine a does not hold the image"
  tmux -L "$socket" kill-server
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  echo "ok: $label"
}

run_case 64
run_case 120
run_case 120 64
echo "PASS: live display in tmux"
