#!/usr/bin/env bash
# No package can be opened while a connection or run goes on: the open-file
# button is disabled and the menu's "打开" (10002) opens no dialog, while the
# machine is not yet there, while the same-version question is up and during
# the transfer. The run stays stoppable and flashes the package it began with.
source "$(dirname "$0")/upgrade_lib.sh"

percent_shown() { drv text main $PERCENT | grep -c '^[0-9]*%$'; }
# The package fields as one line.
package_fields() { echo "$(ctext $FILE_PATH)|$(ctext $FILE_ID)|$(ctext $FILE_HW)|$(ctext $FILE_SW)"; }
# Sends menu 10002 and reports whether an open-file dialog came up (and
# cancels it if one did, so the scenario can go on).
menu_open_refused() {
  drv menu main 10002
  if drv find open 2000 >/dev/null; then
    drv close open >/dev/null 2>&1; drv gone open 5000 >/dev/null
    echo "a dialog came up"
  else
    echo "refused"
  fi
}
# The button too: a click on a disabled button does nothing either.
open_offered() { drv enabled main $OPEN_BUTTON; }

fresh_folder
make_image "$E2E_WORK/fw.bin" 8192
make_image "$E2E_WORK/other.bin" 4096
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
make_package "$E2E_WORK/same.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 1.0
make_package "$E2E_WORK/other.mub" "$E2E_WORK/other.bin" VT3000 H2.0 9.0
padded_copy "$E2E_WORK/fw.bin" "$E2E_WORK/fw-padded.bin"
start_app_and_wait

echo "-- while connecting to a machine that is not there"
bridge_ini '[Bridge]' 'Port=COM39'
open_package "$E2E_WORK/fw.mub"
before=$(package_fields)
drv click main $UPGRADE
wait_panel "connecting" "USB设备" 30
check "open-file button disabled" "0" "$(open_offered)"
check "menu 10002 refused" "refused" "$(menu_open_refused)"
check "package fields unchanged" "$before" "$(package_fields)"
check "stop still offered" "停止 1" "$(ctext $UPGRADE) $(drv enabled main $UPGRADE)"
drv click main $UPGRADE
check "stopped" "升级被停止！" "$(poll "升级被停止！" 15 panel)"
check_idle 1
check "menu 10002 works again when idle" "a dialog came up" "$(menu_open_refused)"

start_machine_sim --baud 38400 --set flashWriteDelayUs=100000 --dump-image "$E2E_WORK/machine-sim.bin" \
  --log "$E2E_WORK/received.log"
bridge_ini '[Bridge]' "Port=$SIM_PORT"

echo "-- while the same-version question is up"
open_package "$E2E_WORK/same.mub"
drv click main $UPGRADE
box=$(drv box main 60000 | head -1)
check "same-version question" "软件版本相同,是否继续更新！“是”继续，“否”不更新。" "$box"
check "open-file button disabled" "0" "$(open_offered)"
check "menu 10002 refused" "refused" "$(menu_open_refused)"
drv press main 7
wait_panel "cancelled" "您取消了本次更新" 30
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1

echo "-- during the transfer"
open_package "$E2E_WORK/fw.mub"
before=$(package_fields)
drv click main $UPGRADE
wait_panel "transfer started" "更新中！请稍等..." 60
check "transfer under way" "1" "$(poll 1 20 percent_shown)"
check "open-file button disabled" "0" "$(open_offered)"
check "menu 10002 refused" "refused" "$(menu_open_refused)"
check "package fields unchanged" "$before" "$(package_fields)"
wait_panel "upgrade complete" "升级完成！" 120
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1
wait_file "$E2E_WORK/machine-sim.bin"
check "flashed image equals the package image" "0" "$(cmp -s "$E2E_WORK/fw-padded.bin" "$E2E_WORK/machine-sim.bin"; echo $?)"
stop_machine_sim
close_app
finish
