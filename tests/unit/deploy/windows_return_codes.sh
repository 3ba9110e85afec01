#!/usr/bin/env bash
# mubtool's exit codes against what Configuration Manager and Intune read on
# their own (0 and 1707 success, 3010 soft reboot, 1641 hard reboot, 1618
# retry), and against the return-code table in deploy/windows/README.md:
# every code of tools/exit_codes.h must be there, none may be one of those.
# usage: windows_return_codes.sh SOURCE_DIR
set -u
source_dir=$1
header="$source_dir/tools/exit_codes.h"
readme="$source_dir/deploy/windows/README.md"
fail() {
  echo "FAIL: $*"
  exit 1
}
# The return-code table: the rows of the section "## Return codes".
table=$(awk '/^## /{inside = ($0 == "## Return codes")} inside && /^\| [0-9]+ \|/' "$readme")
[ -n "$table" ] || fail "no return-code table in $readme"
codes=$(grep -oE '^\s*kExit[A-Za-z]+ = [0-9]+' "$header" | grep -oE '[0-9]+$')
[ -n "$codes" ] || fail "no exit codes found in $header"
for code in $codes; do
  case $code in
    1618 | 1641 | 1707 | 3010) fail "exit code $code is one the deployment systems read on their own" ;;
  esac
  [ "$code" -le 255 ] || fail "exit code $code does not fit a process exit status"
  grep -qE "^\| $code \| [^|]+ \| [^|]+ \| [^|]+ \|$" <<<"$table" ||
    fail "exit code $code has no row in the return-code table of $readme"
done
# Every row's types are ones the consoles offer.
while IFS='|' read -r _ code _ configmgr intune _; do
  configmgr=$(echo "$configmgr" | xargs)
  intune=$(echo "$intune" | xargs)
  case $configmgr in "Success (no reboot)" | Failure | "Fast Retry") ;; *) fail "row $code: '$configmgr'" ;; esac
  case $intune in Success | Failed | Retry) ;; *) fail "row $code: '$intune'" ;; esac
done <<<"$table"
echo "PASS: $(echo $codes | wc -w) exit codes, none read specially, each in the table"
