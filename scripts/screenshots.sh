#!/usr/bin/env bash
# Regenerates docs/screenshots/ (one PNG per step of the main wizard and of
# the gallery wizard, plus the selected-image panel, the watermark dialog, the
# preview window and the publishing windows, whose remote server window
# connects to the test FTP server: python3-pyftpdlib), drawn on Qt's offscreen
# platform, so no display is needed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PICTARO_BUILD:-$here/build}"
cmake --build "$build" --target pictaro_screenshots
QT_QPA_PLATFORM=offscreen "$build/tests/pictaro_screenshots" "$here/docs/screenshots"

# The Modern gallery of the corpus photos, as a browser shows it on a desktop
# and on a phone (headless Chromium, light colours).
corpus="${PICTARO_CORPUS:-$here/../shared/corpus}/photos"
if [ -x /usr/bin/chromium ] && [ -d "$corpus" ]; then
  site="$(mktemp -d)"
  trap 'rm -rf "$site"' EXIT
  PICTARO_CONFIG_DIR="$site/cfg" "$build/bin/pictaro" gallery --quiet --style modern \
    --set TableCols=4 --set TableRows=3 --set FileName=1 \
    --heading "Wallpapers" --comment "Thirteen photos, made with pictaro gallery --style modern." \
    --out "$site/web" "$corpus"
  for shot in "desktop 1440,1000" "phone 390,844"; do
    set -- $shot
    /usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size="$2" \
      --user-data-dir="$site/profile" --screenshot="$here/docs/screenshots/gallery-modern-$1.png" \
      "file://$site/web/index.html" 2>/dev/null
  done
fi
