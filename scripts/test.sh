#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test. Exits
# non-zero when a step or a test fails. Works on a fresh Debian 12 machine
# (as root or with sudo); CI runs exactly this (see .ci/run).
#
#   bash scripts/test.sh                  # everything
#   bash scripts/test.sh -R RunLoop       # further arguments go to ctest
#
# Settings: those of scripts/build.sh, and
#   KESTREL_TEST_TIMEOUT  seconds one test may take (default: 120)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_BUILD_DIR:-build}"
JOBS="${KESTREL_JOBS:-$(nproc)}"
TEST_TIMEOUT="${KESTREL_TEST_TIMEOUT:-120}"

bash scripts/build.sh

echo "==> format"
# The C++ sources the last commit changed (and any uncommitted ones) follow
# .clang-format; `bash scripts/check-format.sh --fix` rewrites them.
bash scripts/check-format.sh

echo "==> test"
# Each GoogleTest case is one CTest test (gtest_discover_tests), so tests run
# in parallel processes and a hanging one is stopped by its own timeout.
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" \
  --timeout "$TEST_TIMEOUT" --no-tests=error "$@"
