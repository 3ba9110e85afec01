#!/usr/bin/env bash
# First start in an empty folder: the window as it comes up, the defaults
# written to cfg.ini, and the exit through the menu.
source "$(dirname "$0")/lib.sh"
fresh_folder
start_app_and_wait

check "title" "$TITLE" "$(drv text main 0)"
check "status part 0" "VeltrinCorp" "$(drv status main 1019 0)"
clock=$(drv status main 1019 1)
clock_gbk_bytes=$(printf '%s' "$clock" | iconv -f utf-8 -t gbk | wc -c)
check "clock right-aligned in 25 bytes" "25" "$clock_gbk_bytes"
check "clock shows today to the minute" "1" \
  "$(printf '%s' "$clock" | grep -cE "^ {3,7}$(date +%Y)年$(date +%-m)月$(date +%-d)日[0-9]{1,2}时[0-9]{1,2}分$")"
check "upgrade button disabled" "0" "$(drv enabled main 1029)"
check "model-check button enabled" "1" "$(drv enabled main 1027)"
check "progress bar hidden" "0" "$(drv visible main 1020)"
check "percent label hidden" "0" "$(drv visible main 1021)"
check "baud list: 38400 selected, eight entries" \
  "3 4800 9600 19200 38400 51200 57600 102400 115200" "$(drv combo main 1024 | tr '\n' ' ' | sed 's/ $//')"
check "counter" "0" "$(drv text main 1026)"
check "upgrade caption" "升级(F8)" "$(drv text main 1029)"
check "cfg.ini holds the three defaults" \
  "$(printf '[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=0\r\n')" \
  "$(cat "$E2E_WORK/cfg.ini")"
screenshot main-window

drv menu main 10004
check "exit code after 退出(&X)" "0" "$(wait_exit "$APP_EXIT")"
finish
