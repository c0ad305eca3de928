#!/usr/bin/env bash
# ./check and scripts/build against stand-ins for cmake, ctest and the fuzz runner: one
# short line per step when all is well, the whole output of what failed (and only that)
# when not, tests that did not run named and failing the check, and the build's job count
# taken from CMAKE_BUILD_PARALLEL_LEVEL.
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/th-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/repo/scripts" "$work/bin"
cp "$src/check" "$work/repo/check"
cp "$src/scripts/build" "$work/repo/scripts/build"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/scripts/setup"
printf '#!/bin/sh\necho "fuzz ini: ok (1 s)"\n' >"$work/repo/scripts/fuzz"

# cmake: records how the build was asked for; a build prints 3,500 progress lines, and the
# kind named by STUB_BUILD_FAIL fails with a compiler error.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG"
[ "$1" = "--build" ] || exit 0
for i in $(seq 1 3500); do echo "[$i/3500] Building CXX object x$i.o"; done
if [ "${STUB_BUILD_FAIL:-}" != "" ] && [ "$2" = "build/$STUB_BUILD_FAIL" ]; then
  echo "FAILED: app/shell.cpp.o"; echo "app/shell.cpp:1:1: error: the stand-in error"; exit 1
fi
STUB
# ctest: 300 passing tests, each with its Start line; STUB_TEST_FAIL=kind makes one fail
# with output of its own, STUB_NOT_RUN=kind leaves one not run.
cat >"$work/bin/ctest" <<'STUB'
#!/usr/bin/env bash
kind=${2#build/}
failed=0
for i in $(seq 1 300); do
  echo "    Start $i: Suite.Case$i"
  echo "$i/300 Test #$i: Suite.Case$i ....................   Passed    0.01 sec"
done
# Passing tests whose names speak of skipping or disabled widgets are not "not run".
echo "    Start 299: Walks/SetFocus.SkipsDisabledForward"
echo "299/300 Test #299: Walks/SetFocus.SkipsDisabledForward ...   Passed    0.01 sec"
echo "300/300 Test #300: WinPanel.AMissingChildIsSkipped ......   Passed    0.01 sec"
if [ "${STUB_TEST_FAIL:-}" = "$kind" ]; then
  echo "301/302 Test #301: Suite.Broken ..........***Failed    0.02 sec"
  echo "broken_test.cpp:12: Failure"
  echo "Expected equality of these values: the stand-in failure"
  failed=1
fi
if [ "${STUB_NO_X:-}" = "$kind" ]; then
  for t in 303 304; do
    echo "$t/304 Test #$t: XWindowRun.Case$t ..........***Failed    0.02 sec"
    echo "e2e_test.cpp:532: Failure"
    echo "real-window test not run: Xvfb is not installed (scripts/setup installs Xvfb)"
  done
  failed=1
fi
if [ "${STUB_NOT_RUN:-}" = "$kind" ]; then
  echo "302/302 Test #302: Suite.Missing ..........***Not Run   0.00 sec"
  failed=1
fi
if [ $failed -eq 0 ]; then
  echo "100% tests passed, 0 tests failed out of 300"
else
  echo "99% tests passed, 1 tests failed out of 301"
fi
exit $failed
STUB
chmod +x "$work/repo/check" "$work/repo/scripts/"* "$work/bin/"*

run() {  # run NAME [VAR=VALUE...]: ./check's output in $work/NAME.out, its status in rc
  local name=$1; shift
  : >"$work/$name.cmake"
  env "$@" STUB_LOG="$work/$name.cmake" PATH="$work/bin:$PATH" "$work/repo/check" \
    >"$work/$name.out" 2>&1
  rc=$?
}
has() { grep -q -F -- "$2" "$work/$1.out" || fail "$1: no '$2' in: $(cat "$work/$1.out")"; }
lacks() { ! grep -q -F -- "$2" "$work/$1.out" || fail "$1: '$2' should not show"; }
lines() { wc -l <"$work/$1.out"; }

run pass
[ "$rc" -eq 0 ] || fail "pass: status $rc"
has pass "release build: ok"
has pass "release tests: 100% tests passed, 0 tests failed out of 300"
has pass "asan tests: 100% tests passed"
has pass "fuzz: ok"
has pass "check: all passed"
lacks pass "Start 1:"
lacks pass "Building CXX"
[ "$(lines pass)" -le 8 ] || fail "pass: $(lines pass) lines"

run testfail STUB_TEST_FAIL=asan
[ "$rc" -eq 1 ] || fail "testfail: status $rc"
has testfail "release tests: 100% tests passed"
has testfail "asan tests: 99% tests passed, 1 tests failed out of 301"
has testfail "Suite.Broken"
has testfail "broken_test.cpp:12: Failure"
has testfail "Expected equality of these values: the stand-in failure"
has testfail "check: FAILED"
lacks testfail "Suite.Case7 "
[ "$(lines testfail)" -le 16 ] || fail "testfail: $(lines testfail) lines"

run notrun STUB_NOT_RUN=release
[ "$rc" -eq 1 ] || fail "notrun: status $rc"
has notrun "1 not run"
has notrun "Suite.Missing"

# Real-window tests that could not start a virtual display: failed, and one line says why.
run nox STUB_NO_X=asan
[ "$rc" -eq 1 ] || fail "nox: status $rc"
has nox "asan real-window test not run: Xvfb is not installed"
has nox "XWindowRun.Case303"
[ "$(grep -c -F 'asan real-window test not run' "$work/nox.out")" -eq 1 ] ||
  fail "nox: the reason should show once as a line of its own"
lacks nox "release real-window"

run buildfail STUB_BUILD_FAIL=release
[ "$rc" -eq 1 ] || fail "buildfail: status $rc"
has buildfail "release build: FAILED"
has buildfail "app/shell.cpp:1:1: error: the stand-in error"
lacks buildfail "Building CXX"
lacks buildfail "release tests:"
has buildfail "asan tests: 100% tests passed"
[ "$(lines buildfail)" -le 12 ] || fail "buildfail: $(lines buildfail) lines"

# scripts/build runs as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one per core.
run jobs CMAKE_BUILD_PARALLEL_LEVEL=3
grep -q -E -- '^--build build/release .* -j 3$' "$work/jobs.cmake" ||
  fail "jobs: $(cat "$work/jobs.cmake")"
run cores -u CMAKE_BUILD_PARALLEL_LEVEL
grep -q -E -- "^--build build/release .* -j $(nproc)\$" "$work/cores.cmake" ||
  fail "cores: $(cat "$work/cores.cmake")"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
