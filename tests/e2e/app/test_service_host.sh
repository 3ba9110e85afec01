#!/usr/bin/env bash
# "下载(&D)" opens the service page on the host that cfg.ini's [Help]
# ServiceHost names, unless VELTRIN_SERVICE_HOST is set; the default host
# otherwise. explorer.exe is a stand-in beside the program that records its
# command line (the program's own folder is searched first).
source "$(dirname "$0")/lib.sh"

crlf() { printf '%s\r\n' "$@"; }

# service_command <cfg.ini lines...>: the command line "下载(&D)" starts.
service_command() {
  fresh_folder
  cp "$E2E_RECORDER" "$E2E_WORK/explorer.exe"
  crlf "$@" > "$E2E_WORK/cfg.ini"
  start_app_and_wait
  drv menu main 10009
  for _ in $(seq 100); do [ -s "$E2E_WORK/command-line.txt" ] && break; sleep 0.1; done
  cat "$E2E_WORK/command-line.txt" 2>/dev/null
  drv close main
  wait_exit "$APP_EXIT" >/dev/null
}

settings=("[Port]" "BaudRate=38400" "[History]" "FilePath=" "[ImportHistory]" "Count=0")

echo "-- the host from cfg.ini"
check "command line" "explorer.exe http://support.example.org/service.aspx" \
  "$(service_command "${settings[@]}" "[Help]" "ServiceHost=support.example.org")"

echo "-- an address with its scheme, quoted as Windows allows"
check "command line" "explorer.exe https://s.example.org/service.aspx" \
  "$(service_command "${settings[@]}" "[Help]" "ServiceHost=\"https://s.example.org/\"")"

echo "-- the variable wins over cfg.ini"
check "command line" "explorer.exe http://env.example.org/service.aspx" \
  "$(VELTRIN_SERVICE_HOST=env.example.org service_command "${settings[@]}" "[Help]" "ServiceHost=support.example.org")"

echo "-- neither: the default host"
check "command line" "explorer.exe http://www.veltrincorp.example/service.aspx" "$(service_command "${settings[@]}")"
finish
