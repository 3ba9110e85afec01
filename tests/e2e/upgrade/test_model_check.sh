#!/usr/bin/env bash
# The model check end to end: the library's simulated machine with GBK identity
# texts, the same through the COM back end to machine-sim, and stops while the
# connection waits (silent machine, no device).
source "$(dirname "$0")/upgrade_lib.sh"

# A successful check: identity shown, the panel's lines, 0x18 to the machine,
# idle controls (the upgrade button only with a package).
check_identified() {  # check_identified <upgrade button enabled>
  wait_value "型号检测" 30 ctext $MODEL_CHECK >/dev/null
  check "machine program number" "点钞机A8" "$(ctext $MACHINE_ID)"
  check "machine hardware version" "主板Ⅱ型" "$(ctext $MACHINE_HW)"
  check "machine software version" "版本3.1" "$(ctext $MACHINE_SW)"
  check "panel lines" "$(identified_lines)" "$(panel)"
  check_idle "$1"
}

machine_section=('[Machine]' 'programNumber=点钞机A8' 'hardwareVersion=主板Ⅱ型' 'softwareVersion=版本3.1')

echo "-- simulated back end, no package"
fresh_folder
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")" "${machine_section[@]}"
start_app_and_wait
drv click main $MODEL_CHECK
wait_panel "identity read" "机器信息读取成功！"
check_identified 0
wait_file "$E2E_WORK/machine.bin.log"
check "the machine heard the probe first" "7F" "$(byte_list "$E2E_WORK/machine.bin.log" | cut -d' ' -f1)"
check "identity requests, then the cancel byte last" "4D 50 46 18" "$(byte_list "$E2E_WORK/machine.bin.log" | grep -o '.\{11\}$')"
screenshot upgrade_model_check_sim

echo "-- simulated back end, with a package: the upgrade button comes back"
make_image "$E2E_WORK/fw.bin" 512
make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 2.0
open_package "$E2E_WORK/fw.mub"
drv click main $MODEL_CHECK
wait_panel "identity read again" "机器信息读取成功！"
check_identified 1
check "package fields untouched" "VT2000" "$(ctext $FILE_ID)"

echo "-- stop while the machine leaves the probe unanswered"
rm -f "$E2E_WORK/machine.bin.log"
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")" '[Machine]' 'handshakeFault=silent' 'handshakeFaultOn=probe'
drv click main $MODEL_CHECK
wait_panel "connecting text" "检测到USB设备，正在联机..."
sleep 0.5  # some unanswered probes
check "still connecting" "停止" "$(ctext $MODEL_CHECK)"
for id in $UPGRADE $OPEN_BUTTON $BAUD_LIST; do
  check "control $id disabled while it runs" "0" "$(drv enabled main $id)"
done
drv click main $MODEL_CHECK
check "stop text" "型号检测被停止！" "$(poll "型号检测被停止！" 15 panel)"
check_idle 1
check "identity fields emptied" "" "$(ctext $MACHINE_ID)"
wait_file "$E2E_WORK/machine.bin.log"
check "the cancel byte after the stop" "18" "$(last_byte "$E2E_WORK/machine.bin.log")"

echo "-- stop while no device is there"
bridge_ini '[Bridge]' 'Port=COM97'
drv click main $MODEL_CHECK
wait_panel "no-device text" "未检测到USB设备，请插上USB线或拔出USB线重新插入，然后打开机器电源。"
drv click main $MODEL_CHECK
check "stop text" "型号检测被停止！" "$(poll "型号检测被停止！" 15 panel)"
check_idle 1

echo "-- the README's BridgeMini.ini example, pasted as written"
readme_ini() { sed -n '/^```ini$/,/^```$/p' "$(dirname "$0")/../../../README.md" | sed '1d;$d'; }
mapfile -t example < <(readme_ini)
check "the README has its example" "[Bridge]" "${example[0]}"
bridge_ini "${example[@]}"
drv click main $MODEL_CHECK
wait_panel "Port=auto with its comment looks for the adapter" "未检测到USB设备，请插上USB线或拔出USB线重新插入，然后打开机器电源。"
drv click main $MODEL_CHECK
check "stop text" "型号检测被停止！" "$(poll "型号检测被停止！" 15 panel)"
mapfile -t example < <(readme_ini | sed 's/^Port=auto /Port=sim  /')
bridge_ini "${example[@]}"
drv click main $MODEL_CHECK
wait_panel "Port=sim with its comment runs the simulated machine" "机器信息读取成功！"
check "the example's machine" "VT2000" "$(ctext $MACHINE_ID)"
check "the example's hardware version" "H1.0" "$(ctext $MACHINE_HW)"
check_idle 1

echo "-- COM back end to machine-sim"
# The same identity in GBK, as \xHH escapes on machine-sim's command line.
gbk_escaped() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -d ' \n' | sed 's/../\\x&/g'; }
start_machine_sim --baud 38400 --log "$E2E_WORK/received.log" \
  --set "programNumber=$(gbk_escaped 点钞机A8)" --set "hardwareVersion=$(gbk_escaped 主板Ⅱ型)" \
  --set "softwareVersion=$(gbk_escaped 版本3.1)"
bridge_ini '[Bridge]' "Port=$SIM_PORT"
drv click main $MODEL_CHECK
wait_panel "identity read over the COM port" "机器信息读取成功！"
check_identified 1
check "machine-sim: probe, code, identity requests, cancel byte" "7F 51 4D 52 58 4D 50 46 18" \
  "$(byte_list "$E2E_WORK/received.log")"
screenshot upgrade_model_check_com
stop_machine_sim
close_app
finish
