#!/usr/bin/env bash
# A full upgrade end to end: the package opened through the open-file dialog,
# then the upgrade on the library's simulated machine (an image of whole
# 128-byte blocks) and through the COM back end to machine-sim (an image with
# a partial last block, filled with 0xFF). The flashed image, the panel's
# lines, progress, clock, counter and the stored count.
source "$(dirname "$0")/upgrade_lib.sh"

# The panel after a successful upgrade, with the elapsed seconds as "S".
done_pattern() {
  printf '%s' "$(identified_lines)"$'\n开始更新...\n更新中！请稍等...\n升级完成！\n耗时:S秒'
}

percent_shown() { drv text main $PERCENT | grep -c '^[0-9]*%$'; }
clock_shown() { drv status main $STATUS 1 | tr -d ' ' | grep -c .; }

# Runs one upgrade from the button and checks what the window shows on the way
# and at the end; the counter must read `count` afterwards.
upgrade_and_check() {  # upgrade_and_check <count afterwards>
  check "status clock before" "1" "$(clock_shown)"
  drv click main $UPGRADE
  wait_panel "transfer started" "更新中！请稍等..." 60
  check "percent label shows a figure" "1" "$(poll 1 20 percent_shown)"
  check "progress bar shown" "1" "$(drv visible main $PROGRESS)"
  check "upgrade button disabled during the transfer" "0" "$(drv enabled main $UPGRADE)"
  check "status clock blanked" "" "$(drv status main $STATUS 1)"
  wait_panel "upgrade complete" "升级完成！" 120
  local text seconds
  text=$(panel)
  seconds=$(sed -n 's/^耗时:\(.*\)秒$/\1/p' <<<"$text")
  check "panel lines" "$(done_pattern)" "${text/耗时:$seconds秒/耗时:S秒}"
  check "elapsed seconds, trimmed decimal" "1" "$(grep -cE '^([1-9][0-9]*|0)(\.[0-9]*[1-9])?$' <<<"$seconds")"
  check "progress hidden afterwards" "0" "$(poll 0 20 drv visible main $PROGRESS)"
  check "percent label hidden" "0" "$(drv visible main $PERCENT)"
  check "clock restarted" "1" "$(poll 1 10 clock_shown)"
  check "counter" "$1" "$(ctext $COUNTER)"
  wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
  check_idle 1
}

echo "-- simulated back end: 64 whole blocks"
fresh_folder
# A slow flash keeps the transfer on screen for a few seconds (64 blocks of about 85 ms).
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")" '[Machine]' 'flashWriteDelayUs=50000'
make_image "$E2E_WORK/whole.bin" 8192
make_package "$E2E_WORK/whole.mub" "$E2E_WORK/whole.bin" VT2000 H1.0 2.0
start_app_and_wait
check "counter at first start" "0" "$(ctext $COUNTER)"
check "upgrade button disabled without a package" "0" "$(drv enabled main $UPGRADE)"
open_package "$E2E_WORK/whole.mub"
check "file path field" "$(winpath "$E2E_WORK/whole.mub")" "$(ctext $FILE_PATH)"
check "package program number" "VT2000" "$(ctext $FILE_ID)"
check "package software version" "2.0" "$(ctext $FILE_SW)"
check "upgrade button enabled with a package" "1" "$(drv enabled main $UPGRADE)"
upgrade_and_check 1
screenshot upgrade_done_sim
check "machine identity shown" "VT2000 H1.0 1.0" "$(ctext $MACHINE_ID) $(ctext $MACHINE_HW) $(ctext $MACHINE_SW)"
wait_file "$E2E_WORK/machine.bin"
check "flashed image equals the package image" "0" "$(cmp -s "$E2E_WORK/whole.bin" "$E2E_WORK/machine.bin"; echo $?)"

echo "-- COM back end to machine-sim: a partial last block"
start_machine_sim --baud 38400 --set flashWriteDelayUs=500000 --dump-image "$E2E_WORK/machine-sim.bin" --log "$E2E_WORK/received.log"
bridge_ini '[Bridge]' "Port=$SIM_PORT"
make_image "$E2E_WORK/partial.bin" 1000
make_package "$E2E_WORK/partial.mub" "$E2E_WORK/partial.bin" VT2000 H1.0 2.1
open_package "$E2E_WORK/partial.mub"
upgrade_and_check 2
wait_file "$E2E_WORK/machine-sim.bin"
padded_copy "$E2E_WORK/partial.bin" "$E2E_WORK/partial-padded.bin"
check "flashed image: the package image filled with 0xFF to 8 blocks" "1024 0" \
  "$(stat -c %s "$E2E_WORK/machine-sim.bin") $(cmp -s "$E2E_WORK/partial-padded.bin" "$E2E_WORK/machine-sim.bin"; echo $?)"
check "machine-sim: start request after the identity" "1" "$(byte_list "$E2E_WORK/received.log" | grep -c '4D 50 46 5E')"
check "machine-sim: the end marker last" "04 00 00 00" "$(byte_list "$E2E_WORK/received.log" | grep -o '.\{11\}$')"
stop_machine_sim

echo "-- the count is stored at exit"
close_app
check "Count in cfg.ini" "Count=2" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
finish
