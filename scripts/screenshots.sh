#!/usr/bin/env bash
<<<<<<< HEAD
# Regenerates docs/screenshots/ (one PNG per step of the main wizard and of
# the gallery wizard), drawn on Qt's offscreen platform, so no display is
# needed.
=======
# Regenerates docs/screenshots/ (one PNG per wizard step, plus the selected-image
# panel, the watermark dialog and the preview window), drawn on Qt's
# offscreen platform, so no display is needed.
>>>>>>> main
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PICTARO_BUILD:-$here/build}"
cmake --build "$build" --target pictaro_screenshots
QT_QPA_PLATFORM=offscreen "$build/tests/pictaro_screenshots" "$here/docs/screenshots"
