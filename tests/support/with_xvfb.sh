#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, inside a private D-Bus session. Xvfb
# picks a free display number itself and reports it once it is ready, so tests started at
# the same moment (or in other checkouts) never share one; xvfb-run -a only guesses a number.
# The server does not reset when its last client leaves: a test's short-lived clients (xdotool
# looking for the window) would otherwise reset it just as the client under test connects,
# and that connection is dropped ("could not connect to display").
# Usage: with_xvfb.sh [Xvfb options...] -- command [arguments...]
set -euo pipefail
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ "${1:-}" = "--" ] || { echo "usage: $0 [Xvfb options...] -- command [arguments...]" >&2; exit 2; }
shift
dir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "${options[@]}" 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "with_xvfb: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$dir/display")"
rc=0
dbus-run-session -- "$@" || rc=$?
exit "$rc"
