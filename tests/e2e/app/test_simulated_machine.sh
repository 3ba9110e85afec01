#!/usr/bin/env bash
# BridgeMini.dll set to its simulated machine (Port=sim in BridgeMini.ini or
# VELTRIN_BRIDGE_PORT=sim) makes every upgrade succeed without a machine: the
# window says so in the status bar's third part from the start and ahead of
# every connection's lines, never in the title. A real port, and a library
# without the query, show nothing.
source "$(dirname "$0")/../upgrade/upgrade_lib.sh"

MARKED_CONNECTION="$SIM_MARKER_LINE$CONNECTING_TEXT"

# The panel's text from the start up to the end of the connecting lines.
connection_head() { panel | head -n 3; }

echo "-- Port=sim: status part from the start, the marker ahead of each connection"
fresh_folder
bridge_ini '[Bridge]' 'Port=sim'
start_app_and_wait
check "status part before any connection" "$SIM_STATUS_TEXT" "$(drv status main $STATUS 2)"
check "title unchanged" "$TITLE" "$(drv text main 0)"
for run in 1 2; do
  drv click main $MODEL_CHECK
  wait_panel "identity read ($run)" "机器信息读取成功！"
  check "first panel line of connection $run" "$(printf '%s' "$MARKED_CONNECTION" | head -n 3)" "$(connection_head)"
  wait_value "型号检测" 30 ctext $MODEL_CHECK >/dev/null
done
check "status part after the runs" "$SIM_STATUS_TEXT" "$(drv status main $STATUS 2)"
screenshot simulated_machine_marker
close_app

echo "-- the environment's sim over a real port in BridgeMini.ini"
fresh_folder
bridge_ini '[Bridge]' 'Port=COM199'
VELTRIN_BRIDGE_PORT=sim start_app_and_wait
check "status part" "$SIM_STATUS_TEXT" "$(drv status main $STATUS 2)"
close_app

echo "-- a real port: nothing shown"
fresh_folder
bridge_ini '[Bridge]' 'Port=COM199'
start_app_and_wait
check "status part" "" "$(drv status main $STATUS 2)"
drv click main $MODEL_CHECK
wait_panel "no device" "未检测到USB设备"
check "no marker in the panel" "0" "$(panel | grep -c '模拟机器')"
drv click main $MODEL_CHECK
wait_value "型号检测" 30 ctext $MODEL_CHECK >/dev/null
close_app

echo "-- a library without the query is a real one"
fresh_folder "$E2E_BRIDGE_STAND_IN"
start_app_and_wait
check "status part" "" "$(drv status main $STATUS 2)"
check "no error box" "" "$(drv box main 500 2>/dev/null | head -1)"
close_app
finish
