#!/usr/bin/env bash
# The help box, the about box, and 语言(&L) which does nothing.
source "$(dirname "$0")/lib.sh"
fresh_folder
start_app_and_wait

echo "-- 操作说明: the help box"
drv menu main 10008
box=$(drv box "Caskbay帮助" 20000)
expected=$(printf '第一步：选择波特率。\n\n第二步：打开升级文件。\n\n第三步：点击升级按钮。\n\n第四步：用USB连接线将机器和电脑连接，打开机器电源，升级将自动完成。\nicon=0')
check "help text, no icon" "$expected" "$box"
check "main window usable while the box is up" "1" "$(drv enabled main 0)"
screenshot help-box
drv press "Caskbay帮助" 1
drv gone "Caskbay帮助" 10000
check "help box closed" "0" "$?"

echo "-- 关于: the about box"
drv menu main 10011
drv find "关于" 20000
check "about box shown" "0" "$?"
check "title in place of the placeholder" "$TITLE" "$(drv text 关于 1102)"
check "version line" "版本：1.0.1" "$(drv text 关于 1103)"
check "main window disabled while it is up" "0" "$(drv enabled main 0)"
screenshot about-box

# The build's prefix registers no system information tool: both look-ups
# fail, so the two error boxes come in order and nothing starts.
drv click 关于 1108
box=$(drv box "错误" 20000)
check "first box: file not found" "$(printf '错误 - 文件找不到...\nicon=1')" "$box"
drv press "错误" 1
drv wait-text "错误" 65535 "错误 - 注册表项找不到..." 20000 >/dev/null
box=$(drv box "错误" 20000)
check "second box: registry entry not found" "$(printf '错误 - 注册表项找不到...\nicon=1')" "$box"
drv press "错误" 1
drv gone "错误" 10000
check "error boxes gone" "0" "$?"
check "about box still open" "$TITLE" "$(drv text 关于 1102)"

drv click 关于 1107
drv gone "关于" 10000
check "about box closed by 确定" "0" "$?"
check "main window enabled again" "1" "$(drv enabled main 0)"

echo "-- 语言(&L) does nothing"
panel_before=$(drv text main 1016)
drv menu main 10006
sleep 1
check "still one main window, nothing else" "1" "$(drv enabled main 0)"
check "panel unchanged" "$panel_before" "$(drv text main 1016)"
check "no box came up" "1" "$(drv box "$TITLE" 500 >/dev/null; echo $?)"

drv sysclose main
check "exit code after the system menu's close" "0" "$(wait_exit "$APP_EXIT")"
finish
