#!/usr/bin/env bash
# scripts/run.sh as a user starts it, from a folder outside the checkout, with the real client
# under Xvfb closed by a window manager's close request (or the script ended by SIGTERM):
# the stores land in the data folder, the local server it started is gone afterwards, and a
# server that listens already is used and left alone. The sim gets a port picked free, never
# 5560. Usage: run_script_test.sh <case> <checkout> <build folder>
#   cases: FromDataFolder FolderArgument ServerListening SimCannotStart SignalToScript
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" != "--inner" ]; then
  CASE="$1"
  ROOT="$(readlink -f "$2")"
  BUILD="$(readlink -f "$3")"
  WORK="$(mktemp -d)"
  trap 'rm -rf "$WORK"' EXIT
  mkdir -m 0700 "$WORK/runtime"
  export CASE ROOT BUILD WORK
  # Functions do not cross into the display's session: call this script again there.
  exec_rc=0
  bash "$HERE/../support/with_xvfb.sh" -- bash "$0" --inner || exec_rc=$?
  exit "$exec_rc"
fi

fail() {
  echo "run-test [$CASE]: $*"
  echo "--- run.sh said:"
  cat "$WORK/run.log" 2>/dev/null || true
  [ -z "${RUN_PID:-}" ] || kill "$RUN_PID" 2>/dev/null || true
  [ -z "${HOLDER_PID:-}" ] || kill "$HOLDER_PID" 2>/dev/null || true
  # A sim that run.sh failed to stop must not outlive the test.
  [ -z "${SIM_PID:-}" ] || kill "$SIM_PID" 2>/dev/null || true
  exit 1
}

# A listener on a free port that accepts and holds connections; prints its port.
start_holder() {
  python3 -u -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1])
conns = []
while True:
    conns.append(s.accept()[0])
' >"$WORK/holder.port" &
  HOLDER_PID=$!
  for _ in $(seq 50); do
    [ -s "$WORK/holder.port" ] && break
    sleep 0.1
  done
  HOLDER_PORT="$(cat "$WORK/holder.port")"
  [ -n "$HOLDER_PORT" ] || fail "the test's own listener did not start"
}

free_port() {
  python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# start_run <folder to run in> [argument]: run.sh in the background, as a user starts it.
start_run() {
  local from="$1"
  shift
  (cd "$from" && HOME="$WORK" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
    KAVEX_SIM_PORT="$SIM_PORT" KAVEX_SIM_PROXY_PORT="$SIM_PROXY_PORT" KAVEX_BUILD_DIR="$BUILD" \
    exec bash "$ROOT/scripts/run.sh" "$@") >"$WORK/run.log" 2>&1 &
  RUN_PID=$!
}

# shellcheck source=../support/client_window.sh
. "$HERE/../support/client_window.sh"
wait_for_window() {
  wait_for_client_window "$RUN_PID" 300
  WIN="$CLIENT_WIN"
}

RUN_ENDS_LATE="run.sh did not end within 10 s of the client's end"
wait_for_run_end() {
  wait_for_end "$RUN_PID" "$RUN_ENDS_LATE"
  RUN_RC="$END_RC"
  RUN_PID=""
}

# SIM_PID: the pid run.sh reports for the sim it started, checked to be that sim on our port.
find_sim() {
  SIM_PID="$(sed -n 's/^run: the local server runs (pid \([0-9]*\))$/\1/p' "$WORK/run.log")"
  [ -n "$SIM_PID" ] || fail "run.sh did not report a started local server"
  tr '\0' ' ' <"/proc/$SIM_PID/cmdline" | grep -q "kavex-sim --port $SIM_PORT " ||
    fail "pid $SIM_PID is not the sim on port $SIM_PORT"
}

expect_stores_in() {
  [ -f "$1/data.ini" ] && [ -f "$1/links.dat" ] || fail "no data.ini and links.dat in $1"
}

close_and_wait() {
  close_client_window "$RUN_PID" "$WIN" "$RUN_ENDS_LATE"
  RUN_RC="$CLIENT_RC"
  RUN_PID=""
  [ "$RUN_RC" -eq 0 ] || fail "run.sh ended with $RUN_RC"
}

expect_sim_gone() {
  kill -0 "$SIM_PID" 2>/dev/null && fail "the sim (pid $SIM_PID) still runs after the client ended"
  listening "$SIM_PORT" && fail "port $SIM_PORT still listens after the client ended"
  grep -q "^run: stopped the local server (pid $SIM_PID)$" "$WORK/run.log" ||
    fail "run.sh did not say that it stopped the sim"
}

SIM_PORT="$(free_port)"
SIM_PROXY_PORT=0
RUN_PID=""
HOLDER_PID=""
SIM_PID=""
mkdir "$WORK/data" "$WORK/elsewhere"

case "$CASE" in
  FromDataFolder)
    start_run "$WORK/data"
    wait_for_window
    find_sim
    listening "$SIM_PORT" || fail "the sim does not listen on $SIM_PORT"
    close_and_wait
    expect_stores_in "$WORK/data"
    expect_sim_gone
    ;;
  FolderArgument)
    start_run "$WORK/elsewhere" "$WORK/new folder/kavex"
    wait_for_window
    find_sim
    close_and_wait
    grep -q "^run: created the folder $WORK/new folder/kavex$" "$WORK/run.log" ||
      fail "run.sh did not say that it created the folder"
    expect_stores_in "$WORK/new folder/kavex"
    [ ! -e "$WORK/elsewhere/data.ini" ] || fail "data.ini landed in the folder run from"
    expect_sim_gone
    ;;
  ServerListening)
    start_holder
    SIM_PORT="$HOLDER_PORT"
    start_run "$WORK/data"
    wait_for_window
    close_and_wait
    grep -q "^run: a server listens on 127.0.0.1:$SIM_PORT already" "$WORK/run.log" ||
      fail "run.sh did not say that a server listens already"
    grep -q "local server runs" "$WORK/run.log" && fail "run.sh started a sim beside the server"
    kill -0 "$HOLDER_PID" 2>/dev/null || fail "run.sh ended the server that was listening"
    expect_stores_in "$WORK/data"
    ;;
  SimCannotStart)
    # The proxy port is taken: the sim cannot listen, and the client starts without it.
    start_holder
    SIM_PROXY_PORT="$HOLDER_PORT"
    start_run "$WORK/data"
    wait_for_window
    close_and_wait
    grep -q "^run: the local server did not start" "$WORK/run.log" ||
      fail "run.sh did not say that the sim did not start"
    grep -q "cannot listen on 127.0.0.1:$HOLDER_PORT" "$WORK/run.log" ||
      fail "the sim's own reason is not shown"
    expect_stores_in "$WORK/data"
    ;;
  SignalToScript)
    # A closed terminal or a kill ends the client as a close request would, and the sim too.
    start_run "$WORK/data"
    wait_for_window
    find_sim
    kill -TERM "$RUN_PID"
    wait_for_run_end
    expect_stores_in "$WORK/data"
    expect_sim_gone
    ;;
  *)
    fail "unknown case"
    ;;
esac
[ -z "$HOLDER_PID" ] || kill "$HOLDER_PID" 2>/dev/null || true
echo "run-test [$CASE]: passed"
