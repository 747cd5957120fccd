#!/usr/bin/env bash
# How far --fast pixels are from the exact path: converts every photo into
# the 640x480 box as PNG (lossless, so only the decode and resample differ),
# once exactly and once with --fast, and prints per photo the PSNR and the
# largest difference of one sample (0-255), with ImageMagick's compare.
#   bench/fast_error.sh [PHOTO_DIR] [BOX]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos="${1:-$here/../shared/corpus/photos}"
box="${2:-640x480}"
pictaro="${PICTARO:-$here/build/bin/pictaro}"
work="$(mktemp -d /tmp/pictaro-fast-error.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/exact" "$work/fast" "$work/cfg"
conv=(env "PICTARO_CONFIG_DIR=$work/cfg" "$pictaro" convert --quiet --preset website --set ImgFormat=4
      --set ImgResize=4 --set "ImgWidth=${box%x*}" --set "ImgHeight=${box#*x}" --set OutOverwrite=1 --set OutRename=0)
"${conv[@]}" --out "$work/exact" "$photos"
"${conv[@]}" --fast --out "$work/fast" "$photos"
printf '%-42s %8s %8s\n' photo "PSNR dB" "max err"
for f in "$work"/exact/*.png; do
  name="$(basename "$f")"
  psnr=$(/usr/bin/compare -metric PSNR "$f" "$work/fast/$name" null: 2>&1 || true)
  # PAE prints "absolute (normalised)": the normalised value times 255.
  pae=$(/usr/bin/compare -metric PAE "$f" "$work/fast/$name" null: 2>&1 || true)
  max=$(echo "$pae" | sed -E 's/.*\(([0-9.e+-]+)\).*/\1/' | awk '{printf "%d", $1 * 255 + 0.5}')
  printf '%-42s %8.2f %8s\n' "$name" "$psnr" "$max"
done | tee "$work/table"
# Photos decoded at full size by --fast too (PSNR inf) are left out of the mean.
awk '{if ($3 > m) m = $3; if ($2 != "inf") {p += $2; n++}} END {printf "%-42s %8.2f %8d\n", "mean PSNR (differing photos) / largest error", p / n, m}' "$work/table"
