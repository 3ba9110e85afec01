#!/usr/bin/env bash
# F8 from the X server (xdotool): ignored without a package; with one it
# brings the window forward from behind another program's window and starts
# an upgrade; pressed again during the transfer it stops it.
source "$(dirname "$0")/upgrade_lib.sh"
command -v xdotool >/dev/null || { echo "SKIPPED: no xdotool"; exit 77; }

OTHER_PID=
other_cleanup() {
  [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null
  upgrade_cleanup
}
trap other_cleanup EXIT

# Another program's window in front of ours (Wine's own notepad).
start_other_window() {
  (cd "$E2E_WORK" && exec wine notepad </dev/null >/dev/null 2>&1) &
  OTHER_PID=$!
  check "another window in front" "0" "$(poll 0 30 drv foreground main)"
}
stop_other_window() {
  kill "$OTHER_PID" 2>/dev/null
  wait "$OTHER_PID" 2>/dev/null
  OTHER_PID=
}

# The key goes to whichever Wine window has the X focus; Wine's desktop
# window holds them all.
press_f8() {
  local wid
  wid=$(xdotool search --class explorer.exe 2>/dev/null | head -1)
  [ -n "$wid" ] && xdotool windowfocus "$wid" 2>/dev/null
  xdotool key F8
}
# The panel without the time-out line that the interrupted run may still append.
stop_text() { panel | sed 's/通讯超时！重发数据！$//'; }
percent_shown() { drv text main $PERCENT | grep -c '^[0-9]*%$'; }

fresh_folder
# A slow flash: 64 blocks of about 0.14 s each.
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")" '[Machine]' 'flashWriteDelayUs=100000'
make_image "$E2E_WORK/fw.bin" 8192
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
start_app_and_wait

echo "-- F8 without a package"
start_other_window
before=$(panel)
press_f8
sleep 1.5  # nothing is to happen: give it the time it would take
check "panel unchanged" "$before" "$(panel)"
check "caption unchanged" "升级(F8)" "$(ctext $UPGRADE)"
check "window not brought forward" "0" "$(drv foreground main)"
stop_other_window

echo "-- F8 with a package, behind another window"
open_package "$E2E_WORK/fw.mub"
start_other_window
press_f8
check "window brought forward" "1" "$(poll 1 15 drv foreground main)"
wait_panel "upgrade started" "更新中！请稍等..." 60
check "transfer under way" "1" "$(poll 1 20 percent_shown)"
screenshot upgrade_f8_transfer
check "upgrade button disabled during the transfer" "0" "$(drv enabled main $UPGRADE)"

echo "-- F8 during the transfer"
press_f8
check "stop text" "升级被停止！" "$(poll "升级被停止！" 15 stop_text)"
check "caption back" "升级(F8)" "$(poll "升级(F8)" 15 ctext $UPGRADE)"
sleep 2  # the interrupted run ends within its one-second reply wait
check "still the stop text" "升级被停止！" "$(stop_text)"
check "no completion" "0" "$(panel | grep -c '升级完成')"
check "progress hidden" "0" "$(drv visible main $PROGRESS)"
check "counter unchanged" "0" "$(ctext $COUNTER)"
check_idle 1
check "no end marker, nothing flashed" "no" "$([ -e "$E2E_WORK/machine.bin" ] && echo yes || echo no)"
stop_other_window
close_app
finish
