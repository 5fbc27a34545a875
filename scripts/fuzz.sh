#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for the given seconds (default 60)
# on a copy of its seed corpus. Every target runs even when an earlier one found something;
# the script ends nonzero when any did. What a run finds stays in build-fuzz/corpus/<target>/,
# the input of a crash in build-fuzz/artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
bash scripts/install-deps.sh fuzz
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
failed=()
ran=0
for bin in build-fuzz/bin/fuzz_*; do
  name="$(basename "$bin")"
  seeds="fuzz/corpus/${name#fuzz_}"
  work="build-fuzz/corpus/${name#fuzz_}"
  artifacts="build-fuzz/artifacts/${name#fuzz_}"
  mkdir -p "$work" "$artifacts"
  if [ -d "$seeds" ]; then cp -n "$seeds"/* "$work"/ 2>/dev/null || true; fi
  echo "fuzz: $name for ${SECONDS_EACH}s"
  rc=0
  "$bin" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" >"build-fuzz/$name.log" 2>&1 || rc=$?
  tail -n 12 "build-fuzz/$name.log"
  ran=$((ran + 1))
  if [ "$rc" -ne 0 ]; then
    echo "fuzz: $name FAILED (exit $rc); its log is build-fuzz/$name.log, the input in $artifacts/"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of $ran targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all $ran targets ran ${SECONDS_EACH}s without a finding"
