#!/usr/bin/env bash
# Starts the real client under Xvfb with the xcb platform in an empty folder, checks that the
# window "Kavex Client" is mapped, sends it a close request and checks the stores it wrote
# and its exit code. Usage: smoke.sh <path to kavex-client>
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--inner" ]; then
  CLIENT="$(readlink -f "$1")"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -m 0700 "$WORK/runtime"
fi

if [ "${1:-}" = "--inner" ]; then
  cd "$WORK"
  QT_QPA_PLATFORM=xcb HOME="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" "$CLIENT" >"$WORK/client.log" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win="$(xdotool search --onlyvisible --name '^Kavex Client$' 2>/dev/null | head -n 1 || true)"
    [ -n "$win" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then echo "smoke: the client ended before its window appeared"; cat "$WORK/client.log"; exit 1; fi
    sleep 0.1
  done
  if [ -z "$win" ]; then echo "smoke: no mapped window 'Kavex Client'"; kill "$pid"; exit 1; fi
  xwininfo -id "$win" | grep -q 'Map State: IsViewable' || { echo "smoke: window not viewable"; kill "$pid"; exit 1; }
  echo "smoke: window $win is mapped"
  /usr/bin/python3 "$HERE/close_window.py" "$win"
  rc=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then echo "smoke: the client did not end after the close request"; kill "$pid"; exit 1; fi
  wait "$pid" || rc=$?
  echo "smoke: exit code $rc"
  [ "$rc" -eq 0 ] || { cat "$WORK/client.log"; exit 1; }
  ini="$(stat -c %s "$WORK/data.ini")"
  links="$(od -An -tx1 "$WORK/links.dat" | tr -d ' \n')"
  echo "smoke: data.ini $ini bytes, links.dat $links"
  [ "$ini" -eq 49 ] && [ "$links" = "0000" ]
  exit $?
fi

# xvfb-run runs under /bin/sh, which drops exported shell functions: call this script again.
export CLIENT WORK
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash "$0" --inner
