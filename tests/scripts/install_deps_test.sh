#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, apt-get, sudo and id on PATH:
# which packages each use asks for, that it installs as root, uses sudo only when sudo works
# without a prompt, and otherwise says what to run as root and ends nonzero without sudo.
# Usage: install_deps_test.sh <path to scripts/install-deps.sh>
set -euo pipefail
SCRIPT="$(readlink -f "$1")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
STUBS="$WORK/bin"
mkdir "$STUBS"

# dpkg-query: a package counts as installed when its name is in $WORK/installed.
cat >"$STUBS/dpkg-query" <<'EOF'
#!/usr/bin/env bash
pkg="${!#}"
grep -qx "$pkg" "$STUB_WORK/installed" && echo "install ok installed"
exit 0
EOF
# apt-get and sudo write their command line into calls; sudo runs the rest when it "works".
cat >"$STUBS/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$STUB_WORK/calls"
EOF
cat >"$STUBS/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$STUB_WORK/calls"
[ "$STUB_SUDO" = works ] || { echo "sudo: a password is required" >&2; exit 1; }
[ "$1" = -n ] && shift
exec "$@"
EOF
cat >"$STUBS/id" <<'EOF'
#!/usr/bin/env bash
echo "$STUB_UID"
EOF
chmod +x "$STUBS"/*

# The tools the script itself needs, without sudo: a missing sudo must stay missing.
NOSUDO="$WORK/nosudo"
mkdir "$NOSUDO"
for tool in bash env grep cat; do ln -s "$(command -v "$tool")" "$NOSUDO/$tool"; done
for stub in dpkg-query apt-get id; do ln -s "$STUBS/$stub" "$NOSUDO/$stub"; done

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# run_case <name> <use> <uid> <sudo: works|prompts|none> <installed packages>
run_case() {
  case_name="$1"
  local use="$2" uid="$3" sudo="$4"
  shift 4
  printf '%s\n' "$@" >"$WORK/installed"
  : >"$WORK/calls"
  local path="$STUBS:$PATH"
  [ "$sudo" = none ] && path="$NOSUDO"
  rc=0
  env -i PATH="$path" STUB_WORK="$WORK" STUB_UID="$uid" STUB_SUDO="$sudo" \
    bash "$SCRIPT" $use >"$WORK/out" 2>&1 || rc=$?
  out="$(cat "$WORK/out")"
  calls="$(cat "$WORK/calls")"
}

expect_rc() { [ "$rc" -eq "$1" ] || fail "exit status $rc, expected $1; output: $out"; }
expect_out() { grep -qF -- "$1" <<<"$out" || fail "output lacks '$1': $out"; }
expect_calls() { grep -qF -- "$1" <<<"$calls" || fail "no call '$1'; calls: $calls"; }
expect_no_call() { ! grep -qF -- "$1" <<<"$calls" || fail "unexpected call '$1'; calls: $calls"; }

RUN_ALL=(cmake g++ make ninja-build pkg-config ccache libssl-dev qt6-base-dev qt6-base-dev-tools
  qt6-translations-l10n libxkbcommon-dev qtkeychain-qt6-dev fonts-dejavu-core ftp telnet xterm
  ca-certificates)

run_case "everything there" run 1000 none "${RUN_ALL[@]}"
expect_rc 0
expect_out "everything for 'run' is installed"
[ -z "$calls" ] || fail "calls although nothing is missing: $calls"

run_case "not root, no sudo" run 1000 none
expect_rc 1
expect_out "apt-get update && apt-get install -y --no-install-recommends cmake g++"
expect_out "qtkeychain-qt6-dev fonts-dejavu-core"
[ -z "$calls" ] || fail "installed without root: $calls"

run_case "not root, sudo asks for a password" run 1000 prompts cmake
expect_rc 1
expect_out "apt-get install -y --no-install-recommends g++ make"
expect_no_call "apt-get"

run_case "not root, sudo works" run 1000 works "${RUN_ALL[@]:1}"
expect_rc 0
expect_calls "sudo -n env DEBIAN_FRONTEND=noninteractive apt-get update"
expect_calls "apt-get install -y -q --no-install-recommends cmake"

run_case "root" test 0 none
expect_rc 0
expect_calls "apt-get update -qq"
expect_calls "apt-get install -y -q --no-install-recommends cmake"
expect_calls "googletest"
expect_calls "xvfb"
expect_calls "clang"

# Running needs neither the test tools nor the fuzzer's compiler.
run_case "run installs only what running needs" run 0 none
for p in googletest libgtest-dev libbenchmark-dev xvfb xdotool clang; do
  grep -qw -- "$p" <<<"$calls" && fail "run installs $p: $calls"
done
expect_calls "qt6-base-dev"

run_case "fuzz" fuzz 0 none
expect_calls "clang libclang-rt-14-dev"
grep -qw qt6-base-dev <<<"$calls" && fail "fuzz installs Qt: $calls"

run_case "no use named" "" 0 none
expect_rc 2
expect_out "usage:"

run_case "unknown use" everything 0 none
expect_rc 2
expect_out "usage:"

if [ "$failures" -ne 0 ]; then
  echo "install-deps: $failures checks failed"
  exit 1
fi
echo "install-deps: all cases passed"
