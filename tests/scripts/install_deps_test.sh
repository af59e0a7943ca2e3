#!/usr/bin/env bash
# scripts/install-deps as a user without root or sudo, with dpkg-query, apt-get, locale and
# id replaced by stand-ins on a PATH that holds nothing else the script could reach.
# usage: install_deps_test.sh SOURCE_DIR MAKE
set -uo pipefail
src=$1
make_bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A PATH with the plain tools the script uses and, per case, some stand-ins.
# $1: folder; the rest: stand-ins to add (dpkg-query apt-get sudo locale localedef).
make_path() {
  local dir=$1
  shift
  mkdir -p "$dir"
  for tool in bash env grep sed cat; do
    ln -sf "$(command -v "$tool")" "$dir/$tool"
  done
  printf '#!/bin/sh\necho 1000\n' >"$dir/id"
  for stub in "$@"; do
    case $stub in
      dpkg-query) # every package is installed but those named in $MISSING
        cat >"$dir/dpkg-query" <<'STUB'
#!/bin/bash
for m in ${MISSING:-}; do [ "$m" = "${@: -1}" ] && exit 1; done
printf 'install ok installed'
STUB
        ;;
      locale) # the de_DE locale is there unless NO_LOCALE=1
        printf '#!/bin/sh\necho C.utf8\n[ "${NO_LOCALE:-}" = 1 ] || echo de_DE.utf8\n' >"$dir/locale" ;;
      *) # apt-get, sudo, localedef: any call is recorded
        printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$stub" "$work" >"$dir/$stub" ;;
    esac
  done
  chmod +x "$dir"/*
}

# run NAME PATH_DIR EXPECTED_STATUS [args...]: runs the script, keeps its output in $work/NAME.out.
run() {
  local name=$1 dir=$2 want=$3
  shift 3
  rm -f "$work/calls"
  PATH=$dir "$dir/bash" "$src/scripts/install-deps" "$@" >"$work/$name.out" 2>&1
  local got=$?
  [ "$got" = "$want" ] || fail "$name: exit $got, wanted $want: $(cat "$work/$name.out")"
}
expect_output() { grep -q -- "$2" "$work/$1.out" || fail "$1: no '$2' in: $(cat "$work/$1.out")"; }
expect_no_calls() { [ ! -e "$work/calls" ] || fail "$1: called $(cat "$work/calls")"; }

debian=$work/debian
make_path "$debian" dpkg-query apt-get locale localedef

# Everything present, no sudo: nothing asks for root, for the game or for the tests.
for mode in "" --test; do
  run "present$mode" "$debian" 0 $mode
  expect_output "present$mode" "every package is already installed"
  expect_no_calls "present$mode"
done

# The same through the Makefile, as `make run` starts.
rm -f "$work/calls"
if ! PATH=$debian "$make_bin" -s -C "$src" deps >"$work/make.out" 2>&1; then
  fail "make deps: $(cat "$work/make.out")"
fi
expect_no_calls "make deps"

# The game alone does not want the test packages.
MISSING="libgtest-dev lintian" run game-only "$debian" 0
expect_no_calls game-only
MISSING="libgtest-dev lintian" run tests-want-them "$debian" 1 --test
expect_output tests-want-them "libgtest-dev"

# Something missing, no root and no sudo: names it and what to run, installs nothing.
MISSING="libsdl2-dev" run no-sudo "$debian" 1
expect_output no-sudo "  libsdl2-dev"
expect_output no-sudo "apt-get install libsdl2-dev"
expect_no_calls no-sudo

# With sudo, the same goes through it.
with_sudo=$work/with-sudo
make_path "$with_sudo" dpkg-query apt-get locale localedef sudo
MISSING="libsdl2-dev" run sudo "$with_sudo" 0
grep -q "^sudo apt-get install .*libsdl2-dev" "$work/calls" || fail "sudo: calls were $(cat "$work/calls" 2>/dev/null)"

# A missing locale without root is a warning: only the test that needs it is skipped.
NO_LOCALE=1 run no-locale "$debian" 0 --test
expect_output no-locale "localedef -i de_DE"
expect_no_calls no-locale

# No apt at all: every package by name, and what to run on a Debian machine.
bare=$work/bare
make_path "$bare"
run no-apt "$bare" 1
expect_output no-apt "  libsdl2-dev"
expect_output no-apt "  fonts-dejavu-core"
expect_output no-apt "apt-get install"
if grep -q "libgtest-dev" "$work/no-apt.out"; then fail "no-apt: names a test package"; fi

run bad-option "$debian" 2 --tset

[ "$failures" = 0 ] && echo "install-deps: all cases pass"
exit $((failures > 0))
