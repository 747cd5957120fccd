#!/usr/bin/env bash
# Times TIFF decoding as whole processes, in one run on the same files: our
# reader (decode and write the pixels as PPM) against libtiff's tiff2rgba
# (decode and write an uncompressed RGBA TIFF) and single-threaded
# ImageMagick (decode and write PPM). Prints seconds and ratios ours/theirs.
#   bench/tiff_decode.sh [RUNS]
# Needs a build with the benchmarks (build/bench/tiff_decode_bench).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-10}"
ours="$here/build/bench/tiff_decode_bench"
photo="$here/../shared/corpus/photos/Kleiber_by_Lukas_Baubkus.jpg"
text=/usr/share/common-licenses/GPL-3
# Outputs go to memory where possible, so disk writes do not blur the figures.
tmp=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
work="$(mktemp -d "$tmp/pictaro-bench-tiff.XXXXXX")"
trap 'rm -rf "$work"' EXIT
for tool in /usr/bin/hyperfine /usr/bin/tiffcp /usr/bin/tiff2rgba /usr/bin/convert /usr/bin/python3 "$ours"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done

# A 2480x3508 (A4 at 300 dpi) page of text, Group 4; a 3000x2000 photo as
# LZW with the horizontal predictor and uncompressed.
/usr/bin/python3 - "$text" "$work/page.tif" <<'PY'
import sys
from PIL import Image, ImageDraw, ImageFont
lines = open(sys.argv[1]).read().splitlines()
page = Image.new("1", (2480, 3508), 1)
draw = ImageDraw.Draw(page)
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 34)
y, i = 150, 0
while y < 3508 - 150:
    draw.text((180, y), lines[i % len(lines)], font=font, fill=0)
    y += 42
    i += 1
page.save(sys.argv[2], compression="raw")
PY
/usr/bin/tiffcp -c g4 "$work/page.tif" "$work/fax_g4.tif"
/usr/bin/convert "$photo" -resize '3000x2000!' -depth 8 -compress none "$work/photo.tif"
/usr/bin/tiffcp -c none "$work/photo.tif" "$work/rgb_none.tif"
/usr/bin/tiffcp -c lzw:2 "$work/photo.tif" "$work/rgb_lzw_predictor.tif"

for name in fax_g4 rgb_lzw_predictor rgb_none; do
  in="$work/$name.tif"
  echo
  echo "== $name: $(/usr/bin/tiffinfo "$in" 2>/dev/null | grep -E 'Image Width|Compression' | tr -s ' ' | tr '\n' ' ')"
  /usr/bin/hyperfine --warmup 2 --runs "$runs" --export-json "$work/$name.json" \
    -n "pictaro" "$ours decode $in $work/ours.ppm" \
    -n "tiff2rgba" "/usr/bin/tiff2rgba -c none $in $work/rgba.tif" \
    -n "convert-1thread" "env MAGICK_THREAD_LIMIT=1 /usr/bin/convert $in $work/im.ppm" >/dev/null
  /usr/bin/python3 - "$work/$name.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
cpu = {name: x["user"] + x["system"] for name, x in r.items()}
ours, oursCpu = r["pictaro"]["median"], cpu["pictaro"]
for name, x in r.items():
    print(f"  {name:16s} wall median {x['median']*1000:7.1f} ms  ours/this {ours / x['median']:.2f}"
          f"   cpu mean {cpu[name]*1000:7.1f} ms  ours/this {oursCpu / cpu[name]:.2f}")
PY
done
