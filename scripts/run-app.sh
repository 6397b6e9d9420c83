#!/usr/bin/env bash
# Builds everything and runs what there is to run.
#
# The application shell (radio/app: the entry point and the application
# delegate) does not exist yet. Until it does, this script builds the
# project and shows the radio player, the application's first screen, with
# kestrel-screens (tools/screens) against the development server started in
# that program:
#   - with a display (DISPLAY or WAYLAND_DISPLAY set): the player in a
#     window, until the window is closed;
#   - headless: the player's picture written to $KESTREL_PLAYER_SNAPSHOT
#     (by default <build>/run-app-player.png), then the benchmarks under
#     bench/, each of which prints its figures.
# Settings: those of scripts/build.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_BUILD_DIR:-build}"
SCREENS="$BUILD_DIR/tools/screens/kestrel-screens"

bash scripts/build.sh

echo
echo "The application shell does not exist yet: what runs is its first screen, the radio player."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "==> $SCREENS KRRadioPlayerViewController (close the window to end)"
  exec "$SCREENS" KRRadioPlayerViewController
fi

SNAPSHOT="${KESTREL_PLAYER_SNAPSHOT:-$BUILD_DIR/run-app-player.png}"
echo "No display: the player's picture goes to $SNAPSHOT"
# Status 3: the screen was not ready in time; its picture is written all the same.
status=0
"$SCREENS" KRRadioPlayerViewController --snapshot "$SNAPSHOT" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "kestrel-screens failed (status $status)" >&2
  exit "$status"
fi
echo "Wrote $SNAPSHOT"

echo
echo "What runs next: the benchmarks under bench/."
mapfile -t benchmarks < <(find "$BUILD_DIR/bench" -type f -perm -u+x -not -path '*/CMakeFiles/*' 2>/dev/null | sort)
if [ "${#benchmarks[@]}" -eq 0 ]; then
  echo "No benchmark is built yet."
  exit 0
fi
for benchmark in "${benchmarks[@]}"; do
  echo
  echo "==> $benchmark"
  "$benchmark"
done
