#!/usr/bin/env bash
# Times what converting embedded colour profiles to sRGB and carrying the
# metadata over cost a batch of photos. The photos are copied and given what
# a camera or a photo editor leaves in them (exiftool adds it without touching
# the pixels): an Adobe RGB-compatible profile, Exif with camera, date,
# copyright, GPS and a thumbnail, XMP and IPTC with creator, rights and
# location. Each batch converts them all to JPEG with one job, at 640x480 and
# at full size (ImgResize=5), in three ways:
#   plain:    ColorProfile=2 (ignore), KeepMetadata=0 (remove): the reference
#   color:    ColorProfile=0 (convert to sRGB), KeepMetadata=0
#   metadata: ColorProfile=2, KeepMetadata=1 (keep Exif, XMP, IPTC)
# and reports each against the plain batch of the same size.
#
#   bench/color.sh [PICTARO] [PHOTO_FOLDER] [ROUNDS]
#
# The median of ROUNDS timed runs (after one warm-up; the cases alternate
# within a round) counts; CPU is the user + system time of pictaro.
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
/usr/bin/convert "$work/in/$(ls "$work/in" | head -1)" -thumbnail 160x120 -quality 75 "$work/thumb.jpg"
/usr/bin/exiftool -q -overwrite_original "-ICC_Profile<=$profile" "-ThumbnailImage<=$work/thumb.jpg" \
  -Make=Camera -Model="Model 1" -DateTimeOriginal="2024:05:06 07:08:09" -ExposureTime=1/250 -FNumber=8 -ISO=200 \
  -FocalLength=35 -Copyright="(c) Photographer" -Artist=Photographer \
  -GPSLatitude=43.2 -GPSLatitudeRef=N -GPSLongitude=4.8 -GPSLongitudeRef=W -GPSAltitude=1200 \
  -XMP-dc:Creator=Photographer -XMP-dc:Rights="(c) Photographer" -XMP-dc:Subject=mountain -XMP-dc:Subject=light \
  -XMP-exif:GPSLatitude=43.2 -XMP-exif:GPSLongitude=-4.8 -XMP-photoshop:City=Somewhere \
  -XMP-photoshop:Country=Spain -IPTC:By-line=Photographer -IPTC:CopyrightNotice="(c) Photographer" \
  -IPTC:City=Somewhere -IPTC:Country-PrimaryLocationName=Spain -IPTC:Keywords=mountain "$work/in"/*.jpg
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

common="--preset website --set ImgFormat=1 --set ImgQuality=80"
declare -A size=([640x480]="--set ImgResize=1" [full]="--set ImgResize=5")
declare -A way=(
  [plain]="--set ColorProfile=2 --set KeepMetadata=0"
  [color]="--set ColorProfile=0 --set KeepMetadata=0"
  [metadata]="--set ColorProfile=2 --set KeepMetadata=1"
)
names=()
for s in 640x480 full; do for w in plain color metadata; do names+=("$s-$w"); done; done
for n in "${names[@]}"; do : >"$work/$n.w"; : >"$work/$n.c"; done
load0=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 0; r <= rounds; r++)); do
  for n in "${names[@]}"; do
    # shellcheck disable=SC2086
    read -r w c < <(measure "$n" $common ${size[${n%-*}]} ${way[${n#*-}]})
    if [ "$r" -gt 0 ]; then echo "$w" >>"$work/$n.w"; echo "$c" >>"$work/$n.c"; fi
  done
done
printf '%s photos, %s rounds (median), whole batch; load average %s at the start, %s at the end:\n' \
  "$(ls "$work/in" | wc -l)" "$rounds" "$load0" "$(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${names[@]}"; do
  printf '  %-18s wall %7.3f s  cpu %7.3f s\n' "$n" "$(median <"$work/$n.w")" "$(median <"$work/$n.c")"
done
for s in 640x480 full; do
  for w in color metadata; do
    awk -v a="$(median <"$work/$s-$w.c")" -v b="$(median <"$work/$s-plain.c")" -v n="$s $w" \
      'BEGIN {printf "  %-16s costs %+5.1f %% CPU against plain\n", n, (a / b - 1) * 100}'
  done
done
