# Shared steps of the shell's end-to-end scenarios. Source it from a test_*.sh.
# CTest supplies E2E_EXE, E2E_DRIVER, E2E_BRIDGE, E2E_BRIDGE_WITHOUT_READ,
# E2E_BRIDGE_STAND_IN (a library that never finds a device and has no
# simulated-machine query), E2E_WORK (this scenario's own folder) and
# E2E_SCREENSHOTS.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../../scripts/lib/env.sh"
if [ -z "${DISPLAY:-}" ]; then
  "$VELTRIN_ROOT/scripts/lib/xvfb-start" || exit 1
  export DISPLAY=$(cat "$VELTRIN_ROOT/build/xvfb.display")
fi

TITLE="Veltrin升级工具v1.1"
APP_PIDS=()
APP_EXITS=()
failures=0

# A fresh folder with the program and the given bridge library (none: "").
fresh_folder() {
  local bridge=${1-$E2E_BRIDGE}
  rm -rf "$E2E_WORK"
  mkdir -p "$E2E_WORK"
  cp "$E2E_EXE" "$E2E_WORK/VeltrinUpgrade.exe"
  [ -n "$bridge" ] && cp "$bridge" "$E2E_WORK/BridgeMini.dll"
  return 0
}

# The driver, with its exit status. A command that looks its window up at
# once and found none did nothing yet, and is asked again: under load a
# query was once seen to come back empty while the window stood.
# A window that is really gone stays gone, and the answer stays empty. The
# commands that wait for a window to come or go (find, gone, box, fill-open)
# wait on their own.
drv() {
  local attempt out err status retries=3
  case "$1" in find | gone | box | fill-open) retries=1 ;; esac
  err=$(mktemp "${TMPDIR:-/tmp}/veltrin-e2e-drv.XXXXXX")
  for attempt in $(seq "$retries"); do
    out=$(wine "$E2E_DRIVER" "$@" 2>"$err" </dev/null | tr -d '\r')
    status=$?
    grep -q "e2e_driver: no such window" "$err" || break
    [ "$attempt" -lt "$retries" ] && sleep 0.2
  done
  rm -f "$err"
  [ -z "$out" ] || printf '%s\n' "$out"
  return "$status"
}

# Starts the program in the folder. APP_PID is the shell that waits for it;
# APP_EXIT names the file that receives its exit code.
start_app() {
  APP_EXIT=$(mktemp "${TMPDIR:-/tmp}/veltrin-e2e-exit.XXXXXX")
  rm -f "$APP_EXIT"
  (cd "$E2E_WORK" && wine VeltrinUpgrade.exe </dev/null >/dev/null 2>&1; echo $? > "$APP_EXIT.tmp"; mv "$APP_EXIT.tmp" "$APP_EXIT") &
  APP_PID=$!
  APP_PIDS+=("$APP_PID")
  APP_EXITS+=("$APP_EXIT")
}

# Waits for the main window; fails the scenario when it does not come.
start_app_and_wait() {
  start_app
  if ! wine "$E2E_DRIVER" find main 30000 </dev/null >/dev/null 2>&1; then
    echo "FAIL: the main window did not appear"
    exit 1
  fi
}

# Prints the exit code of the program whose APP_EXIT file is given, or 124
# when it still runs after the time-out (seconds).
wait_exit() {
  local file=$1 limit=${2:-30} waited=0
  while [ ! -f "$file" ]; do
    if [ "$waited" -ge $((limit * 10)) ]; then echo 124; return; fi
    sleep 0.1
    waited=$((waited + 1))
  done
  cat "$file"
}

check() {  # check <what> <expected> <actual>
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

screenshot() {  # screenshot <name>
  mkdir -p "$E2E_SCREENSHOTS"
  import -window root "$E2E_SCREENSHOTS/$1.png" 2>/dev/null && echo "screenshot: $E2E_SCREENSHOTS/$1.png"
}

cleanup() {
  drv kill main >/dev/null 2>&1
  # The next scenario's program must not meet this one still ending: it
  # would take it for a running copy and leave at once.
  local pid tries
  for pid in "${APP_PIDS[@]}"; do
    for tries in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  for pid in "${APP_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for file in "${APP_EXITS[@]}"; do rm -f "$file" "$file.tmp"; done
  return 0
}
trap cleanup EXIT

finish() {
  if [ "$failures" -eq 0 ]; then echo "PASSED"; exit 0; fi
  echo "$failures check(s) failed"
  exit 1
}
