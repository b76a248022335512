#!/usr/bin/env bash
# The real program in a real X window, against the controller simulator:
# connect, Read Flash, Write Flash (with its backup and its entry in the
# service record), a screenshot, and Alt+X
# with the question about the changed pages.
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
source "$(dirname "$0")/e2e_lib.sh"
BASIC="1E 14 00 19 23 2D 37 41 4B 55 5F 64 00 1E 28 32 3C 46 50 5A 64 64 37 4A"
PAS="02 FF 19 0A 04 04 FF 19 04 0A 3C"
THROTTLE="0B 23 00 FF FF 0A"
start_simulator

# The user's settings, the backup and the service record go into the test's own folder.
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
QT_QPA_PLATFORM=xcb "$BIN/Tamsel_QuorvelConfigTool" --port "$PTY" --backup-dir "$WORK/Backups" \
  --record-dir "$WORK/Record" &
TOOL_PID=$!
WID=$(find_window '^Tamsel - Quorvel Configuration Tool$' 60) || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$WID")"
MENU=$((HEIGHT - 586))
(( MENU > 0 && MENU < 60 )) || fail "window of ${WIDTH}x${HEIGHT}, expected 678 wide with a client area 586 high"
[ "$WIDTH" = 678 ] || fail "window width $WIDTH"

connect_read_write
# Write Flash kept what the controller held first: the blocks Read Flash brought.
BACKUP=$(ls "$WORK"/Backups/TMSL-QRVL-*.el 2>/dev/null | head -1)
[ -n "$BACKUP" ] || fail "no backup in $WORK/Backups"
head -1 "$BACKUP" | grep -q '^; Backup of controller TMSL QRVL' || fail "backup without the identity line"
# ... and was recorded in the folder given, not in the user's data folder.
grep -q '"kind":"verified"' "$WORK/Record/ServiceRecord.jsonl" 2>/dev/null ||
  fail "no verified write in the service record in $WORK/Record"
[ -z "$(find "$WORK/data" -name ServiceRecord.jsonl 2>/dev/null)" ] || fail "the service record went to the user's data folder"

eval "$(xdotool getwindowgeometry --shell "$WID")"
# The window draws itself again once the box has gone; grab it when it has.
shot=1
for _ in $(seq 100); do
  QT_QPA_PLATFORM=xcb "$GRAB" "$OUT/window.png" "$X" "$Y" "$WIDTH" "$HEIGHT" && { shot=0; break; }
  sleep 0.05
done
[ "$shot" = 0 ] || fail "no screenshot of a drawn window"

# Alt+X, while connected, asks first: the pages hold what was read, not the
# profile loaded at the start. Discard (Alt+D) ends the program.
xdotool windowfocus --sync "$WID" key alt+x
BOX=$(find_window '^Question$') || fail "Alt+X did not ask about the changed pages"
xdotool windowfocus --sync "$BOX" key alt+d
# tail --pid returns as soon as the program has ended.
timeout 5 tail --pid="$TOOL_PID" -f /dev/null || fail "Alt+X did not end the program"
wait "$TOOL_PID" || fail "the program ended with an error"
TOOL_PID=
echo "e2e: connected, read and wrote all blocks, backup in $BACKUP, screenshot in $OUT/window.png"

# A profile named on the command line, relative to the folder the program is
# started in, is loaded and names the window; the pages hold it, so Alt+X asks
# nothing.
cp "$(dirname "$0")/../../resources/Profiles/DefaultProfile.el" "$WORK/city.el"
PROGRAM=$(realpath "$BIN/Tamsel_QuorvelConfigTool")
(cd "$WORK" && QT_QPA_PLATFORM=xcb exec "$PROGRAM" --backup-dir "$WORK/Backups" city.el) &
TOOL_PID=$!
WID=$(find_window '^Quorvel Configuration Tool - city\.el$' 60) || fail "city.el on the command line did not name the window"
xdotool windowfocus --sync "$WID" key alt+x
timeout 5 tail --pid="$TOOL_PID" -f /dev/null || fail "Alt+X did not end the program started with city.el"
wait "$TOOL_PID" || fail "the program started with city.el ended with an error"
TOOL_PID=
echo "e2e: started with city.el, the window named it"
