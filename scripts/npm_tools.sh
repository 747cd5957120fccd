#!/usr/bin/env bash
# Installs the npm packages the gallery's browser checks use, at the exact
# versions of tests/gallery/npm/package-lock.json (npm ci), into DIR. A DIR
# that already holds that lock file's packages is used as it is, so the
# download happens once per build folder and lock file.
#   scripts/npm_tools.sh DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:?usage: npm_tools.sh DIR}"
from="$here/tests/gallery/npm"
mkdir -p "$dir"
exec 9>"$dir.lock"
/usr/bin/flock 9
if cmp -s "$from/package-lock.json" "$dir/package-lock.json" && [ -f "$dir/node_modules/.installed" ]; then
  exit 0
fi
rm -rf "$dir/node_modules"
cp "$from/package.json" "$from/package-lock.json" "$dir/"
cd "$dir"
# No install scripts: puppeteer-core downloads no browser (the system
# Chromium is used) and nothing else needs one.
/usr/bin/npm ci --no-audit --no-fund --ignore-scripts --prefer-offline --loglevel=error
touch node_modules/.installed
