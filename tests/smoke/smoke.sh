#!/usr/bin/env bash
# Starts the real client under Xvfb with the xcb platform in an empty folder, checks that the
# window "Kavex Client" is mapped, makes it larger and checks on screenshots that the list
# took the room while the control bar kept its size at the right, sends it a close request
# and checks the stores it wrote and its exit code. The screenshots stay in the folder given
# (template.png, resized.png), to be looked at.
# Usage: smoke.sh <path to kavex-client> <folder for the screenshots>
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--inner" ]; then
  CLIENT="$(readlink -f "$1")"
  SHOTS="$(mkdir -p "$2" && cd "$2" && pwd)"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -m 0700 "$WORK/runtime"
fi

# The colour of one pixel of a screenshot.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# Screenshots at the template's size and 300 x 200 pixels larger: the control bar (the
# rightmost 150 pixels, as high as the first window) looks the same in both, and the room
# that the larger window adds left of the bar and above the status line is the list's.
resize_and_look() {
  local win="$1" w h w2 h2 list
  sleep 0.5
  import -window "$win" "$SHOTS/template.png"
  read -r w h < <(identify -format '%w %h' "$SHOTS/template.png")
  w2=$((w + 300)) h2=$((h + 200))
  xdotool windowsize "$win" "$w2" "$h2"
  for _ in $(seq 50); do
    [ "$(xwininfo -id "$win" | awk '/Width:/ {print $2}')" = "$w2" ] && break
    sleep 0.1
  done
  sleep 0.5
  import -window "$win" "$SHOTS/resized.png"
  read -r gw gh < <(identify -format '%w %h' "$SHOTS/resized.png")
  echo "smoke: window ${w}x$h, resized to ${gw}x$gh (screenshots in $SHOTS)"
  [ "$gw" = "$w2" ] && [ "$gh" = "$h2" ] || { echo "smoke: the window did not take the new size"; return 1; }
  convert "$SHOTS/template.png" -crop "150x$h+$((w - 150))+0" +repage "$WORK/bar-before.png"
  convert "$SHOTS/resized.png" -crop "150x$h+$((w2 - 150))+0" +repage "$WORK/bar-after.png"
  local differ
  differ="$(compare -metric AE "$WORK/bar-before.png" "$WORK/bar-after.png" null: 2>&1 || true)"
  echo "smoke: control bar pixels that differ after the resize: $differ"
  [ "$differ" = 0 ] || { echo "smoke: the control bar changed"; return 1; }
  # Inside the list of the small window, and where only the grown list can be (above the
  # three lines of the status area: a notice, the counts, the connection).
  list="$(pixel "$SHOTS/template.png" $((w / 3)) $((h / 2)))"
  for p in "$((w2 - 200)) $((h2 - 90))" "$((w2 / 2)) $((h2 - 90))" "$((w2 - 200)) $((h2 / 2))"; do
    # shellcheck disable=SC2086 # x and y
    got="$(pixel "$SHOTS/resized.png" $p)"
    [ "$got" = "$list" ] || { echo "smoke: at $p the grown window shows $got, not the list's $list"; return 1; }
  done
  echo "smoke: the list took the room ($list); the control bar kept its size at the right"
}

if [ "${1:-}" = "--inner" ]; then
  # shellcheck source=../support/client_window.sh
  . "$HERE/../support/client_window.sh"
  fail() { echo "smoke: $*"; cat "$WORK/client.log" 2>/dev/null || true; kill "${pid:-}" 2>/dev/null || true; exit 1; }
  cd "$WORK"
  QT_QPA_PLATFORM=xcb HOME="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" "$CLIENT" >"$WORK/client.log" 2>&1 &
  pid=$!
  wait_for_client_window "$pid"
  win="$CLIENT_WIN"
  xwininfo -id "$win" | grep -q 'Map State: IsViewable' || fail "window not viewable"
  echo "smoke: window $win is mapped"
  resize_and_look "$win" || fail "the resized window is not as it should be"
  close_client_window "$pid" "$win"
  echo "smoke: exit code $CLIENT_RC"
  [ "$CLIENT_RC" -eq 0 ] || fail "exit code $CLIENT_RC"
  ini="$(stat -c %s "$WORK/data.ini")"
  links="$(od -An -tx1 "$WORK/links.dat" | tr -d ' \n')"
  echo "smoke: data.ini $ini bytes, links.dat $links"
  [ "$ini" -eq 49 ] && [ "$links" = "0000" ]
  exit $?
fi

export CLIENT WORK SHOTS
bash "$HERE/../support/with_xvfb.sh" -- bash "$0" --inner
