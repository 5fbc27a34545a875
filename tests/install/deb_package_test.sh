#!/usr/bin/env bash
# Builds the Debian package from the build folder (cpack -G DEB, as a user would) and checks
# its control fields and its file list: the package's name, version, architecture and
# section; dependencies on every library the programs link (Qt 6, qtkeychain, the C++
# runtime) and on Qt's German texts; the installed tree under /usr with stripped programs.
# Usage: deb_package_test.sh <build folder> <app id>
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
ID="$2"
# shellcheck source=expected_files.sh
. "$(dirname "$0")/expected_files.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "deb: $*"; exit 1; }

(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
arch="$(dpkg --print-architecture)"
deb="$WORK/out/kavex-client_2.0_$arch.deb"
[ -f "$deb" ] || { ls "$WORK/out"; fail "no kavex-client_2.0_$arch.deb"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kavex-client ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 2.0 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = net ] || fail "Section is '$(field Section)'"
depends="$(field Depends)"
echo "deb: Depends: $depends"
# The package names alone, one a line.
sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | sort -u >"$WORK/depends"
has() { grep -Fxq "$1" "$WORK/depends"; }
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6dbus6 \
         libqt6keychain1 qt6-translations-l10n; do
  has "$p" || fail "Depends lacks $p"
done
# Every library a program links comes from a package that the Depends name.
for f in "$BUILD/bin/kavex-client" "$BUILD/bin/kavex-sim"; do
  for needed in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path="$(ldd "$f" | awk -v n="$needed" '$1 == n {print $3}')"
    [ -n "$path" ] || fail "$needed of $(basename "$f") is not found"
    pkg="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)"
    pkg="$(head -n1 <<<"$pkg" | cut -d: -f1)"
    [ -n "$pkg" ] || fail "$path belongs to no package"
    has "$pkg" || fail "$(basename "$f") links $needed of $pkg, which the Depends do not name"
  done
done
echo "deb: Recommends: $(field Recommends)"

dpkg-deb -c "$deb" | awk '{print $1, $6}' >"$WORK/listing"
awk '$1 !~ /^d/ {print $2}' "$WORK/listing" | sort >"$WORK/files"
expected_files ./usr "$ID" >"$WORK/expected"
diff -u "$WORK/expected" "$WORK/files" || fail "the package's files differ from the list above"
grep -q '^-rwxr-xr-x ./usr/bin/kavex-client$' "$WORK/listing" || fail "kavex-client is not 0755"

dpkg-deb -x "$deb" "$WORK/root"
for f in kavex-client kavex-sim; do
  if readelf -S "$WORK/root/usr/bin/$f" | grep -q '\.debug_info'; then fail "$f is not stripped"; fi
done
echo "deb: $(basename "$deb"), $(stat -c %s "$deb") bytes, $(wc -l <"$WORK/files") files"
