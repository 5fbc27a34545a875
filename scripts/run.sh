#!/usr/bin/env bash
# Builds and starts Kavex Client in the folder this is run from (its data.ini and links.dat
# live there). When no server listens on 127.0.0.1:5560 yet, the bundled local server is
# started first and stopped again when the client ends. Installs what is missing.
set -euo pipefail
HERE="$PWD"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

bash "$ROOT/scripts/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$ROOT/build/.ccache}"
cmake -S "$ROOT" --preset default >/dev/null
cmake --build "$ROOT/build" --target kavex-client kavex-sim

SIM_PID=""
stop_sim() {
  if [ -n "$SIM_PID" ]; then kill "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" 2>/dev/null || true; fi
}
trap stop_sim EXIT

if ! (exec 3<>/dev/tcp/127.0.0.1/5560) 2>/dev/null; then
  echo "run: no server on 127.0.0.1:5560, starting the local server (kavex-sim)"
  "$ROOT/build/bin/kavex-sim" &
  SIM_PID=$!
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/5560) 2>/dev/null && break
    sleep 0.1
  done
fi

cd "$HERE"
"$ROOT/build/bin/kavex-client"
