#!/usr/bin/env bash
# cfg.ini across a start and an exit: the stored baud rate, a missing Count
# put back alone, an unknown rate, quoted values, a log-off, nothing written
# without a change, the clear button, a count that is not a number. Each case
# closes the window a different way.
source "$(dirname "$0")/lib.sh"

crlf() { printf '%s\r\n' "$@"; }

echo "-- a stored BaudRate of 5 selects 51200 and stores it (WM_CLOSE)"
fresh_folder
crlf "[Port]" "BaudRate=5" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=25" > "$E2E_WORK/cfg.ini"
start_app_and_wait
check "51200 selected" "4" "$(drv combo main 1024 | head -1)"
check "count shown" "25" "$(drv text main 1026)"
drv close main
check "exit code after WM_CLOSE" "0" "$(wait_exit "$APP_EXIT")"
check "51200 stored, the rest kept" \
  "$(crlf "[Port]" "BaudRate=51200" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=25")" \
  "$(cat "$E2E_WORK/cfg.ini")"

echo "-- without its Count line only Count is put back; BaudRate and FilePath stay"
fresh_folder
crlf "[Port]" "BaudRate=9600" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" > "$E2E_WORK/cfg.ini"
start_app_and_wait
check "9600 still selected" "1" "$(drv combo main 1024 | head -1)"
check "counter 0" "0" "$(drv text main 1026)"
check "only Count added" "$(crlf "[Port]" "BaudRate=9600" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=0")" \
  "$(cat "$E2E_WORK/cfg.ini")"
drv sysclose main
check "exit code after the system menu's close" "0" "$(wait_exit "$APP_EXIT")"

echo "-- a rate that no entry has selects 38400 and keeps the count and the path"
fresh_folder
crlf "[Port]" "BaudRate=300" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=57" > "$E2E_WORK/cfg.ini"
start_app_and_wait
check "38400 selected" "3" "$(drv combo main 1024 | head -1)"
check "count shown" "57" "$(drv text main 1026)"
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "38400 stored, count and path kept" \
  "$(crlf "[Port]" "BaudRate=38400" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=57")" \
  "$(cat "$E2E_WORK/cfg.ini")"
start_app_and_wait
check "the next start still shows 57" "57" "$(drv text main 1026)"
drv close main
wait_exit "$APP_EXIT" >/dev/null

echo "-- quoted values read as Windows reads them; nothing to store at exit"
fresh_folder
crlf "[Port]" "BaudRate='57600'" "[History]" "FilePath=\"D:\\pkg\\a.mub\"" "[ImportHistory]" "Count=\"12\"" > "$E2E_WORK/cfg.ini"
bytes_before=$(md5sum < "$E2E_WORK/cfg.ini")
start_app_and_wait
check "57600 selected" "5" "$(drv combo main 1024 | head -1)"
check "count without quotes" "12" "$(drv text main 1026)"
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "file unchanged" "$bytes_before" "$(md5sum < "$E2E_WORK/cfg.ini")"

echo "-- a log-off stores what the window shows; no close request comes"
fresh_folder
crlf "[Port]" "BaudRate=38400" "[History]" "FilePath=" "[ImportHistory]" "Count=25" > "$E2E_WORK/cfg.ini"
start_app_and_wait
drv click main 1028
drv wait-text main 1026 0 10000 >/dev/null
check "session may end" "1" "$(drv end-session main)"
wait_exit "$APP_EXIT" >/dev/null
check "Count stored as 0 at the end of the session" "Count=0" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
check "no half-written file left beside it" "" "$(ls "$E2E_WORK" | grep -v -e '^cfg.ini$' -e '^VeltrinUpgrade.exe$' -e '^BridgeMini.dll$')"

echo "-- a cfg.ini that another program holds at start-up is never overwritten"
fresh_folder
crlf "[Port]" "BaudRate=9600" "[History]" "FilePath=D:\\pkg\\a.mub" "[ImportHistory]" "Count=25" > "$E2E_WORK/cfg.ini"
bytes_before=$(md5sum < "$E2E_WORK/cfg.ini")
held=$(mktemp)
wine "$E2E_DRIVER" hold "Z:${E2E_WORK//\//\\}\\cfg.ini" 4000 </dev/null >"$held" 2>/dev/null &
holder=$!
for _ in $(seq 100); do grep -q held "$held" && break; sleep 0.1; done
start_app_and_wait
check "the held file could not be read: defaults shown" "0 7" "$(drv text main 1026) $(drv combo main 1024 | head -1)"
wait "$holder"
rm -f "$held"
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "file unchanged" "$bytes_before" "$(md5sum < "$E2E_WORK/cfg.ini")"

echo "-- closing without a change writes nothing"
fresh_folder
crlf "[Port]" "BaudRate=115200" "[History]" "FilePath=C:\\pkg\\b.mub" "[ImportHistory]" "Count=7" > "$E2E_WORK/cfg.ini"
touch -d '2020-01-02 03:04:05' "$E2E_WORK/cfg.ini"
before=$(stat -c '%y %s' "$E2E_WORK/cfg.ini")
bytes_before=$(md5sum < "$E2E_WORK/cfg.ini")
start_app_and_wait
check "115200 selected" "7" "$(drv combo main 1024 | head -1)"
drv menu main 10004
check "exit code after 退出(&X)" "0" "$(wait_exit "$APP_EXIT")"
check "same bytes" "$bytes_before" "$(md5sum < "$E2E_WORK/cfg.ini")"
check "same modification time" "$before" "$(stat -c '%y %s' "$E2E_WORK/cfg.ini")"

echo "-- the clear button sets 0 and the exit stores it"
fresh_folder
crlf "[Port]" "BaudRate=38400" "[History]" "FilePath=" "[ImportHistory]" "Count=25" > "$E2E_WORK/cfg.ini"
start_app_and_wait
drv click main 1028
drv wait-text main 1026 0 10000 >/dev/null
check "counter cleared" "0" "$(drv text main 1026)"
check "cfg.ini untouched by the click" "Count=25" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "Count stored as 0" "Count=0" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"

echo "-- a count that is not a number is shown and kept as it stands"
fresh_folder
crlf "[Port]" "BaudRate=38400" "[History]" "FilePath=" "[ImportHistory]" "Count=abc" > "$E2E_WORK/cfg.ini"
bytes_before=$(md5sum < "$E2E_WORK/cfg.ini")
start_app_and_wait
check "abc shown" "abc" "$(drv text main 1026)"
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "file unchanged" "$bytes_before" "$(md5sum < "$E2E_WORK/cfg.ini")"
finish
