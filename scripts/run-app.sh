#!/usr/bin/env bash
# Builds everything and runs what there is to run.
#
# The application shell (radio/app: the entry point and the application
# delegate) does not exist yet, so there is no application to start. Until it
# does, this script builds the project and runs the benchmarks under bench/,
# each of which prints its figures. Settings: those of scripts/build.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_BUILD_DIR:-build}"

bash scripts/build.sh

echo
echo "The application shell does not exist yet: there is no application to run."
echo "What runs instead: the benchmarks under bench/."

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
