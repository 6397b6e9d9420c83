#!/usr/bin/env bash
# Runs a command under a wall clock moved to DATE (which then goes on at its
# usual pace): the build's moved clock (tests/support/movedclock) is
# preloaded into the command and every process it starts. The monotonic
# clocks stay as they are. Nothing is shared between the processes, so a
# process killed at any point leaves the others as they were.
#
#   bash scripts/moved-clock.sh '2031-02-28 23:59:00' ctest --test-dir build -L radio_screens_tests
#
# Settings: KESTREL_BUILD_DIR, the build folder (default: build).
set -euo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: bash scripts/moved-clock.sh DATE COMMAND [ARGUMENT...]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
library="$build/tests/support/libkestrel_moved_clock.so"
if [ ! -f "$library" ]; then
  echo "moved-clock.sh: $library is not built (cmake --build $build --target kestrel_moved_clock)" >&2
  exit 2
fi
if ! target="$(date -d "$1" +%s)"; then
  echo "moved-clock.sh: \"$1\" is not a date" >&2
  exit 2
fi
shift
offset=$((target - $(date +%s)))
exec env LD_PRELOAD="$library${LD_PRELOAD:+:$LD_PRELOAD}" KESTREL_CLOCK_OFFSET_SECONDS="$offset" "$@"
