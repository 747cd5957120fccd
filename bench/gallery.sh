#!/usr/bin/env bash
# Times a whole thumbnail gallery of the corpus photos (thumbnails in a
# 100-pixel box, smaller copies in a 640-pixel box, both JPEG quality 80)
# against the same two pictures per photo made by ImageMagick
# (convert -thumbnail / -resize) and by vipsthumbnail, in one run on the
# same files, with one thread and with one thread per core. pictaro runs with
# --fast (JPEGs decoded at a reduced DCT scale, as vipsthumbnail does) and,
# once, with its default full decode.
# Prints median wall seconds, CPU seconds (user + system) and ratios.
#   bench/gallery.sh [PHOTO_DIR] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photos="${1:-$here/../shared/corpus/photos}"
runs="${2:-5}"
pictaro="$here/build/bin/pictaro"
work="$(mktemp -d /tmp/pictaro-bench-gallery.XXXXXX)"
trap 'rm -rf "$work"' EXIT
for tool in /usr/bin/hyperfine /usr/bin/convert /usr/bin/vipsthumbnail /usr/bin/xargs "$pictaro"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
cores="$(nproc)"
mkdir -p "$work/photos" "$work/cfg"
cp "$photos"/*.jpg "$work/photos/"
out="$work/out"

# ImageMagick: the thumbnail and the smaller copy of one photo.
cat >"$work/magick-one.sh" <<'SH'
#!/bin/sh
b="$(basename "$1" .jpg)"
/usr/bin/convert "$1" -thumbnail 100x100 -quality 80 "$2/tn_$b.jpg"
/usr/bin/convert "$1" -resize 640x640 -quality 80 "$2/tn_${b}_sm.jpg"
SH
chmod +x "$work/magick-one.sh"
magick_jobs() {  # $1: processes at a time, each with one thread
  echo "sh -c 'ls $work/photos/*.jpg | MAGICK_THREAD_LIMIT=1 /usr/bin/xargs -P $1 -I{} $work/magick-one.sh {} $out'"
}
vips() {  # $1: threads
  echo "sh -c 'VIPS_CONCURRENCY=$1 /usr/bin/vipsthumbnail $work/photos/*.jpg -s 100x100 -o $out/tn_%s.jpg[Q=80] &&
    VIPS_CONCURRENCY=$1 /usr/bin/vipsthumbnail $work/photos/*.jpg -s 640x640 -o $out/tn_%s_sm.jpg[Q=80]'"
}
gallery="PICTARO_CONFIG_DIR=$work/cfg $pictaro gallery --quiet --set Format=1 --set Width=100 --set OrgWidth=640 \
  --set SmallerOrg=1 --set Thumbnail=1 --out $out"

echo "== $(ls "$work/photos" | wc -l) photos from $photos; $cores cores; $runs runs each"
/usr/bin/hyperfine --warmup 1 --runs "$runs" --export-json "$work/result.json" \
  --prepare "rm -rf $out; mkdir -p $out" \
  -n "magick-1thread" "$(magick_jobs 1)" \
  -n "magick-${cores}procs" "$(magick_jobs "$cores")" \
  -n "magick-default" "sh -c 'for f in $work/photos/*.jpg; do $work/magick-one.sh \$f $out; done'" \
  -n "vips-1thread" "$(vips 1)" \
  -n "vips-default" "$(vips "$cores")" \
  -n "pictaro-1job" "sh -c '$gallery --fast --jobs 1 $work/photos'" \
  -n "pictaro-${cores}jobs" "sh -c '$gallery --fast --jobs $cores $work/photos'" \
  -n "pictaro-1job-full" "sh -c '$gallery --jobs 1 $work/photos'" >/dev/null
/usr/bin/python3 - "$work/result.json" "$cores" <<'PY'
import json, statistics, sys
res = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
cores = sys.argv[2]
cpu = {n: statistics.median([u + s for u, s in zip(r["user"], r["system"])]) if "user" in r and isinstance(r["user"], list)
       else r["user"] + r["system"] for n, r in res.items()}
print(f"{'command':18} {'wall s':>8} {'cpu s':>8}")
for name, r in res.items():
    print(f"{name:18} {r['median']:8.3f} {cpu[name]:8.3f}")
print()
print("pictaro / peer with the same number of threads (wall, cpu):")
pairs = [("pictaro-1job", "magick-1thread"), (f"pictaro-{cores}jobs", f"magick-{cores}procs"),
         (f"pictaro-{cores}jobs", "magick-default"), ("pictaro-1job", "vips-1thread"),
         (f"pictaro-{cores}jobs", "vips-default"), ("pictaro-1job-full", "magick-1thread"),
         ("pictaro-1job-full", "vips-1thread")]
for a, b in pairs:
    print(f"  {a:16} / {b:16} {res[a]['median'] / res[b]['median']:6.2f} {cpu[a] / cpu[b]:6.2f}")
PY
