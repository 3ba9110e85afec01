#!/usr/bin/env bash
# Packages that do not fit the machine (VT2000 / H1.0 / 1.0 on the library's
# simulated machine): the box or question, the panel text, the cancel byte
# 0x18 as the last byte the machine receives, no start request, no count.
source "$(dirname "$0")/upgrade_lib.sh"

# name | package id | hw | sw | box text | button pressed | panel text
cases=(
  "hardware differs|VT2000|H2.0|2.0|硬件版本不匹配！请选择正确的文件。|1|硬件版本不匹配！请选择正确的文件。"
  "model differs|VT3000|H1.0|2.0|型号不匹配！请选择正确的文件。|1|型号不匹配！请选择正确的文件。"
  "same version, No|VT2000|H1.0|1.0|软件版本相同,是否继续更新！“是”继续，“否”不更新。|7|软件版本相同！您取消了本次更新。"
  "older package, No|VT2000|H1.0|0.9|升级文件是旧版本，是否继续更新！“是”继续，“否”不更新|7|升级文件是旧版本！您取消了本次更新。"
)

fresh_folder
bridge_ini '[Bridge]' 'Port=sim' "SimDump=$(winpath "$E2E_WORK/machine.bin")"
make_image "$E2E_WORK/fw.bin" 256
start_app_and_wait
n=0
for row in "${cases[@]}"; do
  IFS='|' read -r name id hw sw box_text button panel_text <<<"$row"
  echo "-- $name"
  n=$((n + 1))
  make_package "$E2E_WORK/fw$n.mub" "$E2E_WORK/fw.bin" "$id" "$hw" "$sw"
  open_package "$E2E_WORK/fw$n.mub"
  rm -f "$E2E_WORK/machine.bin.log"
  drv click main $UPGRADE
  box=$(drv box "$TITLE" 60000)
  check "box text" "$box_text" "$(head -1 <<<"$box")"
  check "box icon" "icon=1" "$(tail -1 <<<"$box")"
  [ "$n" -eq 1 ] && screenshot upgrade_refused_hardware
  drv press "$TITLE" "$button"
  check "panel text" "$panel_text" "$(poll "$panel_text" 15 panel)"
  wait_value "升级(F8)" 15 ctext $UPGRADE >/dev/null
  check_idle 1
  check "counter unchanged" "0" "$(ctext $COUNTER)"
  if wait_file "$E2E_WORK/machine.bin.log"; then
    check "the cancel byte came last" "18" "$(last_byte "$E2E_WORK/machine.bin.log")"
    check "no start request" "0" "$(byte_list "$E2E_WORK/machine.bin.log" | tr ' ' '\n' | grep -c '^5E$')"
  else
    check "the machine's received log" "written" "missing"
  fi
done
check "nothing flashed" "no" "$([ -e "$E2E_WORK/machine.bin" ] && echo yes || echo no)"
close_app
finish
