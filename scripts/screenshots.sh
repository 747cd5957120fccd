#!/usr/bin/env bash
# Regenerates docs/screenshots/ (one PNG per step of the main wizard and of
# the gallery wizard, plus the selected-image panel, the watermark dialog, the
# preview window and the publishing windows, whose remote server window
# connects to the test FTP server: python3-pyftpdlib), drawn on Qt's offscreen
# platform, so no display is needed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PICTARO_BUILD:-$here/build}"
if [ "${1:-}" != "--browser-only" ]; then
  cmake --build "$build" --target pictaro_screenshots
  QT_QPA_PLATFORM=offscreen "$build/tests/pictaro_screenshots" "$here/docs/screenshots"
fi

# The gallery of the corpus photos in both page styles, as a browser shows
# it on a desktop and on a phone (headless Chromium, light colours).
# scripts/screenshots.sh --browser-only draws only these four.
corpus="${PICTARO_CORPUS:-$here/../shared/corpus}/photos"
if [ -x /usr/bin/chromium ] && [ -d "$corpus" ]; then
  site="$(mktemp -d)"
  trap 'rm -rf "$site"' EXIT
  for style in modern classic; do
    first=index.html
    [ "$style" = classic ] && first=pictures1.html
    PICTARO_CONFIG_DIR="$site/cfg-$style" "$build/bin/pictaro" gallery --quiet --style "$style" \
      --set TableCols=4 --set TableRows=3 --set FileName=1 \
      --heading "Wallpapers" --comment "Thirteen photos, made with pictaro gallery --style $style." \
      --out "$site/$style" "$corpus"
    for shot in "desktop 1440,1000" "phone 390,844"; do
      set -- $shot
      /usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size="$2" \
        --user-data-dir="$site/profile" --screenshot="$here/docs/screenshots/gallery-$style-$1.png" \
        "file://$site/$style/$first" 2>/dev/null
    done
  done
fi
