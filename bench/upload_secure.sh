#!/usr/bin/env bash
# Upload speed over FTPS (explicit TLS, pyftpdlib) and SFTP (OpenSSH's sshd)
# against curl, in the same run, on 127.0.0.1:
#   100 small files (20 KB): `pictaro upload DIR` (one connection) vs a loop
#   of `curl -T` (one connection and TLS/SSH handshake per file), and one
#   100 MB file: `pictaro upload` vs `curl -T`.
# Usage: bench/upload_secure.sh [BUILD_DIR] [RUNS]   (median wall times and ratios)
# sshd runs as the current user's server on a free port; as root it needs
# /run/sshd, which is created when missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
pictaro="$build/bin/pictaro"
base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work="$(mktemp -d "$base/pictaro-bench-XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

mkdir -p "$work/ftp/root" "$work/ssh/root" "$work/small" "$work/config"
# FTPS server with a self-signed certificate.
/usr/bin/openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null
cat "$work/key.pem" "$work/cert.pem" > "$work/server.pem"
/usr/bin/python3 "$here/tests/publish/ftp_server.py" --root "$work/ftp/root" --tls "$work/server.pem" \
  > "$work/ftp.out" 2> "$work/ftp.err" &
pids+=($!)
# sshd with its own host key; the user logs in with a key of the bench.
/usr/bin/ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
/usr/bin/ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
[ "$(id -u)" = 0 ] && mkdir -p /run/sshd
ssh_port=$(free_port)
cat > "$work/sshd_config" <<EOF
Port $ssh_port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile none
AuthorizedKeysFile $work/user_key.pub
StrictModes no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
UseDNS no
Subsystem sftp internal-sftp -d $work/ssh/root
EOF
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2> "$work/sshd.log" &
pids+=($!)
for _ in $(seq 200); do
  grep -q READY "$work/ftp.out" 2>/dev/null && grep -q "Server listening" "$work/sshd.log" 2>/dev/null && break
  sleep 0.1
done
ftp_port=$(awk '/READY/ {print $2}' "$work/ftp.out")
[ -n "$ftp_port" ] || { echo "the FTPS server did not start: $(cat "$work/ftp.err")" >&2; exit 1; }
grep -q "Server listening" "$work/sshd.log" || { echo "sshd did not start: $(cat "$work/sshd.log")" >&2; exit 1; }

for i in $(seq -w 1 100); do head -c 20000 /dev/urandom > "$work/small/img$i.jpg"; done
head -c 100000000 /dev/urandom > "$work/big.zip"
echo secret > "$work/pw"
: > "$work/nopw"
export PICTARO_CONFIG_DIR="$work/config" PICTARO_KEYRING=0
cert_fp=$(/usr/bin/openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
host_fp=$(/usr/bin/ssh-keygen -l -E sha256 -f "$work/host_key.pub" | awk '{print $2}')
user=$(id -un)
"$pictaro" profile add ftps --protocol ftps --host 127.0.0.1 --port "$ftp_port" --user writer \
  --password-file "$work/pw" --trust-fingerprint "$cert_fp" >/dev/null
"$pictaro" profile add sftp --protocol sftp --host 127.0.0.1 --port "$ssh_port" --user "$user" \
  --key-file "$work/user_key" --password-file "$work/nopw" --trust-fingerprint "$host_fp" >/dev/null
host_b64=${host_fp#SHA256:}

curl_ftps() { curl -s --ssl-reqd --cacert "$work/cert.pem" -u writer:secret -T "$1" "ftp://127.0.0.1:$ftp_port/c/"; }
curl_sftp() {
  curl -s -u "$user:" --key "$work/user_key" --pubkey '' --hostpubsha256 "$host_b64" -T "$1" \
    "sftp://127.0.0.1:$ssh_port$work/ssh/root/c/"
}
curl_loop() {
  for f in "$work"/small/*; do "$1" "$f" || return 1; done
}

# shellcheck source=bench/median_time.sh
. "$here/bench/median_time.sh"

mkdir -p "$work/ftp/root/p" "$work/ftp/root/c" "$work/ssh/root/p" "$work/ssh/root/c"
printf '%-32s %10s %10s %8s\n' "case" "pictaro s" "curl s" "ratio"
for proto in ftps sftp; do
  p_small=$(median_time "$pictaro" upload -q --profile "$proto" --remote p "$work/small")
  c_small=$(median_time curl_loop "curl_$proto")
  p_big=$(median_time "$pictaro" upload -q --profile "$proto" --remote p "$work/big.zip")
  c_big=$(median_time "curl_$proto" "$work/big.zip")
  root="$work/ftp/root"
  [ "$proto" = sftp ] && root="$work/ssh/root"
  cmp -s "$work/big.zip" "$root/p/big.zip" || { echo "$proto: the uploaded large file differs" >&2; exit 1; }
  cmp -s "$work/big.zip" "$root/c/big.zip" || { echo "$proto: curl's large file differs" >&2; exit 1; }
  printf '%-32s %10.3f %10.3f %8.2f\n' "$proto: 100 files of 20 KB" "$p_small" "$c_small" \
    "$(awk -v a="$p_small" -v b="$c_small" 'BEGIN {print a / b}')"
  printf '%-32s %10.3f %10.3f %8.2f\n' "$proto: one file of 100 MB" "$p_big" "$c_big" \
    "$(awk -v a="$p_big" -v b="$c_big" 'BEGIN {print a / b}')"
done
