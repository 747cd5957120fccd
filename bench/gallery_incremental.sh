#!/usr/bin/env bash
# Times making a Modern gallery again after one picture was added, against
# making it fresh: an album of N small pictures (default 2000 JPEGs of
# 640x480, drawn by the script; WxH sets another size), `pictaro gallery --style modern` into an
# empty folder, then the same folder again with one more picture. Only the
# new picture is made the second time; every page is written again (those
# that did not change are compared and left alone).
# Prints the median wall seconds of each and their ratio.
#   bench/gallery_incremental.sh [N] [RUNS] [WxH]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-2000}"
runs="${2:-3}"
size="${3:-640x480}"
pictaro="$here/build/bin/pictaro"
[ -x "$pictaro" ] || { echo "missing $pictaro" >&2; exit 2; }
work="$(mktemp -d /tmp/pictaro-bench-incremental.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/album" "$work/cfg"
/usr/bin/python3 - "$work/album" "$count" "$size" <<'PY'
import sys
from PIL import Image, ImageDraw
folder, count = sys.argv[1], int(sys.argv[2])
w, h = (int(v) for v in sys.argv[3].split("x"))
for i in range(count + 1):
    im = Image.new("RGB", (w, h), ((i * 37) % 256, (i * 91) % 256, (i * 53) % 256))
    d = ImageDraw.Draw(im)
    x = i % max(1, w // 2)
    d.ellipse((x, h // 12, x + w // 3, h - h // 12), fill=((i * 13) % 256, 200, 90))
    name = f"{folder}/photo{i:05d}.jpg" if i < count else f"{folder}/../added.jpg"
    im.save(name, quality=85)
PY
gallery() {
  PICTARO_CONFIG_DIR="$work/cfg" "$pictaro" gallery --quiet --style modern --out "$work/web" "$work/album" >/dev/null
}
fresh=() again=()
for _ in $(seq "$runs"); do
  rm -rf "$work/web" "$work/album/zz-added.jpg"
  mkdir -p "$work/web"
  s=$(date +%s.%N); gallery; e=$(date +%s.%N)
  fresh+=("$(awk -v a="$s" -v b="$e" 'BEGIN {print b - a}')")
  cp -p "$work/added.jpg" "$work/album/zz-added.jpg"
  s=$(date +%s.%N); gallery; e=$(date +%s.%N)
  again+=("$(awk -v a="$s" -v b="$e" 'BEGIN {print b - a}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
f=$(median "${fresh[@]}")
a=$(median "${again[@]}")
echo "== $count pictures of $size, $(nproc) cores, $runs runs each (median wall seconds)"
echo "fresh build:              $f"
echo "again with one added:     $a"
awk -v f="$f" -v a="$a" 'BEGIN {printf "ratio:                    %.1f %%\n", 100 * a / f}'
