#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service is GNOME Keyring,
# unlocked, in a home folder of its own that goes away afterwards; no display, so nothing
# can prompt. Usage: with-keyring.sh <command> [arguments]
set -euo pipefail
if [ "${1:-}" = "--inner" ]; then
  shift
  # The unlock password of this throw-away keyring only.
  printf '%s' kavex-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  rc=0
  "$@" || rc=$?
  # The daemon would go with the bus; it is ended here by its id so that nothing outlives
  # the run even if it does not.
  pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
           org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
           2>/dev/null | awk '/uint32/ {print $2}')"
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  exit "$rc"
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 0700 "$home/runtime"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$home" \
  XDG_RUNTIME_DIR="$home/runtime" dbus-run-session -- bash "$0" --inner "$@" || rc=$?
exit "$rc"
