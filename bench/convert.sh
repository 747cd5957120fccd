#!/usr/bin/env bash
# Times whole batch conversions into a 640x480 box, JPEG quality 75, in one
# run on the same files: our convert (one job and the default number of jobs,
# each with and without --fast) against ImageMagick's mogrify
# (single-threaded and default), GraphicsMagick's mogrify and vipsthumbnail
# (single-threaded and default). Prints median wall seconds, CPU seconds
# (user + system) and ratios.
#   bench/convert.sh [PHOTO_DIR] [RUNS] [photos|small1000|all]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos="${1:-$here/../shared/corpus/photos}"
runs="${2:-3}"
sets="${3:-all}"
pictaro="${PICTARO:-$here/build/bin/pictaro}"  # PICTARO: another build to time
work="$(mktemp -d /tmp/pictaro-bench-convert.XXXXXX)"
trap 'rm -rf "$work"' EXIT
for tool in /usr/bin/hyperfine /usr/bin/mogrify /usr/bin/gm /usr/bin/vipsthumbnail "$pictaro"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done

mkdir -p "$work/photos" "$work/small" "$work/cfg"
cp "$photos"/*.jpg "$work/photos/"
# 1000 small photos of 1024x768: one centre crop of each photo, copied in
# turn until there are 1000.
make_small_set() {
  local i=0 n=0 f b
  for f in "$work"/photos/*.jpg; do
    /usr/bin/convert "$f" -resize 1024x768^ -gravity center -extent 1024x768 -quality 90 "$work/small/base$i.jpg"
    i=$((i + 1))
  done
  while [ $n -lt 1000 ]; do
    for b in "$work"/small/base*.jpg; do
      n=$((n + 1))
      if [ $n -gt 1000 ]; then break; fi
      cp "$b" "$work/small/p$(printf %04d $n).jpg"
    done
  done
  rm -f "$work"/small/base*.jpg
}

bench_set() {
  local name="$1" src="$2"
  local out="$work/out"
  local conv="PICTARO_CONFIG_DIR=$work/cfg $pictaro convert --quiet --preset website --set ImgFormat=1 --set ImgResize=0 --set ImgQuality=75 --set OutOverwrite=1 --set OutRename=0 --out $out"
  local fit="-filter Quadratic -resize 640x480 -quality 75"  # Quadratic is our Bell filter
  # (gm puts the whole input path under -output-directory: it gets relative names.)
  echo
  echo "== $name: $(ls "$src" | wc -l) files; $runs runs each"
  /usr/bin/hyperfine --warmup 1 --runs "$runs" --export-json "$work/$name.json" \
    --prepare "rm -rf $out; mkdir -p $out" \
    -n "magick-1thread" "MAGICK_THREAD_LIMIT=1 /usr/bin/mogrify -path $out $fit $src/*.jpg" \
    -n "magick-default" "/usr/bin/mogrify -path $out $fit $src/*.jpg" \
    -n "graphicsmagick" "cd $src && /usr/bin/gm mogrify -output-directory $out $fit *.jpg" \
    -n "vips-1thread" "VIPS_CONCURRENCY=1 /usr/bin/vipsthumbnail $src/*.jpg -s 640x480 -o $out/%s.jpg[Q=75]" \
    -n "vips-default" "/usr/bin/vipsthumbnail $src/*.jpg -s 640x480 -o $out/%s.jpg[Q=75]" \
    -n "pictaro-1job" "$conv --jobs 1 $src" \
    -n "pictaro-default" "$conv $src" \
    -n "pictaro-fast-1job" "$conv --fast --jobs 1 $src" \
    -n "pictaro-fast-default" "$conv --fast $src" >/dev/null
  /usr/bin/python3 - "$work/$name.json" <<'PY'
import json, statistics, sys
res = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def cpu(r):
    if isinstance(r.get("user"), list):
        return statistics.median([u + s for u, s in zip(r["user"], r["system"])])
    return r["user"] + r["system"]
base = res["magick-1thread"]
print(f"{'command':22} {'wall s':>8} {'cpu s':>8} {'wall/magick-1':>14} {'cpu/magick-1':>13}")
for name, r in res.items():
    print(f"{name:22} {r['median']:8.3f} {cpu(r):8.3f} {r['median'] / base['median']:14.2f} {cpu(r) / cpu(base):13.2f}")
print()
print("pictaro / peer (wall, cpu):")
for a, b in [("pictaro-fast-1job", "vips-1thread"), ("pictaro-fast-default", "vips-default"),
             ("pictaro-1job", "magick-1thread"), ("pictaro-default", "magick-default"),
             ("pictaro-fast-1job", "pictaro-1job")]:
    print(f"  {a:22} / {b:16} {res[a]['median'] / res[b]['median']:6.2f} {cpu(res[a]) / cpu(res[b]):6.2f}")
PY
}

case "$sets" in
  photos) bench_set photos "$work/photos" ;;
  small1000) make_small_set; bench_set small1000 "$work/small" ;;
  *) bench_set photos "$work/photos"; make_small_set; bench_set small1000 "$work/small" ;;
esac
