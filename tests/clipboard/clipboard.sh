#!/usr/bin/env bash
# Starts the real client under Xvfb (xcb) in an empty folder, ticks "Zwischenablage" with the
# keyboard (the box has the focus at start) and copies texts with xclip, as another program
# would. The links are read from links.dat and its journal, which the client keeps saved
# soon after each change, and once more after the close request. Usage: clipboard.sh <path to kavex-client>
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--inner" ]; then
  CLIENT="$(readlink -f "$1")"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -m 0700 "$WORK/runtime"
  export CLIENT WORK
  bash "$HERE/../support/with_xvfb.sh" -- bash "$0" --inner
  exit 0
fi

# shellcheck source=../support/client_window.sh
. "$HERE/../support/client_window.sh"
cd "$WORK"
fail() { echo "clipboard: $*"; cat "$WORK/client.log" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; exit 1; }
# The URLs in links.dat and then in its journal (each appended link's record is whole
# there), in list order (each test URL ends in .zip, in any case).
urls() {
  [ -f links.dat ] || return 0
  /usr/bin/python3 -c '
import os, re, sys
data = b"".join(open(n, "rb").read() for n in ("links.dat", "links.dat.journal") if os.path.exists(n))
for m in re.findall(rb"(?i)(?:https?|ftp)://[!-~]*?\.zip", data):
    print(m.decode("latin-1"))'
}
count() { urls | grep -cxF "$1" || true; }
# xclip serves the text from the background until the next copy takes the clipboard over.
copy() { printf '%s' "$1" | xclip -selection clipboard; }
# Waits until the saved list holds the URL `n` times; prints the seconds it took.
await() {
  local url="$1" n="$2" start end
  start=$(date +%s.%N)
  for _ in $(seq 100); do
    if [ "$(count "$url")" -ge "$n" ]; then
      end=$(date +%s.%N)
      echo "$end - $start" | bc -l 2>/dev/null || python3 -c "print($end - $start)"
      return 0
    fi
    sleep 0.05
  done
  fail "$url did not arrive ($n times); the saved list holds: $(urls | tr '\n' ' ')"
}

QT_QPA_PLATFORM=xcb HOME="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" "$CLIENT" >"$WORK/client.log" 2>&1 &
pid=$!
wait_for_client_window "$pid"
win="$CLIENT_WIN"

# Ticking the box while a URL is on the clipboard adds nothing.
copy "http://start.example/0.zip"
sleep 0.3
xdotool windowfocus --sync "$win"
xdotool key space
sleep 1.5

copy "http://new.example/1.zip"
took="$(await "http://new.example/1.zip" 1)"
echo "clipboard: a new URL reached the saved list after ${took} s (tick and save)"

# A, B, A adds A twice; a capital HTTP:// is taken.
copy "http://a.example/A.zip"; await "http://a.example/A.zip" 1 >/dev/null
copy "http://b.example/B.zip"; await "http://b.example/B.zip" 1 >/dev/null
copy "http://a.example/A.zip"; await "http://a.example/A.zip" 2 >/dev/null
copy "HTTP://CAPS.EXAMPLE/C.ZIP"; await "HTTP://CAPS.EXAMPLE/C.ZIP" 1 >/dev/null
# https:// is not: the marker copied after it arrives, the https URL does not.
copy "https://secure.example/S.zip"
sleep 1
copy "http://after.example/M.zip"; await "http://after.example/M.zip" 1 >/dev/null

close_client_window "$pid" "$win"
[ "$CLIENT_RC" -eq 0 ] || fail "exit code $CLIENT_RC"

got="$(urls | tr '\n' ' ')"
want="http://new.example/1.zip http://a.example/A.zip http://b.example/B.zip http://a.example/A.zip HTTP://CAPS.EXAMPLE/C.ZIP http://after.example/M.zip "
echo "clipboard: the saved list holds: $got"
[ "$got" = "$want" ] || fail "expected: $want"
echo "clipboard: ok"
