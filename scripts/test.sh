#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test. Exits
# non-zero when a step or a test fails. Works on a fresh Debian 12 machine
# (as root or with sudo); CI runs exactly this (see .ci/run).
#
#   bash scripts/test.sh                  # everything
#   bash scripts/test.sh -R RunLoop       # further arguments go to ctest
#
# Settings: those of scripts/build.sh, and
#   KESTREL_TEST_TIMEOUT  seconds one test may take (default: 300; a limit that
#                         only ends a hung test: a loaded machine takes minutes
#                         for a test that starts programs one after another)
#   KESTREL_TEST_JOBS     tests run at once (default: twice the cores)
#   KESTREL_MOVED_CLOCK   the date the screens' and applications' tests run at
#                         (default: 2031-02-28 23:59:00)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_BUILD_DIR:-build}"
# Most tests spend their time waiting (on a server, a player, an X server),
# so twice as many run at once as there are cores.
JOBS="${KESTREL_TEST_JOBS:-$((2 * $(nproc)))}"
TEST_TIMEOUT="${KESTREL_TEST_TIMEOUT:-300}"

bash scripts/build.sh

echo "==> format"
# The C++ sources the last commit changed (and any uncommitted ones) follow
# .clang-format; `bash scripts/check-format.sh --fix` rewrites them.
bash scripts/check-format.sh

# The screens' and the applications' test programs: their tests show dates
# ("il y a 3 heures", today's programme), so they run under a wall clock
# moved years ahead (scripts/moved-clock.sh; timers keep the real monotonic
# clock), which fails any of them that reads today's date rather than the
# moment it fixes. The sanitizers' runtime must come first in a process, so
# their build runs them under the real clock.
MOVED_CLOCK_TESTS='^(radio_screens|news_screens|kestrel_screens|radio_app|news_app)_tests$'
MOVED_CLOCK="${KESTREL_MOVED_CLOCK:-2031-02-28 23:59:00}"
moved_clock=()
if ! grep -q '^KESTREL_SANITIZE:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt"; then
  moved_clock=(env KESTREL_BUILD_DIR="$BUILD_DIR" bash scripts/moved-clock.sh "$MOVED_CLOCK")
  # The clock is moved, in the processes that a process under it starts
  # too.
  expected_year="$(date -d "$MOVED_CLOCK" +%Y)"
  seen_year="$(timeout 30 "${moved_clock[@]}" sh -c 'date +%Y')"
  if [ "$seen_year" != "$expected_year" ]; then
    echo "the moved clock is not in force: a process under it reads the year $seen_year, not $expected_year" >&2
    exit 1
  fi
fi

echo "==> test"
# Each GoogleTest case is one CTest test (gtest_discover_tests), so tests run
# in parallel processes and a hanging one is stopped by its own timeout.
# Arguments given to this script select tests (ctest -R ...): then every
# selected test runs once, under the real clock. Each run writes its tests'
# times (JUnit), and the ten slowest are printed at the end.
junit_dir="$(cd "$BUILD_DIR" && pwd)/Testing"
mkdir -p "$junit_dir"
junit_files=("$junit_dir/junit-real-clock.xml" "$junit_dir/junit-moved-clock.xml")
rm -f "${junit_files[@]}"
status=0
if [ "$#" -gt 0 ] || [ "${#moved_clock[@]}" -eq 0 ]; then
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" \
    --timeout "$TEST_TIMEOUT" --no-tests=error --output-junit "${junit_files[0]}" "$@" || status=$?
else
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" \
    --timeout "$TEST_TIMEOUT" --no-tests=error -LE "$MOVED_CLOCK_TESTS" --output-junit "${junit_files[0]}" ||
    status=$?
  echo "==> test under a moved clock ($MOVED_CLOCK)"
  "${moved_clock[@]}" ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" \
    --timeout "$TEST_TIMEOUT" --no-tests=error -L "$MOVED_CLOCK_TESTS" --output-junit "${junit_files[1]}" ||
    status=$?
fi
echo "==> the slowest tests"
python3 scripts/slowest-tests.py "${junit_files[@]}" || true
exit "$status"
