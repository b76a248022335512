#!/usr/bin/env bash
# The Windows installer made from the Windows build, run silently under wine in
# a prefix of its own: the program folder, the Start-menu entry and the
# uninstall entry and the profile's file type land; both programs start from
# where they were installed; the user's profiles live in Documents and a
# profile opens through its type; the uninstaller removes what it installed
# and keeps the profiles the user saved.
#   installer_windows.sh SOURCE_DIR WINDOWS_BUILD_DIR
# Exits 77 (skipped) when there is no Windows build.
set -euo pipefail
ROOT=$(realpath "$1") WINBUILD=$(realpath -m "${QUORVEL_WINDOWS_BUILD_DIR:-$2}")
APP="$WINBUILD/QuorvelConfigTool"
if [ ! -f "$APP/Tamsel_QuorvelConfigTool.exe" ]; then
  echo "installer_windows: skipped: no Windows build in $APP (scripts/build-windows makes it where the Windows Qt kit is)"
  exit 77
fi
for tool in xvfb-run wine wineserver makensis; do
  command -v "$tool" >/dev/null || { echo "installer_windows: $tool is missing (scripts/setup installs it)"; exit 1; }
done
if [ -z "${E2E_INSIDE_X:-}" ]; then
  E2E_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# A prefix apart from the end-to-end run's, kept between runs.
export WINEPREFIX="$WINBUILD/wine-installer" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WORK=$(mktemp -d)
source "$(dirname "$0")/e2e_lib.sh"
finish_more() { wineserver -k >/dev/null 2>&1 || true; }

VERSION=$(sed -n 's/^project(QuorvelConfigTool VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
SETUP="$WORK/setup.exe"
makensis -V2 -DVERSION="$VERSION" -DPROGRAM_FOLDER="$APP" \
  -DICON="$ROOT/resources/windows/Tamsel_QuorvelConfigTool.ico" -DOUTFILE="$SETUP" \
  "$ROOT/packaging/windows/installer.nsi" >"$WORK/makensis.log" 2>&1 ||
  fail "makensis failed: $(cat "$WORK/makensis.log")"

wineserver -k >/dev/null 2>&1 || true
wineserver -w
if [ ! -d "$WINEPREFIX/drive_c" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi
# What the server prints as it is killed at the end goes to its own log.
wineserver 2>"$WORK/wineserver.log"

DIR="$WINEPREFIX/drive_c/Program Files/Tamsel/Quorvel Configuration Tool"
# wine links the user's Documents to the home folder; the prefix gets one of
# its own, so that the installed program's profiles stay inside it.
DOCS="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
if [ -L "$DOCS" ]; then rm "$DOCS"; fi
mkdir -p "$DOCS"
USER_PROFILES="$DOCS/Quorvel Profiles"
rm -rf "$USER_PROFILES"
CLASSES='HKLM\Software\Classes'
MENU="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tamsel"
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TamselQuorvelConfigTool'
rm -rf "$DIR" "$MENU"

wine "$SETUP" /S || fail "the installer ended with $?"
# Everything of the program folder is installed, and nothing else but the uninstaller.
diff <(cd "$APP" && find . | sort) <(cd "$DIR" && find . ! -name Uninstall.exe | sort) ||
  fail "the installed folder differs from the program folder"
[ -f "$DIR/Uninstall.exe" ] || fail "no Uninstall.exe"
[ -f "$MENU/Quorvel Configuration Tool.lnk" ] || fail "no Start-menu entry"
wine reg query "$KEY" /v DisplayVersion | tr -d '\r' | grep -q "REG_SZ *$VERSION\$" ||
  fail "no uninstall entry for version $VERSION"

# The profile's file type opens the program with the file.
wine reg query "$CLASSES\Tamsel.QuorvelProfile\shell\open\command" /ve | tr -d '\r' |
  grep -qF '"C:\Program Files\Tamsel\Quorvel Configuration Tool\Tamsel_QuorvelConfigTool.exe" "%1"' ||
  fail "the profile type does not open the installed program"
wine reg query "$CLASSES\.el\OpenWithProgids" /v Tamsel.QuorvelProfile >/dev/null 2>&1 ||
  fail "the program is not offered for .el files"

# The console program runs from where it was installed; the window shows itself.
[ "$(wine "$DIR/quorvel.exe" --version | tr -d '\r')" = "quorvel $VERSION" ] ||
  fail "the installed quorvel.exe does not tell its version"
wine "$DIR/Tamsel_QuorvelConfigTool.exe" >"$WORK/tool.log" 2>&1 &
TOOL_PID=$!
find_window '^Tamsel - Quorvel Configuration Tool$' 60 >/dev/null ||
  fail "the installed program shows no window: $(cat "$WORK/tool.log")"
kill "$TOOL_PID" 2>/dev/null || true
wait "$TOOL_PID" 2>/dev/null || true
TOOL_PID=
# Program Files is the administrator's: the user's profiles live in Documents,
# begun with the shipped default profile.
[ -f "$USER_PROFILES/DefaultProfile.el" ] ||
  fail "the installed program made no \"Quorvel Profiles\" in Documents"

# A profile opened as a double-click in Explorer opens it: through its type.
cp "$USER_PROFILES/DefaultProfile.el" "$USER_PROFILES/city.el"
wine start /unix "$USER_PROFILES/city.el" >"$WORK/start.log" 2>&1 ||
  fail "wine start city.el ended with $?: $(cat "$WORK/start.log")"
find_window '^Quorvel Configuration Tool - city\.el$' 60 >/dev/null ||
  fail "opening city.el did not show it in the program: $(cat "$WORK/start.log")"
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver 2>>"$WORK/wineserver.log"

# A profile the user saved stays when the program is removed.
printf '[Basic]\r\nLBP=30\r\n' >"$DIR/Profiles/mine.el"
wine "$DIR/Uninstall.exe" /S || fail "the uninstaller ended with $?"
# The uninstaller runs on from a copy of itself: wait for it.
wineserver -w
wineserver 2>>"$WORK/wineserver.log"
[ -f "$DIR/Profiles/mine.el" ] || fail "the uninstaller removed the user's profile"
left=$(cd "$DIR" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./Profiles ./Profiles/mine.el " ] || fail "the uninstaller left: $left"
[ ! -e "$MENU" ] || fail "the Start-menu entry is still there"
! wine reg query "$KEY" >/dev/null 2>&1 || fail "the uninstall entry is still there"
! wine reg query "$CLASSES\Tamsel.QuorvelProfile" >/dev/null 2>&1 || fail "the profile type is still there"
! wine reg query "$CLASSES\.el\OpenWithProgids" /v Tamsel.QuorvelProfile >/dev/null 2>&1 ||
  fail "the program is still offered for .el files"
[ -f "$USER_PROFILES/city.el" ] || fail "the uninstaller removed the user's profiles in Documents"
echo "installer_windows: installed $VERSION silently (folder, Start menu, uninstall entry, profile type), both programs start, profiles in Documents, a profile opens through its type, uninstalled all but the user's profiles"
