#!/usr/bin/env bash
# cfg.ini and BridgeMini.ini come from outside the program. A cfg.ini over
# 1 MiB (here 32 MiB of line breaks) is neither read nor rewritten: the
# window comes up at once with the defaults, and the file stays as it was. A
# cfg.ini saved with a UTF-8 byte order mark keeps its settings, its mark and
# its one [Port]. A BridgeMini.ini over 1 MiB is ignored like a missing one.
source "$(dirname "$0")/lib.sh"
crlf() { printf '%s\r\n' "$@"; }

echo "-- 32 MiB of line breaks"
fresh_folder
{ crlf "[Port]" "BaudRate=9600" "[ImportHistory]" "Count=25"; head -c $((32 << 20)) /dev/zero | tr '\0' '\n'; } \
  > "$E2E_WORK/cfg.ini"
bytes_before=$(md5sum < "$E2E_WORK/cfg.ini")
started=$SECONDS
start_app_and_wait
check "window within 5 s" "1" "$([ $((SECONDS - started)) -le 5 ] && echo 1 || echo "$((SECONDS - started)) s")"
check "defaults shown: count, 115200" "0 7" "$(drv text main 1026) $(drv combo main 1024 | head -1)"
drv click main 1028  # 清零: a change the exit would store
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "file unchanged" "$bytes_before" "$(md5sum < "$E2E_WORK/cfg.ini")"

echo "-- a byte order mark"
fresh_folder
{ printf '\xEF\xBB\xBF'; crlf "[Port]" "BaudRate=51200" "[History]" "FilePath=" "[ImportHistory]" "Count=4"; } \
  > "$E2E_WORK/cfg.ini"
start_app_and_wait
check "51200 selected" "4" "$(drv combo main 1024 | head -1)"
check "count" "4" "$(drv text main 1026)"
drv click main 1028
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
check "mark kept, settings stored in place" \
  "$(printf '\xEF\xBB\xBF'; crlf "[Port]" "BaudRate=51200" "[History]" "FilePath=" "[ImportHistory]" "Count=0")" \
  "$(cat "$E2E_WORK/cfg.ini")"

echo "-- BridgeMini.ini over 1 MiB: as without a file"
fresh_folder
{ crlf "[Bridge]" "Port=sim"; head -c $((2 << 20)) /dev/zero | tr '\0' '\n'; } > "$E2E_WORK/BridgeMini.ini"
start_app_and_wait
check "not the simulated machine" "" "$(drv status main 1019 2)"
drv click main 1027
drv wait-contains main 1016 "未检测到USB设备" 20000 >/dev/null
check "no adapter found (Port=auto)" "0" "$?"
drv click main 1027
drv wait-text main 1027 "型号检测" 20000 >/dev/null
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT")"
finish
