#!/usr/bin/env bash
# Times whole-photo conversions in one run and prints per-photo times and
# ratios: pictaro image (fit into 640x480 with the Bell filter, JPEG quality
# 75) against single-threaded ImageMagick with the same filter (which it
# calls Quadratic) and against vipsthumbnail (one thread). vipsthumbnail
# shrinks JPEGs while decoding, so pictaro's --fast mode (the same trick) is
# timed too.
#
#   bench/image.sh [PICTARO] [PHOTO_FOLDER] [ROUNDS]
#
# Each tool converts every photo once per round; the median round counts.
# CPU is user + system time of the tool's processes, wall the elapsed time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
pictaro="${1:-$here/build/bin/pictaro}"
photos="${2:-$here/../shared/corpus/photos}"
rounds="${3:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
shopt -s nullglob
files=("$photos"/*.jpg)
[ ${#files[@]} -gt 0 ] || { echo "no photos in $photos" >&2; exit 1; }
export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1

run_ours()     { for f in "${files[@]}"; do "$pictaro" image "$f" -o "$out/p.jpg" --fit 640x480 --filter bell --quality 75; done; }
run_ours_fast(){ for f in "${files[@]}"; do "$pictaro" image "$f" -o "$out/f.jpg" --fit 640x480 --filter bell --quality 75 --fast; done; }
run_magick()   { for f in "${files[@]}"; do /usr/bin/convert "$f" -filter Quadratic -resize 640x480 -quality 75 "$out/m.jpg"; done; }
run_vips()     { for f in "${files[@]}"; do /usr/bin/vipsthumbnail "$f" -s 640x480 -o "$out/v.jpg[Q=75]"; done; }

# Prints "wall cpu" in seconds for one round of the named function.
measure() {
  local t0 t1 before after me=$BASHPID
  before=$(awk '{print $14+$15+$16+$17}' "/proc/$me/stat")
  t0=$(date +%s.%N)
  "$1" >/dev/null 2>&1
  t1=$(date +%s.%N)
  # Children's user+system ticks (fields 16, 17) of this shell after the round.
  after=$(awk '{print $14+$15+$16+$17}' "/proc/$me/stat")
  echo "$t0 $t1 $before $after" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.4f %.4f\n", $2-$1, ($4-$3)/hz}'
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

declare -A wall cpu
tools=(ours magick vips ours_fast)
for t in "${tools[@]}"; do : >"$out/$t.w"; : >"$out/$t.c"; done
for ((r = 0; r <= rounds; r++)); do
  for t in "${tools[@]}"; do
    read -r w c < <(measure "run_$t")
    if [ "$r" -gt 0 ]; then echo "$w" >>"$out/$t.w"; echo "$c" >>"$out/$t.c"; fi  # round 0 warms the caches
  done
done
n=${#files[@]}
for t in "${tools[@]}"; do
  wall[$t]=$(median <"$out/$t.w")
  cpu[$t]=$(median <"$out/$t.c")
done
printf '%d photos, %d rounds (median), per photo:\n' "$n" "$rounds"
for t in "${tools[@]}"; do
  awk -v t="$t" -v w="${wall[$t]}" -v c="${cpu[$t]}" -v n="$n" \
    'BEGIN {printf "  %-10s wall %7.1f ms   cpu %7.1f ms\n", t, 1000*w/n, 1000*c/n}'
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
echo "ratios (wall / cpu):"
echo "  pictaro / ImageMagick -filter Quadratic:   $(ratio "${wall[ours]}" "${wall[magick]}") / $(ratio "${cpu[ours]}" "${cpu[magick]}")"
echo "  pictaro / vipsthumbnail:                   $(ratio "${wall[ours]}" "${wall[vips]}") / $(ratio "${cpu[ours]}" "${cpu[vips]}")"
echo "  pictaro --fast / vipsthumbnail:            $(ratio "${wall[ours_fast]}" "${wall[vips]}") / $(ratio "${cpu[ours_fast]}" "${cpu[vips]}")"
