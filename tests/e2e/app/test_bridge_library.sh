#!/usr/bin/env bash
# BridgeMini.dll must stand beside the program with all six functions; else an
# error box captioned with the title, and exit code 0 once it is dismissed.
source "$(dirname "$0")/lib.sh"

echo "-- no library"
fresh_folder ""
start_app
box=$(drv box "$TITLE" 30000)
check "missing-library text" "无法启动此程序，因为该计算机中丢失BridgeMini.dll文件！请重新安装该程序。" "$(head -1 <<<"$box")"
check "error icon" "icon=1" "$(tail -1 <<<"$box")"
check "program still waiting for the box" "124" "$(wait_exit "$APP_EXIT" 1)"
drv press "$TITLE" 1
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "cfg.ini written before the check" "Count=0" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"

echo "-- a library without MA101_ReadData"
fresh_folder "$E2E_BRIDGE_WITHOUT_READ"
start_app
box=$(drv box "$TITLE" 30000)
check "names the missing function" "1" "$(head -1 <<<"$box" | grep -c 'MA101_ReadData')"
check "error icon" "icon=1" "$(tail -1 <<<"$box")"
drv press "$TITLE" 1
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
finish
