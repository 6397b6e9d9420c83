#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer and AddressSanitizer
# in a build folder of their own, then runs each target for a bounded time and
# keeps what it finds: the growing corpus and the inputs that crashed, under
# a folder that git ignores. CI does not run this; each crash found becomes a
# small input under tests/fixtures/fuzz/<name>/ that the replay test
# (tests/fuzz) feeds to the same target in every build. See fuzz/README.md.
#
#   bash scripts/fuzz.sh                 # every target, a minute each
#   bash scripts/fuzz.sh fuzz_url        # only the targets named
#
# Settings (environment variables):
#   KESTREL_FUZZ_BUILD_DIR  the build folder (default: build-fuzz)
#   KESTREL_FUZZ_SECONDS    how long each target runs (default: 60)
#   KESTREL_FUZZ_OUT        where corpus and crashes are kept (default: fuzz-out)
#   KESTREL_FUZZ_ARGS       further libFuzzer options, e.g. "-max_len=2048"
#   KESTREL_FUZZ_CC, KESTREL_FUZZ_CXX  the compilers (default: clang-16 and
#                           clang++-16 when installed, else clang and clang++;
#                           clang 14 cannot capture structured bindings in
#                           lambdas, which the code does)
#   KESTREL_JOBS            parallel compile jobs (default: the number of cores)
#   KESTREL_SKIP_BUILD=1    run the targets already built
# Exits non-zero when a target crashed (the others still run).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR="${KESTREL_FUZZ_BUILD_DIR:-build-fuzz}"
SECONDS_PER_TARGET="${KESTREL_FUZZ_SECONDS:-60}"
OUT="${KESTREL_FUZZ_OUT:-fuzz-out}"
JOBS="${KESTREL_JOBS:-$(nproc)}"

# The fuzz build's own compiler: clang 16 with libFuzzer (the code captures
# structured bindings in lambdas, which clang 14 cannot compile). It is not a
# dependency of the normal build, so it is installed here and not by
# scripts/install-deps.sh.
if [ -z "${KESTREL_FUZZ_CXX:-}" ] && ! command -v clang++-16 > /dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "==> installing clang-16 and libclang-rt-16-dev for the fuzz build"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang-16 libclang-rt-16-dev </dev/null
fi
if command -v clang++-16 > /dev/null; then
  FUZZ_CC="${KESTREL_FUZZ_CC:-clang-16}"
  FUZZ_CXX="${KESTREL_FUZZ_CXX:-clang++-16}"
else
  FUZZ_CC="${KESTREL_FUZZ_CC:-clang}"
  FUZZ_CXX="${KESTREL_FUZZ_CXX:-clang++}"
fi

if [ "${KESTREL_SKIP_BUILD:-0}" != "1" ]; then
  echo "==> configure ($BUILD_DIR, $FUZZ_CXX with libFuzzer and AddressSanitizer)"
  # A folder made by another generator or compiler cannot be reused.
  if [ -f "$BUILD_DIR/CMakeCache.txt" ] && { ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$BUILD_DIR/CMakeCache.txt" ||
       ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$FUZZ_CXX")\$" "$BUILD_DIR/CMakeCache.txt"; }; then
    echo "    $BUILD_DIR was configured otherwise: starting it afresh"
    rm -rf "$BUILD_DIR"
  fi
  # Warnings are not errors here: the project's -Werror is for its g++ build,
  # and clang warns about other things.
  CC="$FUZZ_CC" CXX="$FUZZ_CXX" cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTREL_FUZZ=ON -DKESTREL_WERROR=OFF -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
  echo "==> build"
  cmake --build "$BUILD_DIR" --parallel "$JOBS" --target kestrel_fuzz_targets
fi

# The targets: the arguments, else every fuzz_* executable of the build.
targets=()
if [ "$#" -gt 0 ]; then
  for name in "$@"; do
    found="$(find "$BUILD_DIR/fuzz" -type f -perm -u+x -name "$name" | head -n 1)"
    [ -n "$found" ] || { echo "no fuzz target named $name in $BUILD_DIR" >&2; exit 2; }
    targets+=("$found")
  done
else
  while IFS= read -r found; do targets+=("$found"); done \
    < <(find "$BUILD_DIR/fuzz" -type f -perm -u+x -name 'fuzz_*' | sort)
fi
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz targets in $BUILD_DIR" >&2; exit 2; }

# GLib keeps process-wide allocations it never frees; they are not leaks of ours.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:${LSAN_OPTIONS:-}"
export KESTREL_AUDIO_SINK="${KESTREL_AUDIO_SINK:-fakesink sync=true}"
# Stack traces with names and lines: the runtime looks for the symbolizer
# beside its own clang, where Debian's clang-16 package has none.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  for symbolizer in llvm-symbolizer-16 llvm-symbolizer; do
    if command -v "$symbolizer" > /dev/null; then
      ASAN_SYMBOLIZER_PATH="$(command -v "$symbolizer")"
      export ASAN_SYMBOLIZER_PATH
      break
    fi
  done
fi

crashed=()
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  short="${name#fuzz_}"
  corpus="$OUT/$name/corpus"
  crashes="$OUT/$name/crashes"
  mkdir -p "$corpus" "$crashes"
  # The kept inputs of the replay test seed the run (read only).
  seeds=()
  [ -d "tests/fixtures/fuzz/$short" ] && seeds+=("tests/fixtures/fuzz/$short")
  [ -d "fuzz/$short/corpus" ] && seeds+=("fuzz/$short/corpus")
  echo "==> $name for ${SECONDS_PER_TARGET}s (log: $OUT/$name/log.txt)"
  before="$(find "$crashes" -type f | wc -l)"
  # shellcheck disable=SC2086  # KESTREL_FUZZ_ARGS is a list of options
  if "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 -rss_limit_mb=2560 \
       -artifact_prefix="$crashes/" -print_final_stats=1 ${KESTREL_FUZZ_ARGS:-} \
       "$corpus" "${seeds[@]}" > "$OUT/$name/log.txt" 2>&1; then
    echo "    no crash; corpus: $(find "$corpus" -type f | wc -l) inputs"
  else
    crashed+=("$name")
    echo "    CRASH: new inputs in $crashes:"
    after="$(find "$crashes" -type f | wc -l)"
    # shellcheck disable=SC2012  # libFuzzer's artifact names are plain
    ls -t "$crashes" | head -n "$((after - before))" | sed "s|^|      $crashes/|"
    grep -m 5 -E 'ERROR: |fuzz check failed|SUMMARY' "$OUT/$name/log.txt" | sed 's/^/      /' || true
  fi
done

if [ "${#crashed[@]}" -gt 0 ]; then
  echo "==> crashed: ${crashed[*]}"
  exit 1
fi
echo "==> no crashes"
