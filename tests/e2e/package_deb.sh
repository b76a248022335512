#!/usr/bin/env bash
# The Linux package as Debian's checkers see it: makes the .deb from the build
# into a folder of its own and runs lintian (with the package's own explained
# overrides), desktop-file-validate and appstreamcli validate (without the
# network) on it. Any error or warning fails, as does an override that no
# longer matches; the programs must be linked with BIND_NOW, RELRO and as PIE, and
# built with the checked functions of FORTIFY_SOURCE.
#   package_deb.sh BUILD_DIR
set -uo pipefail
BUILD="$1"
for tool in cpack lintian desktop-file-validate appstreamcli readelf; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK" \
   -D CPACK_OUTPUT_FILE_PREFIX="$WORK" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; echo "FAIL: cpack"; exit 1; }
DEB=$(ls "$WORK"/*.deb)
echo "package: $(basename "$DEB")"

# lintian shows every tag down to the pedantic ones; errors and warnings fail,
# and so does an override that matches nothing any more.
lintian --display-info --pedantic --display-experimental --fail-on error,warning "$DEB" \
  >"$WORK/lintian.log" 2>&1
status=$?
grep -v '^running with root privileges' "$WORK/lintian.log"
[ "$status" = 0 ] || fail "lintian exited with $status"
grep -q '^[EW]: ' "$WORK/lintian.log" && fail "lintian reports errors or warnings"
grep -q 'unused-override\|mismatched-override' "$WORK/lintian.log" &&
  fail "a lintian override matches nothing"
# lintian tells missing hardening only as information.
grep -q 'hardening-' "$WORK/lintian.log" && fail "lintian finds hardening missing"
lintian --show-overrides "$DEB" 2>/dev/null | grep -c '^O: ' | sed 's/^/overridden tags: /'

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"

desktop=("$ROOT"/usr/share/applications/*.desktop)
[ -f "${desktop[0]}" ] || fail "no desktop entry in the package"
for entry in "${desktop[@]}"; do
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $(basename "$entry")"
  [ -z "$out" ] || { echo "$out"; fail "desktop-file-validate warns about $(basename "$entry")"; }
done

metainfo=("$ROOT"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metainfo in the package"
for file in "${metainfo[@]}"; do
  appstreamcli validate --no-net --pedantic "$file" || fail "appstreamcli validate rejects $(basename "$file")"
done
# The tree as installed: the metainfo's desktop entry and icon must be there.
out=$(appstreamcli validate-tree --no-net --pedantic "$ROOT" 2>&1)
status=$?
echo "$out"
[ "$status" = 0 ] || fail "appstreamcli validate-tree exited with $status"
echo "$out" | grep -q '^ *[EW]: ' && fail "appstreamcli reports errors or warnings"

for program in "$ROOT"/opt/tamsel/quorvel-config-tool/Tamsel_QuorvelConfigTool \
               "$ROOT"/opt/tamsel/quorvel-config-tool/quorvel; do
  name=$(basename "$program")
  readelf -d "$program" | grep -q 'BIND_NOW\|FLAGS.*NOW' || fail "$name is not linked with BIND_NOW"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
  readelf -h "$program" | grep -q 'DYN (Position-Independent' || fail "$name is no PIE"
  # (grep -q would end the pipe early, and pipefail count that as a failure.)
  [ "$(readelf --dyn-syms -W "$program" | grep -c '__[a-z]*_chk@')" -gt 0 ] ||
    fail "$name calls no checked (fortified) function"
  [ -f "$ROOT/usr/share/man/man1/$name.1.gz" ] || fail "$name has no manual page"
done

[ "$failed" = 0 ] && echo "PASS: lintian, desktop-file-validate and appstreamcli accept the package"
exit "$failed"
