#!/usr/bin/env bash
# The program behind a USB adapter, through the COM back end to machine-sim:
# a 16 ms latency timer hands the machine's answers over in batches. Without
# line faults the upgrade ends in the package's image. With block 3's ACK
# handed over twice (the copy 5 ms later) and block 10 refused once, the run
# ends in the package's image or fails cleanly (no count, no end marker),
# never in "升级完成！" over a wrong image.
source "$(dirname "$0")/upgrade_lib.sh"

skip_without_sim_setting LatencyTimerMs=16 "has no USB adapter"
same_image() { cmp -s "$E2E_WORK/fw-padded.bin" "$E2E_WORK/machine-sim.bin" && echo yes || echo no; }

fresh_folder
make_image "$E2E_WORK/fw.bin" 5120
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
padded_copy "$E2E_WORK/fw.bin" "$E2E_WORK/fw-padded.bin"
start_app_and_wait
open_package "$E2E_WORK/fw.mub"

echo "-- a 16 ms latency timer, no line faults"
sim_with --set LatencyTimerMs=16
drv click main $UPGRADE
wait_panel "upgrade complete" "升级完成！" 120
check "no failure on the way" "0" "$(panel | grep -c '失败')"
check "counter" "1" "$(ctext $COUNTER)"
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1
wait_file "$E2E_WORK/machine-sim.bin"
check "flashed image equals the package image" "yes" "$(same_image)"
stop_machine_sim

echo "-- block 3's ACK twice, 5 ms apart; block 10 refused once"
sim_with --set LatencyTimerMs=16 --set DoubledReplyAtBlock=3 --set DoubledReplyMs=5 --set blockFault=nak --set blockFaultAt=10 \
  --set flashWriteDelayUs=12000
drv click main $UPGRADE
outcome=none
for _ in $(seq 400); do
  if [ "$(panel | grep -c '升级完成')" -ne 0 ]; then outcome=completed; break; fi
  if box=$(drv box main 300 2>/dev/null); then outcome=failed; break; fi
done
echo "outcome: $outcome"
check "the run ended" "yes" "$([ "$outcome" != none ] && echo yes || echo no)"
if [ "$outcome" == completed ]; then
  check "counter" "2" "$(poll 2 10 ctext $COUNTER)"
  wait_file "$E2E_WORK/machine-sim.bin"
  check "a completion leaves exactly the package image" "yes" "$(same_image)"
elif [ "$outcome" == failed ]; then
  check "failure box" "1" "$(grep -c '通讯超时' <<<"$box")"
  check "failed cleanly" "1" "$(panel | grep -c '升级失败！！！通讯超时。')"
  drv press main 1
  wait_value "升级(F8)" 30 ctext $UPGRADE >/dev/null
  check "counter unchanged" "1" "$(ctext $COUNTER)"
  sleep 1
  check "no end marker sent" "0" "$(end_markers)"
  check "no completed image" "no" "$([ -s "$E2E_WORK/machine-sim.bin" ] && echo yes || echo no)"
fi
wait_value "升级(F8)" 30 ctext $UPGRADE >/dev/null
check_idle 1
stop_machine_sim
close_app
finish
