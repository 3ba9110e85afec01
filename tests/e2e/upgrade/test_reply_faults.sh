#!/usr/bin/env bash
# The machine's answer to a data block comes late or never, through the COM
# back end to machine-sim. A late answer (1.5 s on one block) still ends in
# the package's image; a lost one ends in the time-out failure and never in
# "升级完成！": no count, no end marker.
source "$(dirname "$0")/upgrade_lib.sh"

skip_without_sim_setting blockFault=lostReply "cannot hold back or lose a block's answer"

fresh_folder
make_image "$E2E_WORK/fw.bin" 2048
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
padded_copy "$E2E_WORK/fw.bin" "$E2E_WORK/fw-padded.bin"
start_app_and_wait
open_package "$E2E_WORK/fw.mub"

echo "-- block 5 answered after 1.5 s"
sim_with --set blockFault=lateReply --set blockFaultAt=5 --set lateReplyMs=1500
drv click main $UPGRADE
wait_panel "upgrade complete" "升级完成！" 120
check "no failure on the way" "0" "$(panel | grep -c '失败')"
check "counter" "1" "$(ctext $COUNTER)"
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1
wait_file "$E2E_WORK/machine-sim.bin"
check "flashed image equals the package image" "0" "$(cmp -s "$E2E_WORK/fw-padded.bin" "$E2E_WORK/machine-sim.bin"; echo $?)"
stop_machine_sim

echo "-- block 3 never answered"
sim_with --set blockFault=lostReply --set blockFaultAt=3
drv click main $UPGRADE
box=$(drv box main 120000 | tr '\n' ' ' | sed 's/ $//')
check "failure box" "1" "$(grep -c '通讯超时' <<<"$box")"
check "error icon" "1" "$(grep -c 'icon=1' <<<"$box")"
check "failure in the panel" "1" "$(panel | grep -c '升级失败！！！通讯超时。')"
check "never complete" "0" "$(panel | grep -c '升级完成')"
drv press main 1
wait_value "升级(F8)" 30 ctext $UPGRADE >/dev/null
check_idle 1
check "counter unchanged" "1" "$(ctext $COUNTER)"
sleep 1
check "no end marker sent" "0" "$(end_markers)"
check "no completed image" "no" "$([ -s "$E2E_WORK/machine-sim.bin" ] && echo yes || echo no)"
stop_machine_sim
close_app
check "Count in cfg.ini" "Count=1" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
finish
