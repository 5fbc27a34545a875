#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for the given seconds (default 60)
# on a copy of its seed corpus. Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
bash scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
for bin in build-fuzz/bin/fuzz_*; do
  name="$(basename "$bin")"
  seeds="fuzz/corpus/${name#fuzz_}"
  work="build-fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${SECONDS_EACH}s"
  "$bin" -max_total_time="$SECONDS_EACH" -print_final_stats=1 "$work" 2>&1 | tail -n 12
done
