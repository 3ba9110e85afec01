#!/usr/bin/env bash
# A close request during a run asks first. No leaves the run alone: it
# completes and the machine holds the package's image. Yes stops the run the
# way "停止" does and then ends the program with its exit sequence: exit code
# 0, the count stored, and the machine never told that the transfer ended.
# A close during a model check asks with the model check's own question.
source "$(dirname "$0")/upgrade_lib.sh"

QUESTION="正在升级，确定停止升级并退出吗？"
MODEL_CHECK_QUESTION="正在型号检测，确定停止并退出吗？"
percent_shown() { drv text main $PERCENT | grep -c '^[0-9]*%$'; }
# The question box: its text and icon, or nothing when none is up.
question_box() { drv box main "${1:-15000}"; }
no_box() { drv box main 1000 >/dev/null && echo "a box is up" || echo "none"; }

fresh_folder
make_image "$E2E_WORK/fw.bin" 8192
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
padded_copy "$E2E_WORK/fw.bin" "$E2E_WORK/fw-padded.bin"
# 64 blocks of about 0.1 s each: the transfer stays on screen for seconds.
start_machine_sim --baud 38400 --set flashWriteDelayUs=100000 --dump-image "$E2E_WORK/machine-sim.bin" \
  --log "$E2E_WORK/received.log"
bridge_ini '[Bridge]' "Port=$SIM_PORT"
start_app_and_wait
open_package "$E2E_WORK/fw.mub"

echo "-- close during the transfer, answered No"
drv click main $UPGRADE
wait_panel "transfer started" "更新中！请稍等..." 60
check "transfer under way" "1" "$(poll 1 20 percent_shown)"
drv close main
check "the question" "$QUESTION icon=1" "$(question_box | tr '\n' ' ' | sed 's/ $//')"
screenshot upgrade_close_question
drv close main  # a second close while the box is up
drv sysclose main
sleep 1
check "still running after the second close" "停止" "$(ctext $UPGRADE)"
drv press main 7
check "one box only" "none" "$(no_box)"
wait_panel "upgrade complete" "升级完成！" 120
check "counter" "1" "$(ctext $COUNTER)"
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1
wait_file "$E2E_WORK/machine-sim.bin"
check "flashed image equals the package image" "0" "$(cmp -s "$E2E_WORK/fw-padded.bin" "$E2E_WORK/machine-sim.bin"; echo $?)"
check "the end marker was sent once" "1" "$(end_markers)"
stop_machine_sim

echo "-- close during the transfer, answered Yes"
rm -f "$E2E_WORK/machine-sim.bin" "$E2E_WORK/received.log"
start_machine_sim --baud 38400 --set flashWriteDelayUs=100000 --dump-image "$E2E_WORK/machine-sim.bin" \
  --log "$E2E_WORK/received.log"
bridge_ini '[Bridge]' "Port=$SIM_PORT"
drv click main $UPGRADE
wait_panel "transfer started" "更新中！请稍等..." 60
check "transfer under way" "1" "$(poll 1 20 percent_shown)"
drv menu main 10004  # "退出(&X)"
check "the question" "$QUESTION icon=1" "$(question_box | tr '\n' ' ' | sed 's/ $//')"
drv press main 6
check "exit code" "0" "$(wait_exit "$APP_EXIT" 30)"
check "Count in cfg.ini" "Count=1" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
sleep 1  # whatever the program wrote last has reached machine-sim's log
check "no end marker sent" "0" "$(end_markers)"
check "machine-sim got data blocks" "1" "$(byte_list "$E2E_WORK/received.log" | grep -c '01 01 FE')"
check "no completed image" "no" "$([ -s "$E2E_WORK/machine-sim.bin" ] && echo yes || echo no)"
stop_machine_sim

echo "-- close during a model check that waits for a machine, answered Yes"
# A COM port with nothing behind it: the connection retries until stopped.
start_app_and_wait
bridge_ini '[Bridge]' 'Port=COM39'
drv click main $MODEL_CHECK
wait_panel "connecting" "USB设备" 30
drv close main
check "the model check's question" "$MODEL_CHECK_QUESTION icon=1" "$(question_box | tr '\n' ' ' | sed 's/ $//')"
drv press main 6
check "exit code" "0" "$(wait_exit "$APP_EXIT" 30)"
finish
