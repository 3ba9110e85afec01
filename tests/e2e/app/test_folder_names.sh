#!/usr/bin/env bash
# The program in folders whose names GBK cannot hold (Danish, Korean, German)
# and in a Chinese one: the bridge library is found, cfg.ini is written, a
# package beside it loads and upgrades the library's simulated machine, the
# count reaches cfg.ini as soon as the run raises it (the process is then
# killed, not closed), and the stored path follows the rule: GBK when the path
# fits, else the last stored path stays. Long texts show their ends.
source "$(dirname "$0")/../upgrade/upgrade_lib.sh"
base=$E2E_WORK
rm -rf "$base"

# One folder: a fresh start, a package, an upgrade, a kill.
upgrade_in() {  # upgrade_in <folder name> <stored FilePath expected, UTF-8>
  E2E_WORK=$base/$1
  echo "-- in $1"
  fresh_folder
  bridge_ini "[Bridge]" "Port=sim"
  make_image "$E2E_WORK/image.bin" 2048
  make_package "$E2E_WORK/sample.mub" "$E2E_WORK/image.bin" VT2000 H1.0 2.0
  start_app_and_wait
  check "no error box" "" "$(drv box main 500 2>/dev/null | head -1)"
  check "cfg.ini written" "Count=0" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
  open_package "$E2E_WORK/sample.mub"
  check "path shown whole" "$(winpath "$E2E_WORK/sample.mub")" "$(ctext $FILE_PATH)"
  drv click main $UPGRADE
  wait_panel "upgrade complete" "升级完成！" 120
  check "counter" "1" "$(ctext $COUNTER)"
  check "count stored before any exit" "Count=1" \
    "$(poll "Count=1" 10 sh -c "grep -a '^Count=' '$E2E_WORK/cfg.ini' | tr -d '\r'")"
  wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
  drv close main
  check "exit code" "0" "$(wait_exit "$APP_EXIT" 30)"
  check "stored FilePath" "FilePath=$2" "$(grep -a '^FilePath=' "$E2E_WORK/cfg.ini" | tr -d '\r' | iconv -f GBK -t UTF-8)"
}

upgrade_in "users_Søren" ""
upgrade_in "한국어" ""
upgrade_in "Größe" ""
upgrade_in "升级包" "$(winpath "$base/升级包/sample.mub")"

echo "-- a stored path is kept when a path outside GBK is loaded"
E2E_WORK=$base/users_Søren
printf '[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=4\r\n' > "$E2E_WORK/cfg.ini"
start_app_and_wait
open_package "$E2E_WORK/sample.mub"
drv kill main >/dev/null
wait_exit "$APP_EXIT" >/dev/null
drv find main 1 >/dev/null 2>&1 && sleep 1
start_app_and_wait
drv close main
check "exit code" "0" "$(wait_exit "$APP_EXIT" 30)"
check "the last path that fits stays" "FilePath=D:\\pkg\\a.mub" "$(grep -a '^FilePath=' "$E2E_WORK/cfg.ini" | tr -d '\r')"

echo "-- long texts show their ends: caret at the end of each field"
E2E_WORK=$base/long
fresh_folder
long_dir=$E2E_WORK/a-folder-with-a-rather-long-name-so-that-the-path-field-cannot-show-it-all
mkdir -p "$long_dir"
make_image "$E2E_WORK/image.bin" 256
long_id=VT2000-$(printf 'X%.0s' $(seq 60))-END
make_package "$E2E_WORK/long.mub" "$E2E_WORK/image.bin" "$long_id" "H1.0-$(printf 'H%.0s' $(seq 40))" \
  "2.0-$(printf 'S%.0s' $(seq 40))"
mv "$E2E_WORK/long.mub" "$long_dir/"
start_app_and_wait
open_package "$long_dir/long.mub"
for id in $FILE_PATH $FILE_ID $FILE_HW $FILE_SW; do
  read -r start end first length <<<"$(drv caret main $id)"
  check "field $id: caret at the end" "$length $length" "$start $end"
  check "field $id: start scrolled out of view" "1" "$([ "${first:-0}" -gt 0 ] && echo 1 || echo 0)"
done
screenshot app_long_texts_at_end
drv close main
wait_exit "$APP_EXIT" >/dev/null
finish
