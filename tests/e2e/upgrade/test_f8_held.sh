#!/usr/bin/env bash
# F8 held down acts once: the keyboard's auto-repeat (which Wine delivers as
# hotkey messages even to a registration that asks for none) neither stops
# the upgrade it started nor starts another. Released and pressed again, F8
# stops the run.
source "$(dirname "$0")/upgrade_lib.sh"
command -v xdotool >/dev/null || { echo "SKIPPED: no xdotool"; exit 77; }

focus_wine() {
  local wid
  wid=$(xdotool search --class explorer.exe 2>/dev/null | head -1)
  [ -n "$wid" ] && xdotool windowfocus "$wid" 2>/dev/null
}
stop_text() { panel | sed 's/通讯超时！重发数据！$//'; }

fresh_folder
# A slow flash: 64 blocks of about 0.14 s each, longer than the key is held.
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")" '[Machine]' 'flashWriteDelayUs=100000'
make_image "$E2E_WORK/fw.bin" 8192
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
start_app_and_wait
open_package "$E2E_WORK/fw.mub"

echo "-- F8 held for three seconds"
focus_wine
xdotool keydown F8
# Sampled while the key repeats: any stop in between shows here.
stopped_while_held=0
for _ in $(seq 10); do
  sleep 0.3
  [ "$(panel | grep -c '升级被停止')" -gt 0 ] && stopped_while_held=1
done
xdotool keyup F8
check "the run was never stopped while F8 was held" "0" "$stopped_while_held"
check "the run goes on after the release" "停止" "$(ctext $UPGRADE)"
wait_panel "transfer under way" "更新中！请稍等..." 60

echo "-- F8 pressed again stops it"
sleep 0.3
focus_wine
xdotool key F8
check "stop text" "升级被停止！" "$(poll "升级被停止！" 15 stop_text)"
check "caption back" "升级(F8)" "$(poll "升级(F8)" 15 ctext $UPGRADE)"
check "counter unchanged" "0" "$(ctext $COUNTER)"
close_app
finish
