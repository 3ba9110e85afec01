# Shared steps of the upgrade and model-check scenarios: packages made with
# mubtool, the open-file dialog, the bridge library's settings, machine-sim on
# a COM port of the Wine prefix, and waits on the program's controls.
# Source it from a test_*.sh. Besides lib.sh's variables CTest supplies
# E2E_MUBTOOL (mubtool.exe) and E2E_MACHINE_SIM (Linux machine-sim; may be absent).
source "$(dirname "${BASH_SOURCE[0]}")/../app/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/machine-sim-com.sh"

# Control IDs of the main window.
FILE_ID=1003 FILE_HW=1004 FILE_SW=1006
MACHINE_ID=1010 MACHINE_HW=1011 MACHINE_SW=1014
PANEL=1016 FILE_PATH=1018 STATUS=1019 PROGRESS=1020 PERCENT=1021
OPEN_BUTTON=1022 BAUD_LIST=1024 COUNTER=1026 MODEL_CHECK=1027 UPGRADE=1029

# The connecting text and the other lines every successful connection shows.
CONNECTING_TEXT=$'检测到USB设备，正在联机...\n用USB线连接机器，打开机器电源。\n'
IDENTIFIED_TEXT=$'开始读取机器信息...\n机器信息读取成功！\n'
# The library's simulated machine says so ahead of every connection's lines
# and in the status bar's third part.
SIM_MARKER_LINE=$'【模拟机器】不是真实机器！\n'
SIM_STATUS_TEXT='【模拟机器】'
# The lines of a connection that read the identity (command substitution
# drops the last line break).
identified_lines() {
  [ "$(drv status main "$STATUS" 2)" == "$SIM_STATUS_TEXT" ] && printf '%s' "$SIM_MARKER_LINE"
  printf '%s' "$CONNECTING_TEXT$IDENTIFIED_TEXT"
}

SIM_PID=
SIM_LINK=
upgrade_cleanup() {
  cleanup
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
  fi
  [ -n "$SIM_LINK" ] && [ -L "$SIM_LINK" ] && rm -f "$SIM_LINK"
  return 0
}
trap upgrade_cleanup EXIT

# The Windows form of a Linux path (Wine's Z: drive is the root).
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# A control's text with CR LF line ends made plain LF.
ctext() { drv text main "$1"; }
panel() { drv text main "$PANEL"; }

# wait_value <expected> <seconds> <command...>: polls the command until it
# prints the expected value; prints the last value and fails on time-out.
wait_value() {
  local expected=$1 limit=$2 value= start=$SECONDS
  shift 2
  while :; do
    value=$("$@")
    [ "$value" == "$expected" ] && return 0
    if [ $((SECONDS - start)) -ge "$limit" ]; then echo "$value"; return 1; fi
    sleep 0.1
  done
}

# poll <expected> <seconds> <command...>: the expected value once the command
# prints it, else the command's last value.
poll() { wait_value "$@" && echo "$1"; }

# Waits until the message panel holds the text; a failed check otherwise.
wait_panel() {  # wait_panel <what> <text> [seconds]
  if drv wait-contains main "$PANEL" "$2" "$((${3:-30} * 1000))" >/dev/null; then
    echo "ok: $1"
  else
    echo "FAIL: $1: the panel never held [$2]; it reads [$(panel)]"
    failures=$((failures + 1))
  fi
}

# An image of `size` bytes that differs from block to block.
make_image() {  # make_image <file> <size>
  head -c "$2" /dev/urandom > "$1"
}

# make_package <file.mub> <image> <id> <hw> <sw>, texts in UTF-8; run in the
# scenario's folder so that mubtool.exe sees plain relative paths.
make_package() {
  (cd "$E2E_WORK" && wine "$E2E_MUBTOOL" pack --id "$3" --hw "$4" --sw "$5" \
     --image "$(basename "$2")" -o "$(basename "$1")" </dev/null >/dev/null 2>&1)
}

# Opens the package through the open-file dialog, as a user would; waits for
# the load's outcome in the message panel.
open_package() {  # open_package <file.mub>
  drv click main "$OPEN_BUTTON"
  if ! drv fill-open open "$(winpath "$1")" 15000 >/dev/null; then
    echo "FAIL: no open-file dialog"; failures=$((failures + 1)); return 1
  fi
  drv gone open 15000 >/dev/null
  wait_panel "package loaded" "文件读取成功。." 30
}

# BridgeMini.ini beside the program, written in GBK with CR LF line ends from
# UTF-8 lines. The library reads it at every connect.
bridge_ini() {  # bridge_ini <line>...
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t GBK > "$E2E_WORK/BridgeMini.ini"
}

# The bytes that the library's simulated machine received, as hex tokens,
# from its SimDump log (written when the bridge disconnects).
wait_file() {  # wait_file <file> [seconds]
  local limit=$((${2:-15} * 10)) n=0
  while [ ! -s "$1" ]; do
    [ $n -ge $limit ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
}
# A hex log as one line of tokens; its last token.
byte_list() { tr -s ' \n' '  ' < "$1" | sed 's/^ *//; s/ *$//'; }
last_byte() { byte_list "$1" | awk '{print $NF}'; }

# Starts machine-sim on a free COM port of the prefix: SIM_PORT (e.g. COM23),
# SIM_PID, SIM_LINK. Without machine-sim the scenario ends here: skipped (77)
# when everything before passed.
start_machine_sim() {  # start_machine_sim <machine-sim options>...
  if [ ! -x "${E2E_MACHINE_SIM:-}" ]; then
    echo "SKIPPED: machine-sim not found at ${E2E_MACHINE_SIM:-} (scripts/build builds it in build/release)"
    [ "$failures" -eq 0 ] && exit 77
    finish  # the earlier checks' failures still count
  fi
  if ! machine_sim_on_com 41 70 "$E2E_WORK" "$E2E_MACHINE_SIM" "$@"; then
    echo "FAIL: machine-sim on a COM port of the prefix"
    exit 1
  fi
  SIM_PORT=$MSIM_PORT SIM_PID=$MSIM_PID SIM_LINK=$MSIM_LINK
}

# skip_without_sim_setting <key=value> <what is missing>: a machine-sim that
# does not know the setting refuses it at once; one that knows it serves
# until the time-out ends it (124). Exit 77 (skipped) for the former.
skip_without_sim_setting() {
  [ -x "${E2E_MACHINE_SIM:-}" ] || return 0
  mkdir -p "$E2E_WORK"
  timeout 1 "$E2E_MACHINE_SIM" --link "$E2E_WORK/probe-link" --set "$1" >/dev/null 2>&1 </dev/null
  if [ $? -ne 124 ]; then
    echo "SKIPPED: this machine-sim $2"
    exit 77
  fi
  rm -f "$E2E_WORK/probe-link"
}

# The end markers machine-sim received, by its --log.
end_markers() { byte_list "$E2E_WORK/received.log" | grep -c '04 00 00 00$'; }

# sim_with <machine-sim options>...: a fresh machine-sim at 38400 that dumps
# its image and logs what it received, and the bridge pointed at it.
sim_with() {
  rm -f "$E2E_WORK/machine-sim.bin" "$E2E_WORK/received.log"
  start_machine_sim --baud 38400 --dump-image "$E2E_WORK/machine-sim.bin" --log "$E2E_WORK/received.log" "$@"
  bridge_ini '[Bridge]' "Port=$SIM_PORT"
}

stop_machine_sim() {
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  SIM_PID=
  [ -n "$SIM_LINK" ] && [ -L "$SIM_LINK" ] && rm -f "$SIM_LINK"
  SIM_LINK=
  return 0
}

# The idle controls after a run: captions and enabled states.
check_idle() {  # check_idle <upgrade button enabled: 0|1>
  check "upgrade caption" "升级(F8)" "$(ctext $UPGRADE)"
  check "model-check caption" "型号检测" "$(ctext $MODEL_CHECK)"
  check "open-file button enabled" "1" "$(drv enabled main $OPEN_BUTTON)"
  check "baud-rate list enabled" "1" "$(drv enabled main $BAUD_LIST)"
  check "model-check button enabled" "1" "$(drv enabled main $MODEL_CHECK)"
  check "upgrade button enabled" "$1" "$(drv enabled main $UPGRADE)"
}

# Waits for the program to end after a close request; the exit code.
close_app() {
  drv close main
  check "exit code" "0" "$(wait_exit "$APP_EXIT" 30)"
}

# The image as the machine's flash holds it: padded with 0xFF to whole
# 128-byte blocks.
padded_copy() {  # padded_copy <image> <out>
  local size pad
  size=$(stat -c %s "$1")
  pad=$(( (128 - size % 128) % 128 ))
  { cat "$1"; head -c "$pad" /dev/zero | tr '\0' '\377'; } > "$2"
}
