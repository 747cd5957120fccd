#!/usr/bin/env bash
# Runs every libFuzzer target of a sanitizer build for a short time on seeds
# from the image corpus. The readers most exposed to strangers' files (JPEG,
# PNG) get longer. As many targets run at once as there are cores
# (PICTARO_FUZZ_JOBS).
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
parallel="${PICTARO_FUZZ_JOBS:-$(nproc)}"
status=0
failures=()
declare -A running=()  # pid -> target name

# Waits for one fuzz run to end and reports it.
reap_one() {
  local pid rc=0 name
  wait -n -p pid "${!running[@]}" || rc=$?
  name=${running[$pid]}
  unset "running[$pid]"
  if [ "$rc" -ne 0 ]; then
    echo "==> Fuzzing $name FAILED:"
    tail -n 40 "$build/fuzz-$name.log"
    status=1
    local inputs=("$build/fuzz-seeds/$name"-*)
    failures+=("$name: $build/fuzz-$name.log; input: ${inputs[*]:-none saved}")
  else
    echo "==> Fuzzing $name: $(grep -E "^Done" "$build/fuzz-$name.log" | tail -n 1)"
  fi
}

# One run per core at a time: each target still gets its full time.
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
  # Files that once crashed or hung a reader are seeds for every target.
  for f in "$here"/tests/imaging/crashers/*.*; do cp -n "$f" "$seeds"/ 2>/dev/null || true; done
  time_for=$seconds
  case "$name" in jpeg|png) time_for=$((seconds * 2)) ;; esac
  [ ${#running[@]} -ge "$parallel" ] && reap_one
  echo "==> Fuzzing $name for $time_for s"
  "$fuzzer" -max_total_time="$time_for" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-seeds/$name-" "$seeds" > "$build/fuzz-$name.log" 2>&1 &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do reap_one; done
if [ "$status" -ne 0 ]; then
  echo "Fuzz targets that failed (rerun one with: FUZZER INPUT):"
  printf '  %s\n' "${failures[@]}"
  echo "Once mended, keep each input (if small) as tests/imaging/crashers/<format>_<fault>.<ext>;"
  echo "the imaging tests (ReaderCrashers.*) then read it with every reader on every run."
fi
exit $status
