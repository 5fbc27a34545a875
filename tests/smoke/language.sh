#!/usr/bin/env bash
# The real client under Xvfb in the desktop's language: with LANG=en_US.UTF-8 its help, its
# menu bar and the about dialog's title read in English (as the accessibility interface and the window
# system see them), with LANG=de_DE.UTF-8 in German, and the choice kept under Optionen >
# Sprache holds over the desktop's language.
# Usage: language.sh <path to kavex-client>
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != "--inner" ]; then
  CLIENT="$(readlink -f "$1")"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  export CLIENT WORK
  exec bash "$HERE/../support/with_xvfb.sh" -- bash "$0" --inner
fi

# shellcheck source=../support/client_window.sh
. "$HERE/../support/client_window.sh"
fail() { echo "language: $*"; cat "$WORK/client.log" 2>/dev/null || true; kill "${pid:-}" 2>/dev/null || true; exit 1; }

# one_case <name> <LANG> <kept choice or ""> <menu titles> <about dialog's title>
one_case() {
  local name="$1" lang="$2" kept="$3" menus="$4" title="$5" home="$WORK/$1"
  echo "language: $name (LANG=$lang${kept:+, chosen $kept})"
  mkdir -p "$home/runtime" "$home/.config/kavex-client"
  chmod 0700 "$home/runtime"
  [ -z "$kept" ] || printf '[General]\nLanguage=%s\n' "$kept" >"$home/.config/kavex-client/kavex-client.conf"
  (cd "$home" && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u XDG_CONFIG_HOME LANG="$lang" \
     QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$home" \
     XDG_RUNTIME_DIR="$home/runtime" "$CLIENT") >"$WORK/client.log" 2>&1 &
  pid=$!
  # By its class: the title ("Kavex Client — <folder>") reaches the window system in the
  # client's locale's encoding, which xdotool's name search need not read.
  local win=""
  for _ in $(seq 100); do
    win="$(xdotool search --onlyvisible --class '^kavex-client$' 2>/dev/null | head -n 1 || true)"
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name: the client ended before its window appeared"
    sleep 0.1
  done
  [ -n "$win" ] || fail "$name: no window of the client"
  /usr/bin/python3 "$HERE/client_language.py" "$menus" "$title" || fail "$name: not as expected"
  close_client_window "$pid" "$win"
  [ "$CLIENT_RC" -eq 0 ] || fail "$name: exit code $CLIENT_RC"
}

# The command line's help, before any window: in the desktop's language too.
help_first_line() {
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" HOME="$WORK" "$CLIENT" --help | head -n 1
}
[ "$(help_first_line en_US.UTF-8)" = "Usage: kavex-client [--folder FOLDER] [URL ...]" ] ||
  fail "the help is not in English: $(help_first_line en_US.UTF-8)"
[ "$(help_first_line de_DE.UTF-8)" = "Aufruf: kavex-client [--folder ORDNER] [URL ...]" ] ||
  fail "the help is not in German: $(help_first_line de_DE.UTF-8)"
echo "language: the help in English and in German"

one_case english en_US.UTF-8 "" "File,Options,Commands,Programs,Info" "About Kavex Client"
one_case german de_DE.UTF-8 "" "Datei,Optionen,Befehle,Programme,Info" "Info über Kavex Client"
one_case chosen en_US.UTF-8 de "Datei,Optionen,Befehle,Programme,Info" "Info über Kavex Client"
echo "language: all cases as expected"
