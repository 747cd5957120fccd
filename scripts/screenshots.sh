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
