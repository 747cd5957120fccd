#!/usr/bin/env bash
# Times the cost of converting embedded colour profiles to sRGB. The photos
# are copied and tagged with an Adobe RGB-compatible profile (exiftool adds
# it without touching the pixels); each batch converts them all with one job:
#   resized:   website preset (fit 450x338): ColorProfile=0 (convert) against 2 (ignore)
#   full size: ImgResize=5 (no resize), JPEG out: the same two, every pixel converted
#
#   bench/color.sh [PICTARO] [PHOTO_FOLDER] [ROUNDS]
#
# The median of ROUNDS timed runs (after one warm-up) counts; CPU is the
# user + system time of pictaro.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pictaro="${1:-$here/build/bin/pictaro}"
photos="${2:-$here/../shared/corpus/photos}"
rounds="${3:-5}"
profile=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
cp "$photos"/*.jpg "$work/in/"
/usr/bin/exiftool -q -overwrite_original "-ICC_Profile<=$profile" "$work/in"/*.jpg
export PICTARO_CONFIG_DIR="$work/cfg"

run() {  # run NAME ARGS...: one batch into a fresh folder
  rm -rf "$work/out"
  "$pictaro" convert --jobs 1 --out "$work/out" "${@:2}" "$work/in" >/dev/null 2>&1
}

measure() {  # prints "wall cpu" of one run
  local t0 t1 before after me=$BASHPID
  before=$(awk '{print $16+$17}' "/proc/$me/stat")
  t0=$(date +%s.%N)
  run "$@"
  t1=$(date +%s.%N)
  after=$(awk '{print $16+$17}' "/proc/$me/stat")
  echo "$t0 $t1 $before $after" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.3f %.3f\n", $2-$1, ($4-$3)/hz}'
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

declare -A args=(
  [resized-convert]="--preset website --set ColorProfile=0"
  [resized-ignore]="--preset website --set ColorProfile=2"
  [full-convert]="--preset website --set ImgResize=5 --set ColorProfile=0"
  [full-ignore]="--preset website --set ImgResize=5 --set ColorProfile=2"
)
names=(resized-ignore resized-convert full-ignore full-convert)
for n in "${names[@]}"; do : >"$work/$n.w"; : >"$work/$n.c"; done
for ((r = 0; r <= rounds; r++)); do
  for n in "${names[@]}"; do
    # shellcheck disable=SC2086
    read -r w c < <(measure "$n" ${args[$n]})
    if [ "$r" -gt 0 ]; then echo "$w" >>"$work/$n.w"; echo "$c" >>"$work/$n.c"; fi
  done
done
printf '%s photos, %s rounds (median), whole batch:\n' "$(ls "$work/in" | wc -l)" "$rounds"
for n in "${names[@]}"; do
  printf '  %-16s wall %7.3f s  cpu %7.3f s\n' "$n" "$(median <"$work/$n.w")" "$(median <"$work/$n.c")"
done
for s in resized full; do
  awk -v a="$(median <"$work/$s-convert.c")" -v b="$(median <"$work/$s-ignore.c")" -v s="$s" \
    'BEGIN {printf "  %s: conversion costs %+.1f %% CPU\n", s, (a / b - 1) * 100}'
done
