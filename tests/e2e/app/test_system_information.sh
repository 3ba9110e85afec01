#!/usr/bin/env bash
# The about box's "系统信息" starts the tool the registry names, by that full
# path, quoted; a registered path that is not a full path counts as not
# registered (it would be looked up in the current folder), so the error
# boxes come and a tool planted in the current folder never runs. The
# registry values are set in the prefix for the scenario and removed after.
source "$(dirname "$0")/lib.sh"

KEY='HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO'
set_path() { wine reg add "$KEY" /v PATH /t REG_SZ /d "$1" /f </dev/null >/dev/null 2>&1; }
trap 'wine reg delete "$KEY" /f </dev/null >/dev/null 2>&1; cleanup' EXIT

# Opens the about box and clicks "系统信息".
click_system_information() {
  drv menu main 10011
  drv find "关于" 20000 >/dev/null
  drv click 关于 1108
}

echo "-- a full path: that program, quoted"
fresh_folder
mkdir -p "$E2E_WORK/tools folder"
cp "$E2E_RECORDER" "$E2E_WORK/tools folder/MSINFO32.EXE"
tool="Z:${E2E_WORK//\//\\}\\tools folder\\MSINFO32.EXE"
set_path "$tool"
start_app_and_wait
click_system_information
for _ in $(seq 100); do [ -s "$E2E_WORK/tools folder/command-line.txt" ] && break; sleep 0.1; done
check "command line" "\"$tool\"" "$(cat "$E2E_WORK/tools folder/command-line.txt" 2>/dev/null)"
drv click 关于 1107
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"

echo "-- a bare name: not registered, nothing runs"
fresh_folder
mkdir -p "$E2E_WORK/current"
cp "$E2E_RECORDER" "$E2E_WORK/current/MSINFO32.EXE"
cp "$E2E_RECORDER" "$E2E_WORK/MSINFO32.EXE"
set_path "MSINFO32.EXE"
APP_EXIT=$(mktemp "${TMPDIR:-/tmp}/veltrin-e2e-exit.XXXXXX")
rm -f "$APP_EXIT"
(cd "$E2E_WORK/current" && wine "$E2E_WORK/VeltrinUpgrade.exe" </dev/null >/dev/null 2>&1; echo $? > "$APP_EXIT.tmp"; mv "$APP_EXIT.tmp" "$APP_EXIT") &
APP_PIDS+=("$!")
APP_EXITS+=("$APP_EXIT")
drv find main 30000 >/dev/null || { echo "FAIL: the main window did not appear"; exit 1; }
click_system_information
check "first box: file not found" "$(printf '错误 - 文件找不到...\nicon=1')" "$(drv box "错误" 20000)"
drv press "错误" 1
drv wait-text "错误" 65535 "错误 - 注册表项找不到..." 20000 >/dev/null
drv press "错误" 1
drv gone "错误" 10000 >/dev/null
sleep 1
for place in "current folder:$E2E_WORK/current" "program's folder:$E2E_WORK"; do
  check "MSINFO32.EXE in the ${place%%:*} never ran" "absent" \
    "$([ -e "${place#*:}/command-line.txt" ] && echo ran || echo absent)"
done
drv click 关于 1107
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
finish
