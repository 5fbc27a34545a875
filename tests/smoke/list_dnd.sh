#!/usr/bin/env bash
# The real client under Xvfb with the xcb platform: two URLs dragged from another program and
# dropped on the list through the X drag-and-drop protocol become links; then the first row,
# taken with Home in the list, is removed with Del, and after the close request links.dat
# holds the other link only.
# Usage: list_dnd.sh <path to kavex-client> <path to drag_source>
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--inner" ]; then
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -m 0700 "$WORK/runtime"
  export WORK CLIENT="$(readlink -f "$1")" SOURCE="$(readlink -f "$2")"
  exec bash "$HERE/../support/with_xvfb.sh" -- bash "$0" --inner
fi
# shellcheck source=../support/client_window.sh
. "$HERE/../support/client_window.sh"
fail() {
  echo "list_dnd: $*"
  cat "$WORK/client.log" "$WORK/source.log" 2>/dev/null || true
  kill "${pid:-}" "${source_pid:-}" 2>/dev/null || true
  exit 1
}
export XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK" QT_QPA_PLATFORM=xcb
mkdir -p "$WORK/folder"
cd "$WORK/folder"
"$CLIENT" >"$WORK/client.log" 2>&1 &
pid=$!
wait_for_client_window "$pid"
sleep 0.5
# A point inside the list, below its rows (the list starts empty).
eval "$(xdotool getwindowgeometry --shell "$CLIENT_WIN")"
tx=$((X + 150)) ty=$((Y + 250))

"$SOURCE" 900 600 "http://drop.example/eins.zip" "ftp://drop.example/zwei.iso" \
  >"$WORK/source.log" 2>&1 &
source_pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Drag Source' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.3
xdotool mousemove 980 650 mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((980 + (tx - 980) * step / 8)) $((650 + (ty - 650) * step / 8))
  sleep 0.1
done
sleep 0.3
xdotool mousemove "$tx" "$((ty + 2))"
sleep 0.3
xdotool mouseup 1
source_rc=0
for _ in $(seq 100); do
  kill -0 "$source_pid" 2>/dev/null || break
  sleep 0.1
done
wait "$source_pid" || source_rc=$?
[ "$source_rc" = 0 ] || fail "the drop was not taken (drag source ended with $source_rc)"
echo "list_dnd: the drop was taken"
[ -n "${LIST_DND_SHOT:-}" ] && sleep 1 && import -window root "$LIST_DND_SHOT"

# Home takes the first row in the list, Del removes it.
sleep 0.5
xdotool windowfocus --sync "$CLIENT_WIN" 2>/dev/null || true
xdotool mousemove "$tx" "$ty" click 1
sleep 0.3
xdotool key Home
sleep 0.2
xdotool key Delete
sleep 0.5
close_client_window "$pid" "$CLIENT_WIN"
[ "$CLIENT_RC" = 0 ] || fail "the client ended with $CLIENT_RC"
grep -q "ftp://drop.example/zwei.iso" links.dat || fail "links.dat lacks the second dropped link: $(strings links.dat | tr "\n" " ")"
if grep -q "http://drop.example/eins.zip" links.dat; then
  fail "links.dat still holds the removed link"
fi
echo "list_dnd: links.dat holds the second link only"
