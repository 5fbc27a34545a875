#!/usr/bin/env bash
# Builds Kavex Client and runs every test (installs what is missing first).
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Archive]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

# Tests write into HOME and XDG_RUNTIME_DIR (file dialogs, window managers): keep them private.
TEST_HOME="$(mktemp -d)"
trap 'rm -rf "$TEST_HOME"' EXIT
mkdir -m 0700 "$TEST_HOME/runtime"
export HOME="$TEST_HOME" XDG_RUNTIME_DIR="$TEST_HOME/runtime"
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/.ccache}"

cmake --preset default >/dev/null
cmake --build --preset default -- -k 0
ctest --preset default "$@"
