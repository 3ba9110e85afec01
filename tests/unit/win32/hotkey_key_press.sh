#!/usr/bin/env bash
# A real F8 from the X server reaches the hotkey service: starts the probe
# under Wine, focuses a Wine window and presses F8 with xdotool until the probe
# reports the handler ran. Skipped (77) without an X display or xdotool.
# Usage: hotkey_key_press.sh <hotkey_probe.exe>
set -uo pipefail
probe=$1
root=$(cd "$(dirname "$0")/../../.." && pwd)
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "no X display or xdotool"; exit 77; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$root/scripts/wine-exec" "$probe" >"$out" 2>/dev/null </dev/null &
pid=$!
for _ in $(seq 200); do grep -q ready "$out" && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
# The probe's own window, or Wine's virtual desktop that holds it.
for _ in $(seq 50); do
  wid=$(xdotool search --name 'HotkeyProbe|Wine desktop' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
while kill -0 $pid 2>/dev/null; do
  [ -n "$wid" ] && xdotool windowfocus "$wid" 2>/dev/null
  xdotool key F8 2>/dev/null
  sleep 0.5
done
wait $pid
status=$?
tr -d '\r' <"$out"
exit $status
