#!/usr/bin/env bash
# Times whole batch conversions, in one run on the same files: our convert
# (one job and the default number of jobs) against ImageMagick's mogrify
# (single-threaded and default), GraphicsMagick's mogrify and vipsthumbnail.
# Prints seconds and ratios against single-threaded ImageMagick.
#   bench/convert.sh [PHOTO_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos="${1:-$here/../shared/corpus/photos}"
runs="${2:-3}"
pictaro="$here/build/bin/pictaro"
work="$(mktemp -d /tmp/pictaro-bench-convert.XXXXXX)"
trap 'rm -rf "$work"' EXIT
for tool in /usr/bin/hyperfine /usr/bin/mogrify /usr/bin/gm /usr/bin/vipsthumbnail "$pictaro"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done

mkdir -p "$work/photos" "$work/small" "$work/cfg"
cp "$photos"/*.jpg "$work/photos/"
# 1000 small photos of 1024x768: 20 different crops, 50 copies each.
i=0
for f in "$work"/photos/*.jpg; do
  /usr/bin/convert "$f" -resize 1024x768^ -gravity center -extent 1024x768 -quality 90 "$work/small/base$i.jpg"
  i=$((i + 1))
done
n=0
for k in $(seq 1 50); do
  for b in "$work"/small/base*.jpg; do
    n=$((n + 1))
    [ $n -gt 1000 ] && break 2
    cp "$b" "$work/small/p$(printf %04d $n).jpg"
  done
done
rm -f "$work"/small/base*.jpg

bench_set() {
  local name="$1" src="$2"
  local out="$work/out"
  local conv="PICTARO_CONFIG_DIR=$work/cfg $pictaro convert --quiet --preset website --set ImgResize=0 --set ImgQuality=75 --set OutOverwrite=1 --set OutRename=0 --out $out"
  echo
  echo "== $name: $(ls "$src" | wc -l) files"
  /usr/bin/hyperfine --warmup 1 --runs "$runs" --export-json "$work/$name.json" \
    --prepare "rm -rf $out; mkdir -p $out" \
    -n "magick-1thread" "MAGICK_THREAD_LIMIT=1 /usr/bin/mogrify -path $out -resize 640x480 -quality 75 $src/*.jpg" \
    -n "magick-default" "/usr/bin/mogrify -path $out -resize 640x480 -quality 75 $src/*.jpg" \
    -n "graphicsmagick" "/usr/bin/gm mogrify -output-directory $out -resize 640x480 -quality 75 $src/*.jpg" \
    -n "vipsthumbnail" "/usr/bin/vipsthumbnail $src/*.jpg -s 640x480 -o $out/%s.jpg[Q=75]" \
    -n "pictaro-1job" "$conv --jobs 1 $src" \
    -n "pictaro-default" "$conv $src" >/dev/null
  /usr/bin/python3 - "$work/$name.json" <<'PY'
import json, sys
res = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = res["magick-1thread"]["median"]
print(f"{'command':18} {'median s':>9} {'vs magick-1thread':>18}")
for name, r in res.items():
    print(f"{name:18} {r['median']:9.3f} {r['median'] / base:18.2f}")
PY
}

bench_set photos "$work/photos"
bench_set small1000 "$work/small"
