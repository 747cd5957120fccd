#!/usr/bin/env bash
# The side-by-side run against the peers, in one go on the same files:
#   1. one photo per process, exact Bell filter: pictaro image against
#      ImageMagick (one thread, -filter Quadratic, which is Bell) and
#      GraphicsMagick (the same);
#   2. the whole photo folder, default jobs: pictaro convert against
#      vipsthumbnail in 2 processes of 1 thread (and ImageMagick and
#      GraphicsMagick mogrify, 2 processes of 1 thread);
#   3. the same with pictaro convert --fast;
#   4. 400 small 1024x768 JPEGs (centre crops of the photos, made here),
#      default jobs, against the same peers;
#   5. peak memory (maximum resident set, /usr/bin/time -v) of one 20 MP
#      photo: pictaro image against vipsthumbnail (one thread) and the others.
# Every picture goes into a 640x480 box at JPEG quality 75, into an emptied
# folder. The tools take turns within each round; one warm-up round, then
# the median of ROUNDS rounds (at least 5). Prints wall and CPU seconds
# (user + system of the tool's processes), the ratios pictaro / peer with
# their targets, and a Markdown table for bench/RESULTS.md; then runs the
# growth benchmark (bench/scaling.sh).
#
#   bench/peers.sh [ROUNDS] [PHOTO_DIR]
#
# Environment: PICTARO (another build), SCALING ("" skips bench/scaling.sh,
# else the counts of files to give it; default "1000 20000").
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-5}"
photos="${2:-$here/../shared/corpus/photos}"
pictaro="${PICTARO:-$here/build/bin/pictaro}"
scaling="${SCALING-1000 20000}"
[ "$rounds" -ge 5 ] || echo "fewer than 5 rounds: a trial, not figures to keep" >&2
for tool in /usr/bin/convert /usr/bin/mogrify /usr/bin/gm /usr/bin/vipsthumbnail /usr/bin/time /usr/bin/python3 "$pictaro"; do
  [ -x "$tool" ] || { echo "missing $tool (scripts/deps.txt lists the packages)" >&2; exit 2; }
done
work="$(mktemp -d /tmp/pictaro-bench-peers.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos" "$work/small" "$work/cfg"
cp "$photos"/*.jpg "$work/photos/"

# 400 small photos of 1024x768: a centre crop of each photo, in turn.
i=0
for f in "$work"/photos/*.jpg; do
  /usr/bin/convert "$f" -resize 1024x768^ -gravity center -extent 1024x768 -quality 90 "$work/small/base$i.jpg"
  i=$((i + 1))
done
n=0
while [ $n -lt 400 ]; do
  for b in "$work"/small/base*.jpg; do
    [ $n -lt 400 ] || break
    n=$((n + 1))
    cp "$b" "$work/small/p$(printf %04d $n).jpg"
  done
done
rm -f "$work"/small/base*.jpg

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
PICTARO_BIN="$pictaro" WORK="$work" ROUNDS="$rounds" /usr/bin/python3 - <<'PY'
import glob, os, resource, shlex, statistics, subprocess, sys, time

work, pictaro, rounds = os.environ["WORK"], os.environ["PICTARO_BIN"], int(os.environ["ROUNDS"])
photos = sorted(glob.glob(f"{work}/photos/*.jpg"))
small = sorted(glob.glob(f"{work}/small/*.jpg"))
big = max(photos, key=os.path.getsize) if not any("Kleiber" in p for p in photos) else [p for p in photos if "Kleiber" in p][0]
out = f"{work}/out"
one = {"MAGICK_THREAD_LIMIT": "1", "OMP_NUM_THREADS": "1", "VIPS_CONCURRENCY": "1"}
q = shlex.quote
shown = []  # (long text, short name) for printing the command lines

def files_text(files, short):
    text = " ".join(map(q, files))
    shown.append((text, short))
    return text

def halves(files):
    return [files[0::2], files[1::2]]

def two_procs(make):
    # Two processes of one thread each, over alternate files.
    return " & ".join(make(files_text(h, f"$HALF{k + 1}")) for k, h in enumerate(halves(files_now))) + " & wait"

convert = (f"PICTARO_CONFIG_DIR={q(work)}/cfg {q(pictaro)} convert --quiet --preset website --set ImgFormat=1 "
           f"--set ImgResize=0 --set ImgQuality=75 --set OutOverwrite=1 --set OutRename=0 --out {out}")
fit = "-filter Quadratic -resize 640x480 -quality 75"

def folder_row(files, fast):
    global files_now
    files_now = files
    src = os.path.dirname(files[0])
    return {
        "pictaro": f"{convert}{' --fast' if fast else ''} {src}",
        "vips": two_procs(lambda fs: f"VIPS_CONCURRENCY=1 /usr/bin/vipsthumbnail {fs} -s 640x480 -o {out}/%s.jpg[Q=75]"),
        "magick": two_procs(lambda fs: f"MAGICK_THREAD_LIMIT=1 /usr/bin/mogrify -path {out} {fit} {fs}"),
        # (gm puts the whole input path under -output-directory: it gets names in the folder.)
        "gm": " & ".join(f"OMP_NUM_THREADS=1 /usr/bin/gm mogrify -output-directory {out} {fit} "
                         + files_text([os.path.basename(f) for f in h], f"$HALF{k + 1}_NAMES")
                         for k, h in enumerate(halves(files))) + " & wait",
    }

def per_file(cmd):
    return "for f in " + files_text(photos, "$PHOTOS") + f"; do {cmd}; done"

rows = [
    ("one file per process, exact Bell", "magick", 0.45, "time", {
        "pictaro": per_file(f'{q(pictaro)} image "$f" -o {out}/p.jpg --fit 640x480 --filter bell --quality 75'),
        "magick": per_file(f'MAGICK_THREAD_LIMIT=1 /usr/bin/convert "$f" {fit} {out}/m.jpg'),
        "gm": per_file(f'OMP_NUM_THREADS=1 /usr/bin/gm convert "$f" {fit} {out}/g.jpg'),
        "vips": per_file(f'VIPS_CONCURRENCY=1 /usr/bin/vipsthumbnail "$f" -s 640x480 -o {out}/v.jpg[Q=75]'),
    }),
    ("whole folder, default jobs", "vips", 0.90, "time", folder_row(photos, False)),
    ("whole folder, --fast", "vips", 0.70, "time", folder_row(photos, True)),
    ("400 small 1024x768 JPEGs, default jobs", "vips", 0.80, "time", folder_row(small, False)),
    ("peak memory, one 20 MP photo", "vips", 1.25, "rss", {
        "pictaro": f"{q(pictaro)} image {q(big)} -o {out}/p.jpg --fit 640x480 --filter bell --quality 75",
        "vips": f"VIPS_CONCURRENCY=1 /usr/bin/vipsthumbnail {q(big)} -s 640x480 -o {out}/v.jpg[Q=75]",
        "magick": f"MAGICK_THREAD_LIMIT=1 /usr/bin/convert {q(big)} {fit} {out}/m.jpg",
        "gm": f"OMP_NUM_THREADS=1 /usr/bin/gm convert {q(big)} {fit} {out}/g.jpg",
    }),
]

def run(cmd, cwd, rss):
    subprocess.run(["rm", "-rf", out]); os.makedirs(out)
    if rss:
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "bash", "-c", cmd], cwd=cwd, capture_output=True, text=True)
        if r.returncode != 0: sys.exit(f"failed: {cmd}\n{r.stderr}")
        return 0, 0, int(r.stderr.strip().splitlines()[-1]) / 1024
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    r = subprocess.run(["bash", "-c", cmd], cwd=cwd, capture_output=True, text=True)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if r.returncode != 0: sys.exit(f"failed: {cmd}\n{r.stderr}")
    if not os.listdir(out): sys.exit(f"no output: {cmd}\n{r.stderr}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), 0

results = {}
for rnd in range(rounds + 1):  # round 0 warms the caches
    for name, peer, target, kind, cmds in rows:
        for tool, cmd in cmds.items():
            cwd = os.path.dirname(small[0]) if "small" in name or "400" in name else os.path.dirname(photos[0])
            w, c, m = run(cmd, cwd, kind == "rss")
            if rnd > 0: results.setdefault((name, tool), []).append((w, c, m))
    print(f"round {rnd} done", file=sys.stderr)

med = lambda xs: statistics.median(xs)
print()
print(f"{'row':42} {'tool':8} {'wall s':>8} {'cpu s':>8} {'peak MB':>8}")
for name, peer, target, kind, cmds in rows:
    for tool in cmds:
        rs = results[(name, tool)]
        print(f"{name:42} {tool:8} {med([r[0] for r in rs]):8.3f} {med([r[1] for r in rs]):8.3f} {med([r[2] for r in rs]):8.1f}")
print()
print("| run | pictaro | peer | pictaro / peer | target | pictaro / ImageMagick | pictaro / GraphicsMagick |")
print("|---|---|---|---:|---:|---:|---:|")
# Wall ratio, then CPU ratio (user + system); memory: peak resident set.
def figures(name, tool, kind):
    rs = results[(name, tool)]
    if kind == "rss": return med([r[2] for r in rs]), None
    return med([r[0] for r in rs]), med([r[1] for r in rs])
for name, peer, target, kind, cmds in rows:
    ours = figures(name, "pictaro", kind)
    def ratio(tool):
        theirs = figures(name, tool, kind)
        if kind == "rss": return f"{ours[0] / theirs[0]:.2f}"
        return f"{ours[0] / theirs[0]:.2f} / {ours[1] / theirs[1]:.2f}"
    def show(tool):
        f = figures(name, tool, kind)
        return f"{f[0]:.0f} MB" if kind == "rss" else f"{f[0]:.2f} s ({f[1]:.2f} s CPU)"
    theirs = figures(name, peer, kind)
    ok = "met" if ours[0] / theirs[0] <= target else "not met"
    peer_name = {"vips": "vipsthumbnail", "magick": "ImageMagick"}[peer]
    print(f"| {name} | {show('pictaro')} | {peer_name} {show(peer)} | {ratio(peer)} | <= {target} ({ok}) | "
          f"{ratio('magick')} | {ratio('gm')} |")
print("(ratios: wall / CPU; memory: peak resident set)")
print()
print("Command lines ($PHOTOS: the 13 photos; $HALF1, $HALF2: alternate files of the row's set; $WORK: the scratch folder):")
for name, peer, target, kind, cmds in rows:
    for tool, cmd in cmds.items():
        for text, short in sorted(shown, key=lambda p: -len(p[0])):
            cmd = cmd.replace(text, short)
        print(f"  [{name}] {tool}: {cmd.replace(work, '$WORK')}")
PY
echo "load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
if [ -n "$scaling" ]; then
  echo
  # shellcheck disable=SC2086
  PICTARO="$pictaro" "$here/bench/scaling.sh" $scaling
fi
