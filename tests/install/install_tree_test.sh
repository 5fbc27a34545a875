#!/usr/bin/env bash
# Installs the build into an empty folder as `cmake --install` does for a user, and checks
# what lands there: the two programs, the menu entry, the icon in every hicolor size it
# names and the metainfo file, nothing else; that the entry starts the installed program
# with the installed icon; and that desktop-file-validate and appstreamcli accept the entry
# and the metainfo. Usage: install_tree_test.sh <build folder> <app id>
set -euo pipefail
BUILD="$1"
ID="$2"
# shellcheck source=expected_files.sh
. "$(dirname "$0")/expected_files.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "install: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$WORK/usr" >/dev/null
(cd "$WORK/usr" && find . -type f | sort) >"$WORK/files"
expected_files . "$ID" >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/files" || fail "the installed files differ from the list above"
echo "install: $(wc -l <"$WORK/files") files, as expected"

for f in kavex-client kavex-sim; do
  [ -x "$WORK/usr/bin/$f" ] || fail "bin/$f is not executable"
  # No path into the build folder is left in an installed program.
  if readelf -d "$WORK/usr/bin/$f" | grep -Eq 'RPATH|RUNPATH'; then fail "bin/$f keeps a run path"; fi
done

# Each icon is as large as the folder it is in says (the PNG header holds width and height).
for png in "$WORK"/usr/share/icons/hicolor/*/apps/$ID.png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  w=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
  h=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
  [ "${w}x$h" = "$size" ] || fail "$png is ${w}x$h"
done

entry="$WORK/usr/share/applications/$ID.desktop"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "kavex-client --menu %U" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$ID" ] || fail "Icon is '$(key Icon)'"
[ "$(key Categories)" = "Network;FileTransfer;" ] || fail "Categories are '$(key Categories)'"
[ "$(key Name)" = "Kavex Client" ] || fail "Name is '$(key Name)'"
[ "$(key Comment)" = "Downloads auf einem Kavex-Server starten und verfolgen" ] ||
  fail "Comment is '$(key Comment)'"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" \
  "$WORK/usr/share/metainfo/$ID.metainfo.xml" || fail "the metainfo does not launch $ID.desktop"

# Both validators come with scripts/install-deps.sh test; a check that cannot run fails.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh test)"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
echo "install: desktop-file-validate accepts the entry"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/install-deps.sh test)"
appstreamcli validate --no-net "$WORK/usr/share/metainfo/$ID.metainfo.xml" ||
  fail "appstreamcli refuses the metainfo"
