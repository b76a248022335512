# Shared by the end-to-end tests: the controller simulator beside the program,
# waits on its log, and clicks and keys by xdotool. Sourced after WORK (a
# private folder) and BIN (the Linux build's bin/) are set.

SIM_PID= TOOL_PID=
finish() {
  [ -n "$TOOL_PID" ] && kill "$TOOL_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  if declare -F finish_more >/dev/null; then finish_more; fi
  rm -rf "$WORK"
}
trap finish EXIT
# A command that fails outside a check still says where the run stopped.
trap 'echo "e2e: stopped at line $LINENO of $(basename "$0"): $BASH_COMMAND"' ERR
fail() {
  echo "e2e: $*"
  if [ -f "$WORK/sim.log" ]; then echo "--- simulator log"; cat "$WORK/sim.log"; fi
  exit 1
}

# Waits until the simulator's log holds a line matching $1 (at most $2 seconds).
await_log() {
  grep -q -m1 -E "$1" < <(timeout "${2:-20}" tail --pid=$$ -n +1 -f "$WORK/sim.log") ||
    fail "no '$1' in the simulator's log"
}

# Starts the simulator at line speed on a pseudo-terminal, its standard input
# open for commands on descriptor 3, with the blocks BASIC, PAS and THROTTLE;
# sets PTY to the program's end of the line.
start_simulator() {
  mkfifo "$WORK/ctl"
  "$BIN/quorvel-controller-sim" --voltage-class 1 --max-current 30 <"$WORK/ctl" >"$WORK/sim.log" &
  SIM_PID=$!
  exec 3>"$WORK/ctl"
  await_log '^PTY ' 10
  PTY=$(sed -n 's/^PTY //p' "$WORK/sim.log" | head -1)
  echo "set basic $BASIC" >&3
  echo "set pas $PAS" >&3
  echo "set throttle $THROTTLE" >&3
  await_log '^OK set throttle'
}

# Prints the id of the first visible window named by the pattern $1, waiting
# at most $2 seconds (30 by default); fails when none shows. xdotool dies of an
# X error when a window it looks at vanishes in the middle of its search (wine
# makes and drops windows around every dialog), so such a search is tried again.
find_window() {
  local deadline=$((SECONDS + ${2:-30})) id
  while :; do
    id=$(timeout $((deadline - SECONDS > 0 ? deadline - SECONDS : 1)) \
      xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    (( SECONDS < deadline )) || return 1
  done
}

# Clicks the client-area point (x, y) of the window WID, whose menu bar is
# MENU pixels high.
click() { xdotool mousemove --window "$WID" "$1" $(($2 + MENU)) click 1; }
# Closes the next message box with the given caption by pressing Enter.
answer_box() {
  local box
  box=$(find_window "^$1\$") || fail "no message box '$1'"
  xdotool windowfocus --sync "$box" key Return
}
# Clicks until the simulator logs the frame (the buttons enable once connected).
click_until() {
  local x=$1 y=$2 pattern=$3 tries=0
  until grep -q -E "$pattern" "$WORK/sim.log"; do
    (( tries++ < 40 )) || fail "clicking ($x, $y) sent no '$pattern'"
    click "$x" "$y"
    for _ in $(seq 20); do grep -q -E "$pattern" "$WORK/sim.log" && break; sleep 0.05; done
  done
}

# Connect, Read Flash and Write Flash through the window's buttons; the blocks
# written back must be those read (panel at 417: Connect in the group at
# 12,220, button at 12,58; Read Flash and Write Flash at the foot).
connect_read_write() {
  click 491 290
  await_log '^RX 11 51 04 B0 05'
  await_log '^TX 51 '
  click_until 487 550 '^RX 11 52'
  await_log '^RX 11 54' 30
  answer_box Information
  click_until 608 550 '^RX 16 52 18'
  await_log '^RX 16 54 06' 30
  answer_box Information
  grep -q "^RX 16 52 18 $BASIC " "$WORK/sim.log" || fail "Basic block written differently"
  grep -q "^RX 16 53 0B $PAS " "$WORK/sim.log" || fail "Pedal Assist block written differently"
  grep -q "^RX 16 54 06 $THROTTLE " "$WORK/sim.log" || fail "Throttle Handle block written differently"
}
