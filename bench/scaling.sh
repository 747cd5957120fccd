#!/usr/bin/env bash
# How the cost of a batch grows with the number of files: CPU time (user +
# system of pictaro and its threads) per file for N tiny JPEGs (16x16, all
# different files of one folder) through `pictaro convert`, and through its
# plan alone (`--dry-run`: names, clash checks, the per-file line). A linear
# program spends the same time per file for any N; the last column is the
# ratio to the smallest N.
#
#   bench/scaling.sh [N...]        (default: 1000 5000 20000)
#
# Environment: PICTARO (another build), RUNS (runs per N, median; default 3).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pictaro="${PICTARO:-$here/build/bin/pictaro}"
runs="${RUNS:-3}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 5000 20000)
[ -x "$pictaro" ] || { echo "missing $pictaro" >&2; exit 2; }
work="$(mktemp -d /tmp/pictaro-bench-scaling.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cfg"

/usr/bin/convert -size 16x16 gradient:red-blue -quality 90 "$work/tiny.jpg"

# Prints the median "cpu-seconds" of RUNS runs of the command (its output
# discarded); the folder $fresh, when set, is removed before each run.
fresh=""
median_cpu() {
  local times=() t
  for _ in $(seq "$runs"); do
    [ -z "$fresh" ] || rm -rf "$fresh"
    /usr/bin/time -o "$work/time" -f '%U %S' "$@" >/dev/null 2>&1 || true
    t=$(tail -1 "$work/time" | awk '{print $1 + $2}')
    times+=("$t")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

echo "pictaro: $pictaro; load: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, median"
printf '%8s %14s %16s %8s %14s %16s %8s\n' files "convert cpu s" "ms per file" ratio "plan cpu s" "ms per file" ratio
base_convert="" base_plan=""
for n in "${sizes[@]}"; do
  src="$work/in$n"
  mkdir -p "$src"
  /usr/bin/python3 - "$work/tiny.jpg" "$src" "$n" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for i in range(int(sys.argv[3])):
    with open(f"{sys.argv[2]}/p{i:06d}.jpg", "wb") as f:
        f.write(data)
PY
  out="$work/out"
  conv=(env PICTARO_CONFIG_DIR="$work/cfg" "$pictaro" convert --quiet --preset website --set ImgFormat=1
        --set ImgResize=0 --set ImgQuality=75 --set OutOverwrite=1 --set OutRename=0 --out "$out")
  rm -rf "$out"
  cpu_plan=$(median_cpu "${conv[@]}" --dry-run "$src")
  # Each run writes into a fresh folder: every output is a new file.
  fresh="$out"
  cpu_conv=$(median_cpu "${conv[@]}" "$src")
  fresh=""
  rm -rf "$src" "$out"
  per_conv=$(awk -v c="$cpu_conv" -v n="$n" 'BEGIN {printf "%.4f", 1000 * c / n}')
  per_plan=$(awk -v c="$cpu_plan" -v n="$n" 'BEGIN {printf "%.4f", 1000 * c / n}')
  : "${base_convert:=$per_conv}" "${base_plan:=$per_plan}"
  printf '%8d %14.3f %16s %8.2f %14.3f %16s %8.2f\n' "$n" "$cpu_conv" "$per_conv" \
    "$(awk -v a="$per_conv" -v b="$base_convert" 'BEGIN {print a / b}')" "$cpu_plan" "$per_plan" \
    "$(awk -v a="$per_plan" -v b="$base_plan" 'BEGIN {print a / b}')"
done
