#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the Debian packages listed in
# scripts/deps.txt that are missing (with apt, as root or through sudo), then
# configures and builds the project with CMake and Ninja.
#   scripts/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

missing_packages() {
  local pkg
  for pkg in $(sed -e 's/#.*//' "$here/scripts/deps.txt"); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      echo "$pkg"
    fi
  done
}

install_packages() {
  local missing
  missing=$(missing_packages | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  echo "==> Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "These packages are missing and neither root nor sudo is available:" >&2
      echo "  $missing" >&2
      echo "Install them with: apt-get install $missing" >&2
      exit 2
    fi
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

if command -v dpkg-query >/dev/null 2>&1; then
  install_packages
else
  echo "==> Not a Debian/Ubuntu system: install the packages of scripts/deps.txt yourself." >&2
fi

if [ ! -f "$build/build.ninja" ]; then
  echo "==> Configuring in $build"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
elif [ $# -gt 0 ]; then
  # A folder first configured by ./run.sh still gets the options asked for
  # here (./test.sh: warnings are errors); unchanged options rebuild nothing.
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
echo "==> Building"
cmake --build "$build" -j "$(nproc)"
