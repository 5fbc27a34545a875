#!/usr/bin/env bash
# Installs the Debian 12 packages that one use of Kavex Client needs, and only those:
#   run    building and running the client (scripts/run.sh)
#   test   all of run, plus the tests, benchmarks and fuzzers (scripts/test.sh)
#   fuzz   building and running the fuzz targets alone (scripts/fuzz.sh)
#   ci     all of test, plus what only the CI run needs (.ci/run; its line below is empty
#          as long as CI needs nothing more)
# Safe to run again: it only installs what is missing, and says which. As root it runs
# apt-get; otherwise it uses sudo only when that works without a password prompt, and else
# prints the command to run as root and ends with status 1.
# Usage: scripts/install-deps.sh run|test|fuzz|ci
set -euo pipefail

# The one list of packages: a group, then the packages of that group. Add a package to the
# line of the group that needs it, or add a line.
PACKAGES='
build   cmake g++ make ninja-build pkg-config ccache libssl-dev
qt      qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libxkbcommon-dev
qt      qtkeychain-qt6-dev fonts-dejavu-core
qt      ftp telnet xterm
qt      ca-certificates
tests   googletest libgtest-dev libgmock-dev libbenchmark-dev
tests   dbus gnome-keyring libsecret-tools
tests   desktop-file-utils appstream dpkg-dev file
tests   openssl
display xvfb xauth x11-utils xdotool xclip dbus-x11 python3-xlib imagemagick
fuzz    clang libclang-rt-14-dev
ci
'

# Which groups each use takes.
groups_of() {
  case "$1" in
    run) echo "build qt" ;;
    test) echo "build qt tests display fuzz" ;;
    fuzz) echo "build fuzz" ;;
    ci) echo "build qt tests display fuzz ci" ;;
    *) return 1 ;;
  esac
}

if [ $# -ne 1 ] || ! groups="$(groups_of "$1")"; then
  echo "usage: $0 run|test|fuzz|ci" >&2
  exit 2
fi

wanted=()
while read -r group packages; do
  [ -n "$group" ] || continue
  for g in $groups; do
    # shellcheck disable=SC2206 # the package names are words
    [ "$g" = "$group" ] && wanted+=($packages)
  done
done <<<"$PACKAGES"

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything for '$1' is installed"
  exit 0
fi

echo "install-deps: missing Debian packages for '$1': ${missing[*]}"
APT=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [ "$(id -u)" -ne 0 ]; then
  # sudo only when it is there and needs no password prompt; a minimal Debian has none.
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    APT=(sudo -n "${APT[@]}")
  else
    echo "install-deps: installing them needs root. Run this as root (e.g. after 'su -'):"
    echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    echo "install-deps: then start your command again."
    exit 1
  fi
fi

echo "install-deps: apt-get update"
"${APT[@]}" update -qq
echo "install-deps: apt-get install ${missing[*]} (this may take a few minutes)"
"${APT[@]}" install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done"
