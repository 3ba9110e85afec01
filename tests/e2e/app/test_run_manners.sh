#!/usr/bin/env bash
# How a run meets Windows and the user: a log-off or shutdown during a run
# is refused with a reason while the run goes on to its end, and the
# settings are stored (also when the end is forced); a stop while the run's
# own same-version question is open answers it No, so that Yes to the close
# question ends the program at once. The library's simulated machine, slowed
# by its flash delay, keeps the run on screen for seconds.
source "$(dirname "$0")/../upgrade/upgrade_lib.sh"

SAME_VERSION_QUESTION="软件版本相同,是否继续更新！“是”继续，“否”不更新。"
SAME_VERSION_CANCELLED="软件版本相同！您取消了本次更新。"
CLOSE_QUESTION="正在升级，确定停止升级并退出吗？"
stored_path() { grep -a '^FilePath=' "$E2E_WORK/cfg.ini" | tr -d '\r' | iconv -f GBK -t UTF-8; }

# A fresh folder with the simulated machine at software version `1`, and a
# package of 8 KiB (64 blocks of about 0.1 s each) at version `2`.
prepare() {  # prepare <machine version> <package version>
  fresh_folder
  bridge_ini '[Bridge]' 'Port=sim' '[Machine]' "softwareVersion=$1" 'flashWriteDelayUs=100000'
  make_image "$E2E_WORK/fw.bin" 8192
  make_package "$E2E_WORK/fw.mub" "$E2E_WORK/fw.bin" VT2000 H1.0 "$2"
  start_app_and_wait
  open_package "$E2E_WORK/fw.mub"
}

echo "-- a log-off asked during a run is refused; the run completes"
prepare 1.0 2.0
check "nothing stored yet" "FilePath=" "$(stored_path)"
drv click main $UPGRADE
wait_panel "transfer started" "更新中！请稍等..." 60
check "session end refused" "0" "$(drv query-end-session main)"
check "settings stored when asked" "FilePath=$(winpath "$E2E_WORK/fw.mub")" "$(stored_path)"
check "the run goes on" "停止" "$(ctext $UPGRADE)"
wait_panel "upgrade complete" "升级完成！" 120
check "counter" "1" "$(ctext $COUNTER)"
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check "session end allowed after the run" "1" "$(drv query-end-session main)"
close_app

echo "-- a forced end during a run still stores the settings"
prepare 1.0 2.0
drv click main $UPGRADE
wait_panel "transfer started" "更新中！请稍等..." 60
check "the query is refused, then the end is forced" "0" "$(drv end-session main)"
check "program ended" "0" "$(wait_exit "$APP_EXIT" 30)"
check "settings stored" "FilePath=$(winpath "$E2E_WORK/fw.mub")" "$(stored_path)"

echo "-- a stop while the same-version question is open answers it No"
prepare 2.0 2.0
drv click main $UPGRADE
drv wait-contains main $PANEL "机器信息读取成功！" 30000 >/dev/null
check "the question" "$SAME_VERSION_QUESTION" "$(drv box main 15000 | head -1)"
drv click main $UPGRADE
wait_panel "the run ends as after No" "$SAME_VERSION_CANCELLED" 10
check "question closed" "none" "$(drv box main 1000 >/dev/null && echo "a box is up" || echo none)"
wait_value "升级(F8)" 10 ctext $UPGRADE >/dev/null
check_idle 1
check "counter unchanged" "0" "$(ctext $COUNTER)"
close_app

echo "-- Yes to the close question while the same-version question is open exits at once"
prepare 2.0 2.0
drv click main $UPGRADE
drv wait-contains main $PANEL "机器信息读取成功！" 30000 >/dev/null
check "the question" "$SAME_VERSION_QUESTION" "$(drv box main 15000 | head -1)"
drv close main
drv press-text main "$CLOSE_QUESTION" 6 15000
check "exit code, at once" "0" "$(wait_exit "$APP_EXIT" 10)"
check "count stored" "Count=0" "$(grep -a '^Count=' "$E2E_WORK/cfg.ini" | tr -d '\r')"
finish
