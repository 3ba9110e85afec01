# Figures shared by the transfer benchmarks (bench/cli, bench/wine). Source it.
#
# The wire floor of an upgrade: every 133-byte data frame and its one-byte
# reply, then the 4-byte end marker, at 10 bits a byte, plus the machine's
# flash delay before each reply. It is computed; the reference sender
# (bench/reference) measures what the same exchange really costs on the same
# simulated line, so a benchmark prints the program against both.

# data_frames KIB: frames for an image of KIB KiB.
data_frames() { echo $(( ($1 * 1024 + 127) / 128 )); }

# wire_floor_s FRAMES BAUD [FLASH_DELAY_US]
wire_floor_s() {
  awk -v f="$1" -v b="$2" -v d="${3:-0}" 'BEGIN { printf "%.3f", (f * (133 + 1) + 4) * 10 / b + f * d / 1e6 }'
}

# ratio A B: A / B with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# per_frame_ms A B FRAMES: (A - B) seconds spread over FRAMES, in ms.
per_frame_ms() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.3f", (a - b) * 1000 / n }'; }

# median VALUES...: the middle value (mean of the two middle ones).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) printf "%.3f", v[(NR + 1) / 2]; else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# mean VALUES... and maximum VALUES...
mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { if (NR) printf "%.3f", s / NR }'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -n1; }

# verdict VALUE GOAL: "met" when VALUE <= GOAL.
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "NOT met") }'; }

# pacing_summary ERR_FILES...: how late machine-sim delivered, from the
# lines its --report-pacing printed at exit: the mean over the files and the
# worst of them, for the machine's arrivals and its replies.
pacing_summary() {
  awk '
    /machine-sim pacing: .* arrivals,/ { split($0, a, "mean "); split(a[2], m, " "); am += m[1]; an++
                                         split($0, w, "worst "); split(w[2], x, " "); if (x[1] > aw) aw = x[1] }
    /machine-sim pacing: .* replies,/  { split($0, a, "mean "); split(a[2], m, " "); rm += m[1]; rn++
                                         split($0, w, "worst "); split(w[2], x, " "); if (x[1] > rw) rw = x[1] }
    /machine-sim pacing: .* sleeps,/   { if ($0 ~ /real-time priority/) rt++; else normal++ }
    END { if (an == 0) { print "simulator lateness not reported"; exit }
          printf "simulator late: arrivals mean %.1f us worst %d us, replies mean %.1f us worst %d us (%s)",
                 am / an, aw, (rn ? rm / rn : 0), rw,
                 normal ? "normal priority" : "real-time priority" }' "$@"
}

# machine_sim_takes SIM KEY=VALUE: whether this machine-sim accepts a
# --set key (it exits at once with 2 on a key it does not know).
machine_sim_takes() {
  local sim=$1 setting=$2 out
  out=$(timeout 2 "$sim" --set "$setting" 2>&1 </dev/null | head -n1)
  case $out in
    /dev/*) return 0 ;;
    *) return 1 ;;
  esac
}

# With the adapter's latency timer of L ms, a reply waits for the timer's
# next tick: L/2 on average when the timer's phase is random against the
# replies. The program's cost a frame above the reference without latency
# should be that, within this much:
latency_goal_ms=0.3
# A stop-and-wait sender locks to a free-running timer instead: each reply
# goes out at a tick, the next frame's reply is ready one frame cycle later
# and waits for the tick after it. So the lines also give the reference's own
# cost at L (what the timer costs on this line) and the program's cost above
# the reference at the same L (what the program adds on top).

# latency_round ROUND L PROGRAM_S REFERENCE_AT_L_S REFERENCE_WITHOUT_S FRAMES:
# prints one round's line and sets latency_cost_ms (the program a frame
# above the reference without latency) and latency_own_ms (the program a
# frame above the reference at the same latency).
latency_round() {
  local round=$1 latency=$2 program=$3 reference_at=$4 base=$5 frames=$6
  latency_cost_ms=$(per_frame_ms "$program" "$base" "$frames")
  latency_own_ms=$(per_frame_ms "$program" "$reference_at" "$frames")
  printf 'round %d, L %2d ms: program %s s, reference %s s, without latency %s s; a frame above the reference without latency: program %s ms, reference %s ms (L/2 %s ms); program above the reference at L %s ms\n' \
    "$round" "$latency" "$program" "$reference_at" "$base" "$latency_cost_ms" \
    "$(per_frame_ms "$reference_at" "$base" "$frames")" "$(awk -v l="$latency" 'BEGIN { printf "%.3f", l / 2 }')" \
    "$latency_own_ms"
}

# latency_verdict L "COSTS_MS..." "OWN_MS...": the medians against L/2 and the goal.
latency_verdict() {
  local latency=$1 cost own off half
  cost=$(median $2)
  own=$(median $3)
  half=$(awk -v l="$latency" 'BEGIN { printf "%.3f", l / 2 }')
  off=$(awk -v c="$cost" -v h="$half" 'BEGIN { d = c - h; printf "%.3f", d < 0 ? -d : d }')
  echo "  L $latency ms: program a frame above the reference without latency $cost ms, L/2 $half ms, off by $off ms (goal <= $latency_goal_ms: $(verdict "$off" "$latency_goal_ms")); above the reference at the same L $own ms"
}
