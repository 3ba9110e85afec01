#!/usr/bin/env bash
# "下载(&D)" opens the service page on the host that cfg.ini's [Help]
# ServiceHost names, unless VELTRIN_SERVICE_HOST is set; the default host
# otherwise, and for anything but a web address. The shell is started from
# the Windows folder by its full path: for the scenario the prefix's
# explorer.exe is a stand-in that records its command line (the original is
# put back at the end). Stand-ins planted beside the program, in the current
# folder and in the package's folder never run.
source "$(dirname "$0")/../upgrade/upgrade_lib.sh"

windows_folder=$WINEPREFIX/drive_c/windows
system_explorer=$windows_folder/explorer.exe
saved_explorer=$(mktemp "${TMPDIR:-/tmp}/veltrin-explorer.XXXXXX")
cp "$system_explorer" "$saved_explorer" || { echo "FAIL: cannot save the prefix's explorer.exe"; exit 1; }
restore_explorer() {
  cp "$saved_explorer" "$system_explorer" && rm -f "$saved_explorer"
  rm -f "$windows_folder/command-line.txt"
}
trap 'restore_explorer; upgrade_cleanup' EXIT
cp "$E2E_RECORDER" "$system_explorer"

crlf() { printf '%s\r\n' "$@"; }

# The command line the system's explorer.exe was started with, or "".
recorded_command() {
  for _ in $(seq 100); do [ -s "$windows_folder/command-line.txt" ] && break; sleep 0.1; done
  cat "$windows_folder/command-line.txt" 2>/dev/null
  rm -f "$windows_folder/command-line.txt"
}

# service_command <cfg.ini lines...>: the command line "下载(&D)" starts.
# A stand-in beside the program would record into the program's folder
# instead, were the program's folder searched.
service_command() {
  fresh_folder
  cp "$E2E_RECORDER" "$E2E_WORK/explorer.exe"
  crlf "$@" > "$E2E_WORK/cfg.ini"
  start_app_and_wait
  drv menu main 10009
  recorded_command
  drv close main
  wait_exit "$APP_EXIT" >/dev/null
}

settings=("[Port]" "BaudRate=38400" "[History]" "FilePath=" "[ImportHistory]" "Count=0")
shell_start='"C:\windows\explorer.exe"'

echo "-- the host from cfg.ini"
check "command line" "$shell_start http://support.example.org/service.aspx" \
  "$(service_command "${settings[@]}" "[Help]" "ServiceHost=support.example.org")"

echo "-- an address with its scheme, quoted as Windows allows"
check "command line" "$shell_start https://s.example.org/service.aspx" \
  "$(service_command "${settings[@]}" "[Help]" "ServiceHost=\"https://s.example.org/\"")"

echo "-- the variable wins over cfg.ini"
check "command line" "$shell_start http://env.example.org/service.aspx" \
  "$(VELTRIN_SERVICE_HOST=env.example.org service_command "${settings[@]}" "[Help]" "ServiceHost=support.example.org")"

echo "-- neither: the default host"
check "command line" "$shell_start http://www.veltrincorp.example/service.aspx" "$(service_command "${settings[@]}")"

echo "-- not a web address: the default host"
for host in 'file:///C:/windows/system32/calc.exe' '\\server\share\setup.exe' 'C:\windows\system32\calc.exe'; do
  check "command line for $host" "$shell_start http://www.veltrincorp.example/service.aspx" \
    "$(service_command "${settings[@]}" "[Help]" "ServiceHost=$host")"
done

echo "-- planted explorer.exe in the current folder and in the package's folder"
fresh_folder
current=$E2E_WORK/current
packages=$E2E_WORK/packages
mkdir -p "$current" "$packages"
for folder in "$current" "$packages"; do cp "$E2E_RECORDER" "$folder/explorer.exe"; done
crlf "${settings[@]}" > "$E2E_WORK/cfg.ini"
make_image "$E2E_WORK/image.bin" 1024
make_package "$E2E_WORK/sample.mub" "$E2E_WORK/image.bin" VT2000 H1.0 2.0
mv "$E2E_WORK/sample.mub" "$packages/"
# Started from a folder of its own, as a shortcut with another start-in folder would.
APP_EXIT=$(mktemp "${TMPDIR:-/tmp}/veltrin-e2e-exit.XXXXXX")
rm -f "$APP_EXIT"
(cd "$current" && wine "$E2E_WORK/VeltrinUpgrade.exe" </dev/null >/dev/null 2>&1; echo $? > "$APP_EXIT.tmp"; mv "$APP_EXIT.tmp" "$APP_EXIT") &
APP_PIDS+=("$!")
APP_EXITS+=("$APP_EXIT")
drv find main 30000 >/dev/null || { echo "FAIL: the main window did not appear"; exit 1; }
open_package "$packages/sample.mub"
drv menu main 10009
check "the system's explorer.exe started" "$shell_start http://www.veltrincorp.example/service.aspx" "$(recorded_command)"
for place in "current folder:$current" "package's folder:$packages"; do
  folder=${place#*:}
  check "explorer.exe in the ${place%%:*} never ran" "absent" \
    "$([ -e "$folder/command-line.txt" ] && echo "ran: $(cat "$folder/command-line.txt")" || echo absent)"
done
close_app
finish
