# What the shell tests of the real client share: wait for its main window on the display,
# and end it with the window manager's close request. Source it; the caller defines
# fail <message>, which must not return.

# wait_for_client_window <pid> [tenths of a second]: sets CLIENT_WIN to the mapped window
# "Kavex Client" once it is there; fails when the process ends first or time runs out.
wait_for_client_window() {
  local pid="$1" tries="${2:-100}"
  CLIENT_WIN=""
  for _ in $(seq "$tries"); do
    CLIENT_WIN="$(xdotool search --onlyvisible --name '^Kavex Client( — |$)' 2>/dev/null | head -n 1 || true)"
    [ -n "$CLIENT_WIN" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the client ended before its window appeared"
    sleep 0.1
  done
  fail "no mapped window 'Kavex Client'"
}

# close_client_window <pid> <window> [message]: sends the close request (WM_DELETE_WINDOW)
# and waits up to 10 s for the process to end; sets CLIENT_RC to its exit status. Fails with
# the message when it still runs.
close_client_window() {
  local pid="$1" win="$2" message="${3:-the client did not end after the close request}"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../smoke/close_window.py" "$win"
  wait_for_end "$pid" "$message"
  CLIENT_RC="$END_RC"
}

# wait_for_end <pid> <message>: waits up to 10 s for a child of this shell to end and sets
# END_RC to its exit status; fails with the message when it still runs.
wait_for_end() {
  local pid="$1"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$2"
  END_RC=0
  wait "$pid" || END_RC=$?
}
