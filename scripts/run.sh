#!/usr/bin/env bash
# Builds and starts Kavex Client with its stores (data.ini, links.dat) in the given folder,
# or in the folder this is run from; a folder that does not exist yet is created. Works from
# any folder: the checkout is found from this script's own path. Installs what running needs
# first. When no server listens on 127.0.0.1:5560, the bundled local server kavex-sim is
# started and stopped again (by its pid) when the client ends.
# Usage: bash <checkout>/scripts/run.sh [folder]
# For tests: KAVEX_SIM_PORT (the port looked at and served) and KAVEX_SIM_PROXY_PORT (a
# number, 0 for a free one, or "off") move the local server off 5560 and 8080;
# KAVEX_BUILD_DIR names a build folder other than <checkout>/build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KAVEX_BUILD_DIR:-$ROOT/build}"
SIM_PORT="${KAVEX_SIM_PORT:-5560}"
SIM_ARGS=()
[ -z "${KAVEX_SIM_PORT:-}" ] || SIM_ARGS+=(--port "$KAVEX_SIM_PORT")
[ -z "${KAVEX_SIM_PROXY_PORT:-}" ] || SIM_ARGS+=(--proxy-port "$KAVEX_SIM_PROXY_PORT")

usage() {
  echo "usage: bash $ROOT/scripts/run.sh [folder]"
  echo "Starts Kavex Client with its data.ini and links.dat in the folder (default: the"
  echo "current one); a missing folder is created."
}
case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
esac
if [ $# -gt 1 ]; then
  usage >&2
  exit 2
fi

DATA="${1:-$PWD}"
if [ ! -d "$DATA" ]; then
  mkdir -p -- "$DATA"
  echo "run: created the folder $DATA"
fi
DATA="$(cd -- "$DATA" && pwd)"
if [ ! -w "$DATA" ]; then
  echo "run: cannot write in $DATA, where data.ini and links.dat are kept: name another folder," >&2
  echo "run: e.g. bash $ROOT/scripts/run.sh ~/Kavex" >&2
  exit 1
fi

bash "$ROOT/scripts/install-deps.sh" run

export CCACHE_DIR="${CCACHE_DIR:-$BUILD/.ccache}"
if [ ! -x "$BUILD/bin/kavex-client" ]; then
  echo "run: the first start builds the client in $BUILD; this takes about a minute"
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  # Only what running needs: the tests and benchmarks come with scripts/test.sh.
  cmake -S "$ROOT" -B "$BUILD" --preset default -DKAVEX_TESTS=OFF -DKAVEX_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" --target kavex-client kavex-sim

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

SIM_PID=""
stop_sim() {
  # The sim is our child and not yet waited for, so its pid cannot have been reused.
  if [ -n "$SIM_PID" ]; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    echo "run: stopped the local server (pid $SIM_PID)"
    SIM_PID=""
  fi
}
trap stop_sim EXIT

if port_open "$SIM_PORT"; then
  echo "run: a server listens on 127.0.0.1:$SIM_PORT already; the local server is not started"
else
  echo "run: no server on 127.0.0.1:$SIM_PORT, starting the local server kavex-sim"
  "$BUILD/bin/kavex-sim" "${SIM_ARGS[@]}" &
  SIM_PID=$!
  listening=""
  for _ in $(seq 100); do
    if port_open "$SIM_PORT"; then
      listening=yes
      break
    fi
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$listening" ]; then
    echo "run: the local server runs (pid $SIM_PID)"
  else
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
    SIM_PID=""
    echo "run: the local server did not start (its message is above); the client starts without it"
  fi
fi

echo "run: starting Kavex Client in $DATA"
cd "$DATA"
# From here a signal to this script (a closed terminal, Ctrl+C, kill) ends the client as the
# system would, so that it saves its stores, and then the sim; before, it ends the script.
CLIENT_PID=""
SIGNALLED=""
forward() {
  SIGNALLED=yes
  [ -z "$CLIENT_PID" ] || kill -TERM "$CLIENT_PID" 2>/dev/null || true
}
trap forward TERM INT HUP
"$BUILD/bin/kavex-client" &
CLIENT_PID=$!
[ -z "$SIGNALLED" ] || forward  # a signal just before the client was there
# wait returns early when a trapped signal arrives; wait again until the client has ended.
rc=0
while :; do
  rc=0
  wait "$CLIENT_PID" || rc=$?
  if [ "$rc" -gt 128 ] && kill -0 "$CLIENT_PID" 2>/dev/null; then continue; fi
  break
done
CLIENT_PID=""
exit "$rc"
