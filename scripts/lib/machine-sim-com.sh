# machine-sim with its pseudo-terminal mapped to a free COM port of the Wine
# prefix, for the Windows programs' tests. Source it after env.sh.
#
#   machine_sim_on_com FIRST LAST WORK MACHINE_SIM [machine-sim options...]
#
# takes the first free comN with N in FIRST..LAST and sets MSIM_PORT (COMn),
# MSIM_LINK and MSIM_PID; machine-sim's output goes to WORK/machine-sim.out
# (its first line is the pseudo-terminal's path) and WORK/machine-sim.err.
# Returns 1, with the reason on stderr, when no port is free or machine-sim
# did not start. Each test level keeps to its own range of ports.
MSIM_PORT= MSIM_LINK= MSIM_PID=

machine_sim_on_com() {
  local first=$1 last=$2 work=$3 sim=$4 n
  shift 4
  mkdir -p "$WINEPREFIX/dosdevices"
  MSIM_LINK=
  for n in $(seq "$first" "$last"); do
    if [ ! -e "$WINEPREFIX/dosdevices/com$n" ] && [ ! -L "$WINEPREFIX/dosdevices/com$n" ]; then
      MSIM_LINK=$WINEPREFIX/dosdevices/com$n
      MSIM_PORT=COM$n
      break
    fi
  done
  if [ -z "$MSIM_LINK" ]; then
    echo "no free COM port between $first and $last in $WINEPREFIX/dosdevices" >&2
    return 1
  fi
  "$sim" --link "$MSIM_LINK" "$@" >"$work/machine-sim.out" 2>"$work/machine-sim.err" &
  MSIM_PID=$!
  for _ in $(seq 100); do
    [ -L "$MSIM_LINK" ] && [ -s "$work/machine-sim.out" ] && return 0
    kill -0 "$MSIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "machine-sim did not start: $(cat "$work/machine-sim.err")" >&2
  return 1
}

stop_machine_sim_on_com() {
  if [ -n "$MSIM_PID" ]; then
    kill "$MSIM_PID" 2>/dev/null
    wait "$MSIM_PID" 2>/dev/null
  fi
  [ -n "$MSIM_LINK" ] && [ -L "$MSIM_LINK" ] && rm -f "$MSIM_LINK"
  MSIM_PID= MSIM_LINK=
  return 0
}
