#!/usr/bin/env bash
# Installs what building, running and testing Kavex Client needs on Debian 12.
# Safe to run again: it only installs packages that are missing, and says which.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make ninja-build pkg-config ccache
  # Qt 6 and the German standard button texts
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libxkbcommon-dev
  qtkeychain-qt6-dev
  # tests, benchmarks, fuzzers
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # the real window under a virtual display
  xvfb xauth x11-utils xdotool xclip dbus-x11 python3-xlib imagemagick
  # fonts for the offscreen and xcb platforms
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
