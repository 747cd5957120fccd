#!/usr/bin/env bash
# Upload speed against curl, in the same run, to a local pyftpdlib server:
#   200 small files (20 KB): `pictaro upload` (one control connection) vs a
#   loop of `curl -T` (one connection per file), and one 200 MB file:
#   `pictaro upload` vs `curl -T`.
# Usage: bench/upload.sh [BUILD_DIR] [RUNS]   (prints median wall times and ratios)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
pictaro="$build/bin/pictaro"
# The server writes into RAM (/dev/shm) when it can, so disk write-back does
# not blur the figures of the transfer itself.
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work="$(mktemp -d "$base/pictaro-bench-XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root" "$work/small" "$work/config"
/usr/bin/python3 "$here/tests/publish/ftp_server.py" --root "$work/root" > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
for _ in $(seq 100); do grep -q READY "$work/server.out" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/READY/ {print $2}' "$work/server.out")
[ -n "$port" ] || { echo "the FTP server did not start: $(cat "$work/server.err")" >&2; exit 1; }

for i in $(seq -w 1 200); do head -c 20000 /dev/urandom > "$work/small/img$i.jpg"; done
head -c 200000000 /dev/urandom > "$work/big.zip"
echo secret > "$work/pw"
export PICTARO_CONFIG_DIR="$work/config" PICTARO_KEYRING=0
"$pictaro" profile add bench --host 127.0.0.1 --port "$port" --user writer --password-file "$work/pw" >/dev/null

curl_loop() {
  for f in "$work"/small/*; do
    curl -s -u writer:secret -T "$f" "ftp://127.0.0.1:$port/c/" --ftp-create-dirs || return 1
  done
}

# shellcheck source=bench/median_time.sh
. "$here/bench/median_time.sh"

mkdir -p "$work/root/p" "$work/root/c"
p_small=$(median_time "$pictaro" upload -q --remote p "$work/small")
c_small=$(median_time curl_loop)
p_big=$(median_time "$pictaro" upload -q --remote p "$work/big.zip")
c_big=$(median_time curl -s -u writer:secret -T "$work/big.zip" "ftp://127.0.0.1:$port/c/big.zip")

cmp -s "$work/big.zip" "$work/root/p/big.zip" || { echo "the uploaded large file differs" >&2; exit 1; }
printf '%-28s %10s %10s %8s\n' "case" "pictaro s" "curl s" "ratio"
printf '%-28s %10.3f %10.3f %8.2f\n' "200 files of 20 KB" "$p_small" "$c_small" "$(awk -v a="$p_small" -v b="$c_small" 'BEGIN {print a / b}')"
printf '%-28s %10.3f %10.3f %8.2f\n' "one file of 200 MB" "$p_big" "$c_big" "$(awk -v a="$p_big" -v b="$c_big" 'BEGIN {print a / b}')"
