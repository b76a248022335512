#!/usr/bin/env bash
# The real program in a real X window, against the controller simulator:
# connect, Read Flash, Write Flash, a screenshot, and Alt+X.
#   e2e_program.sh BIN_DIR GRABSCREEN OUT_DIR
set -euo pipefail
BIN=$1 GRAB=$2 OUT=$3
mkdir -p "$OUT"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup installs it)"; exit 1; }
done
if [ -z "${E2E_INSIDE_X:-}" ]; then
  E2E_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

WORK=$(mktemp -d)
SIM_PID= TOOL_PID=
finish() {
  [ -n "$TOOL_PID" ] && kill "$TOOL_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$WORK"
}
trap finish EXIT
fail() { echo "e2e: $*"; echo "--- simulator log"; cat "$WORK/sim.log"; exit 1; }

# Waits until the simulator's log holds a line matching $1 (at most $2 seconds).
await_log() {
  grep -q -m1 -E "$1" < <(timeout "${2:-20}" tail --pid=$$ -n +1 -f "$WORK/sim.log") ||
    fail "no '$1' in the simulator's log"
}

# The simulator at line speed; its standard input stays open for commands.
mkfifo "$WORK/ctl"
"$BIN/quorvel-controller-sim" --voltage-class 1 --max-current 30 <"$WORK/ctl" >"$WORK/sim.log" &
SIM_PID=$!
exec 3>"$WORK/ctl"
await_log '^PTY ' 10
PTY=$(sed -n 's/^PTY //p' "$WORK/sim.log" | head -1)
BASIC="1E 14 00 19 23 2D 37 41 4B 55 5F 64 00 1E 28 32 3C 46 50 5A 64 64 37 4A"
PAS="02 FF 19 0A 04 04 FF 19 04 0A 3C"
THROTTLE="0B 23 00 FF FF 0A"
echo "set basic $BASIC" >&3
echo "set pas $PAS" >&3
echo "set throttle $THROTTLE" >&3
await_log '^OK set throttle'

QT_QPA_PLATFORM=xcb "$BIN/Tamsel_QuorvelConfigTool" --port "$PTY" &
TOOL_PID=$!
WID=$(xdotool search --sync --onlyvisible --name '^Tamsel - Quorvel Configuration Tool$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$WID")"
MENU=$((HEIGHT - 586))
(( MENU > 0 && MENU < 60 )) || fail "window of ${WIDTH}x${HEIGHT}, expected 678 wide with a client area 586 high"
[ "$WIDTH" = 678 ] || fail "window width $WIDTH"

# Clicks the client-area point (x, y) of the window.
click() { xdotool mousemove --window "$WID" "$1" $(($2 + MENU)) click 1; }
# Closes the next message box with the given caption by pressing Enter.
answer_box() {
  local box
  box=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -1)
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

# Connect (panel at 417, group at 12,220, button at 12,58, 100 x 25).
click 491 290
await_log '^RX 11 51 04 B0 05'
await_log '^TX 51 '
# Read Flash (panel 417 + 20, 538).
click_until 487 550 '^RX 11 52'
await_log '^RX 11 54' 30
answer_box Information
# Write Flash writes back what was read.
click_until 608 550 '^RX 16 52 18'
await_log '^RX 16 54 06' 30
answer_box Information
grep -q "^RX 16 52 18 $BASIC " "$WORK/sim.log" || fail "Basic block written differently"
grep -q "^RX 16 53 0B $PAS " "$WORK/sim.log" || fail "Pedal Assist block written differently"
grep -q "^RX 16 54 06 $THROTTLE " "$WORK/sim.log" || fail "Throttle Handle block written differently"

eval "$(xdotool getwindowgeometry --shell "$WID")"
# The window draws itself again once the box has gone; grab it when it has.
shot=1
for _ in $(seq 100); do
  QT_QPA_PLATFORM=xcb "$GRAB" "$OUT/window.png" "$X" "$Y" "$WIDTH" "$HEIGHT" && { shot=0; break; }
  sleep 0.05
done
[ "$shot" = 0 ] || fail "no screenshot of a drawn window"

# Alt+X ends the program at once, while connected.
xdotool windowfocus --sync "$WID" key alt+x
# tail --pid returns as soon as the program has ended.
timeout 5 tail --pid="$TOOL_PID" -f /dev/null || fail "Alt+X did not end the program"
wait "$TOOL_PID" || fail "the program ended with an error"
TOOL_PID=
echo "e2e: connected, read and wrote all blocks, screenshot in $OUT/window.png"
