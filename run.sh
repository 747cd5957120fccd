#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrelle Pictaro. Without a
# display it prints how to use the command line instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh" "$here/build"
bin="$here/build/bin/pictaro"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$bin" --has-window >/dev/null 2>&1; then
  exec "$bin" "$@"
fi
echo
echo "No display (or no window in this build): use the command line."
echo
"$bin" --help
echo
echo "The program is $bin"
