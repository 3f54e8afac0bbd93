#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The metainfo's screenshots, taken from the app offscreen at twice the design size: the camera with
# its filter tray (a photo played as the camera), the editor, and the frame panel. Writes
# packaging/screenshots/*.png, to be published and then listed in the metainfo (it lists none yet).
#   packaging/take_screenshots.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build}"
app="$build/src/tessivo"
out="$here/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
photo="${PHOTO:-$here/../tests/segmentation/data/coffee.jpg}"
export QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 HOME="$work" XDG_RUNTIME_DIR="$work"
"$app" --stage camera --camera-source "$photo" --settle-ms 3000 --screenshot "$out/camera.png"
"$app" --stage editor --open "$photo" --editor-tool adjust --settle-ms 14000 --screenshot "$out/editor.png"
"$app" --stage editor --open "$photo" --editor-tool frame --editor-panel frame2 --settle-ms 14000 --screenshot "$out/frames.png"
echo "wrote $(ls "$out")"
