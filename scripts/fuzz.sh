#!/usr/bin/env bash
# Runs every libFuzzer target of a sanitizer build for a short time on seeds
# from the image corpus. The readers most exposed to strangers' files (JPEG,
# PNG) get longer.
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS]
# Without a build folder, one is configured with clang in build-fuzz.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build-fuzz}"
seconds="${2:-${PICTARO_FUZZ_SECONDS:-30}}"
if [ ! -d "$build/fuzz" ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: skipping the fuzz runs" >&2
    exit 0
  fi
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPICTARO_FUZZ=ON -DPICTARO_SANITIZE=ON -DPICTARO_TESTS=OFF -DPICTARO_GUI=OFF -DPICTARO_BENCH=OFF
  cmake --build "$build" -j "$(nproc)"
fi
corpus="${PICTARO_CORPUS_DIR:-$here/../shared/corpus}"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$here/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
shopt -s nullglob
fuzzers=("$build"/fuzz/*_fuzz)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "No fuzz targets in $build/fuzz (configure with -DPICTARO_FUZZ=ON)" >&2
  exit 1
fi
status=0
failures=()
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzz)
  seeds="$build/fuzz-seeds/$name"
  mkdir -p "$seeds"
  # Each target names the corpus files it starts from in fuzz/<name>.seeds.
  if [ -f "$here/fuzz/$name.seeds" ] && [ -d "$corpus" ]; then
    while read -r pattern; do
      [ -z "$pattern" ] && continue
      for f in "$corpus"/$pattern; do cp -n "$f" "$seeds"/ 2>/dev/null || true; done
    done < "$here/fuzz/$name.seeds"
  fi
  time_for=$seconds
  case "$name" in jpeg|png) time_for=$((seconds * 2)) ;; esac
  echo "==> Fuzzing $name for $time_for s"
  if ! "$fuzzer" -max_total_time="$time_for" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-seeds/$name-" "$seeds" > "$build/fuzz-$name.log" 2>&1; then
    tail -n 40 "$build/fuzz-$name.log"
    status=1
    failures+=("$name: $build/fuzz-$name.log; input: $(ls "$build/fuzz-seeds/$name"-* 2>/dev/null | tr '\n' ' ')")
  else
    grep -E "stat::number_of_executed_units|Done" "$build/fuzz-$name.log" | tail -n 2
  fi
done
if [ "$status" -ne 0 ]; then
  echo "Fuzz targets that failed (rerun one with: FUZZER INPUT):"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
