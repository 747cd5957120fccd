#!/usr/bin/env bash
# GIF encode and decode of a 2000x1500 picture of 256 colours, and BMP and
# PCX decode, by our engine against single-threaded ImageMagick on the same
# files in the same run. Each command is a whole process (start, read the
# file, decode, and for encoding write the output).
#   bench/formats.sh [PHOTO] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
photo="${1:-$here/../shared/corpus/photos/Bridge_by_Sander_Klootwijk.jpg}"
runs="${2:-10}"
ours="$here/build/bench/formats_bench"
for tool in /usr/bin/hyperfine /usr/bin/convert "$ours"; do
  [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
work="$(mktemp -d /tmp/pictaro-bench-formats.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"

im="/usr/bin/convert"
$im "$photo" -resize 2000x1500^ -gravity center -extent 2000x1500 +repage base.ppm
$im base.ppm -dither FloydSteinberg -colors 256 -type TrueColor bmp3:q256.bmp   # 24-bit file, 256 colours
$im q256.bmp q256.gif
$im base.ppm -type TrueColor bmp3:rgb24.bmp
$im q256.bmp -type Palette bmp3:pal8.bmp
$im q256.bmp -type Palette -compress RLE bmp3:rle8.bmp
$im base.ppm rgb24.pcx
$im q256.bmp -type Palette pal8.pcx

results="$work/results.tsv"
: > "$results"
compare() {  # name, our command, ImageMagick command
  /usr/bin/hyperfine --warmup 2 --runs "$runs" --export-json "$work/run.json" \
    -n ours "$2" -n imagemagick "MAGICK_THREAD_LIMIT=1 $3" >/dev/null
  /usr/bin/python3 - "$work/run.json" "$1" >> "$results" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"{sys.argv[2]}\t{r['ours']:.4f}\t{r['imagemagick']:.4f}\t{r['ours'] / r['imagemagick']:.2f}")
PY
}

compare "GIF decode (256 colours)"   "$ours --decode q256.gif"          "$im q256.gif null:"
compare "GIF encode (256 colours)"   "$ours --convert q256.bmp out.gif" "$im q256.bmp out.gif"
compare "BMP decode 24-bit"          "$ours --decode rgb24.bmp"         "$im rgb24.bmp null:"
compare "BMP decode 8-bit"           "$ours --decode pal8.bmp"          "$im pal8.bmp null:"
compare "BMP decode RLE8"            "$ours --decode rle8.bmp"          "$im rle8.bmp null:"
compare "PCX decode 24-bit"          "$ours --decode rgb24.pcx"         "$im rgb24.pcx null:"
compare "PCX decode 8-bit"           "$ours --decode pal8.pcx"          "$im pal8.pcx null:"

printf '%-28s %10s %14s %8s\n' "case (2000x1500)" "ours s" "ImageMagick s" "ratio"
while IFS=$'\t' read -r name a b ratio; do
  printf '%-28s %10s %14s %8s\n' "$name" "$a" "$b" "$ratio"
done < "$results"
