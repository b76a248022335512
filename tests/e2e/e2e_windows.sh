#!/usr/bin/env bash
# The Windows program under wine on a virtual X server, against the controller
# simulator on COM1: the port list from the registry, Connect, Read Flash and
# Write Flash with 0x11 and 0x13 among the data bytes, Save As, and Alt+X; then
# the console program quorvel.exe reads and writes the same controller.
#   e2e_windows.sh BIN_DIR WINDOWS_BUILD_DIR
# Exits 77 (skipped) when there is no Windows build.
set -euo pipefail
BIN=$1 WINBUILD=$(realpath -m "${QUORVEL_WINDOWS_BUILD_DIR:-$2}")
APP="$WINBUILD/QuorvelConfigTool"
if [ ! -f "$APP/Tamsel_QuorvelConfigTool.exe" ]; then
  echo "e2e_windows: skipped: no Windows build in $APP (scripts/build-windows makes it where the Windows Qt kit is)"
  exit 77
fi
for tool in xvfb-run xdotool wine wineserver; do
  command -v "$tool" >/dev/null || { echo "e2e_windows: $tool is missing (scripts/setup installs it)"; exit 1; }
done
if [ -z "${E2E_INSIDE_X:-}" ]; then
  E2E_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# The prefix is kept between runs: making one takes half a minute.
export WINEPREFIX="$WINBUILD/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no prompts for Mono or Gecko
WORK=$(mktemp -d)
source "$(dirname "$0")/e2e_lib.sh"
finish_more() { wineserver -k >/dev/null 2>&1 || true; }
# 0x11 and 0x13 among the data (assist levels 1 and 2): with XON/XOFF on, the
# line would swallow them.
BASIC="1E 14 00 11 13 2D 37 41 4B 55 5F 64 00 1E 28 32 3C 46 50 5A 64 64 37 4A"
PAS="02 FF 19 0A 04 04 FF 19 04 0A 3C"
THROTTLE="0B 23 00 FF FF 0A"
start_simulator

# COM1 is the file COM1_LINE, a link to the simulator's terminal. Wine reads
# its ports only when its server starts.
COM1_LINE="$WINEPREFIX/com1-line"
wineserver -k >/dev/null 2>&1 || true
wineserver -w
if [ ! -f "$WINEPREFIX/.com1-mapped" ]; then
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$COM1_LINE" /f >/dev/null
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.com1-mapped"
fi
ln -sfn "$PTY" "$COM1_LINE"
# Started here so that what the server prints as it is killed at the end goes
# to its own log, not into the test's output.
wineserver 2>"$WORK/wineserver.log"

# Wine lists the host's own serial devices as further ports; the tool selects
# the first port, which must be ours before Connect is clicked.
FIRST=$(wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' | tr -d '\r' | awk '/REG_SZ/ {print $3; exit}')
[ "$FIRST" = COM1 ] || fail "the registry lists '$FIRST' first, not COM1"

WINEQT_FORCE_STDERR_LOGGING=1 wine "$APP/Tamsel_QuorvelConfigTool.exe" >"$WORK/tool.log" 2>&1 &
TOOL_PID=$!
WID=$(find_window '^Tamsel - Quorvel Configuration Tool$' 60) ||
  fail "no window; the program said: $(cat "$WORK/tool.log")"
eval "$(xdotool getwindowgeometry --shell "$WID")"
# Without a window manager, wine's window is the client area and the menu bar.
MENU=$((HEIGHT - 586))
(( MENU > 0 && MENU < 60 )) || fail "window of ${WIDTH}x${HEIGHT}, expected 678 wide with a client area 586 high"
[ "$WIDTH" = 678 ] || fail "window width $WIDTH"

connect_read_write

# Save As with a Windows path and no extension: the profile gets ".el" and
# Windows line ends.
WINDIR="Z:$(tr / '\\' <<<"$WORK")"
xdotool windowfocus --sync "$WID" key alt+f a
DIALOG=$(find_window '^Save profile$') || fail "no Save As dialog"
xdotool windowfocus --sync "$DIALOG" type --delay 20 "$WINDIR\\saved"
xdotool key --window "$DIALOG" Return
find_window '^Quorvel Configuration Tool - saved\.el$' >/dev/null ||
  fail "the caption does not name saved.el"
[ -s "$WORK/saved.el" ] || fail "Save As wrote no $WORK/saved.el: $(ls "$WORK")"
grep -q '^\[Basic\]' "$WORK/saved.el" || fail "saved.el holds no Basic section"
! grep -q -v $'\r$' "$WORK/saved.el" || fail "saved.el has lines without CR LF"

xdotool windowfocus --sync "$WID" key alt+x
timeout 20 tail --pid="$TOOL_PID" -f /dev/null || fail "Alt+X did not end the program"
wait "$TOOL_PID" || fail "the program ended with an error: $(cat "$WORK/tool.log")"
TOOL_PID=
# The console program on the same line: Read Flash saved as a profile, and the
# profile written, send the controller the frames the window sent.
console() { wine "$APP/quorvel.exe" "$@"; }
console read --port COM1 -o "$WINDIR\\console.el" >"$WORK/console.log" 2>&1 ||
  fail "quorvel read ended with $?: $(cat "$WORK/console.log")"
grep -q $'^LBP=30\r$' "$WORK/console.el" || fail "console.el holds no LBP=30: $(cat "$WORK/console.el")"
console write --port COM1 "$WINDIR\\console.el" >"$WORK/console.log" 2>&1 ||
  fail "quorvel write ended with $?: $(cat "$WORK/console.log")"
WRITES=$(grep '^RX 16 ' "$WORK/sim.log")
[ "$(sed -n 1,3p <<<"$WRITES")" = "$(tail -n 3 <<<"$WRITES")" ] ||
  fail "quorvel wrote other frames than the window: $WRITES"
echo "e2e_windows: COM1 from the registry; connected, read and wrote all blocks (0x11, 0x13 as data); saved saved.el with CR LF; quorvel.exe read and wrote the same frames"
