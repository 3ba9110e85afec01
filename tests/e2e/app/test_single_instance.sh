#!/usr/bin/env bash
# A second copy restores and activates a minimised first copy, shows no
# window of its own and exits with code 0.
source "$(dirname "$0")/lib.sh"
fresh_folder
start_app_and_wait
first=$APP_EXIT
drv minimize main
sleep 0.5
check "first copy minimised" "1" "$(drv iconic main)"

start_app
second=$APP_EXIT
check "second copy exit code" "0" "$(wait_exit "$second")"
check "first copy restored" "0" "$(drv iconic main)"
check "first copy in front" "1" "$(drv foreground main)"
check "first copy still running" "124" "$(wait_exit "$first" 1)"

drv close main
check "first copy exit code" "0" "$(wait_exit "$first")"
finish
