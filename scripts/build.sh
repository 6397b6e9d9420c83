#!/usr/bin/env bash
# Installs the dependencies, configures with Ninja and builds everything.
# Shared by scripts/test.sh and scripts/run-app.sh; safe to run again.
#
# Settings (environment variables):
#   KESTREL_BUILD_DIR    the build folder (default: build)
#   KESTREL_BUILD_TYPE   the CMake build type (default: RelWithDebInfo)
#   KESTREL_JOBS         parallel compile jobs (default: the number of cores)
#   KESTREL_CMAKE_ARGS   further arguments to cmake, e.g. "-DKESTREL_SANITIZE=ON"
#   KESTREL_SKIP_DEPS=1  do not look at the Debian packages at all
#   KESTREL_TARGETS      the targets to build, separated by spaces (default: every one)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_BUILD_DIR:-build}"
BUILD_TYPE="${KESTREL_BUILD_TYPE:-RelWithDebInfo}"
JOBS="${KESTREL_JOBS:-$(nproc)}"

if [ "${KESTREL_SKIP_DEPS:-0}" != "1" ]; then
  echo "==> dependencies"
  bash scripts/install-deps.sh
fi

echo "==> configure ($BUILD_DIR, $BUILD_TYPE)"
# A folder configured by another generator cannot be reused by Ninja.
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$BUILD_DIR/CMakeCache.txt"; then
  echo "    $BUILD_DIR was configured by another generator: starting it afresh"
  rm -rf "$BUILD_DIR"
fi
# shellcheck disable=SC2086  # KESTREL_CMAKE_ARGS is a list of arguments
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" ${KESTREL_CMAKE_ARGS:-}

if [ -n "${KESTREL_TARGETS:-}" ]; then
  echo "==> build ($KESTREL_TARGETS)"
  # shellcheck disable=SC2086  # KESTREL_TARGETS is a list of targets
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target $KESTREL_TARGETS
else
  echo "==> build"
  cmake --build "$BUILD_DIR" --parallel "$JOBS"
fi
