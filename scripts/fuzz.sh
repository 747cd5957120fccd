#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds on
# the seeds from the image corpus.   scripts/fuzz.sh [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
build="$here/build-fuzz"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: skipping the fuzz runs" >&2
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPICTARO_FUZZ=ON -DPICTARO_SANITIZE=ON -DPICTARO_TESTS=OFF -DPICTARO_GUI=OFF -DPICTARO_BENCH=OFF
fi
cmake --build "$build" -j "$(nproc)"
corpus="${PICTARO_CORPUS_DIR:-$here/../shared/corpus}"
shopt -s nullglob
for fuzzer in "$build"/fuzz/*_fuzz; do
  name=$(basename "$fuzzer" _fuzz)
  seeds="$build/seeds/$name"
  mkdir -p "$seeds"
  # Each target names the corpus folders it reads in a file beside its source.
  if [ -f "$here/fuzz/$name.seeds" ] && [ -d "$corpus" ]; then
    while read -r folder; do
      [ -z "$folder" ] && continue
      cp -n "$corpus"/$folder "$seeds"/ 2>/dev/null || true
    done < "$here/fuzz/$name.seeds"
  fi
  echo "==> Fuzzing $name for $seconds s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$seeds" 2>&1 | tail -n 12
done
