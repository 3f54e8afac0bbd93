#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fetches the evaluation photos from Debian packages (sample images shipped with OpenCV's
# documentation and with scikit-image), and OpenCV's alpha matte of the plant photo:
#   bench/subject_eval/fetch_photos.sh OUTDIR
# OUTDIR then holds NAME.jpg or NAME.png for subject_eval; their truth is outlines.json.
set -euo pipefail
out="${1:?usage: fetch_photos.sh OUTDIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
(cd "$work" && apt-get download opencv-doc python3-skimage >/dev/null)
for deb in "$work"/*.deb; do dpkg -x "$deb" "$work/x"; done
cv="$work/x/usr/share/doc/opencv-doc/examples"
sk="$work/x/usr/lib/python3/dist-packages/skimage/data"
# name  source
while read -r name source; do
  ext="${source##*.}"
  cp "$source" "$out/$name.$ext"
done <<LIST
robin $cv/hfs/data/000.jpg
apple $cv/data/apple.jpg
dog $cv/data/chicky_512.png
messi $cv/data/messi5.jpg
squirrel $cv/data/squirrel_cls.jpg
butterfly $cv/data/butterfly.jpg
plant $cv/alphamat/input_images/plant.jpg
astronaut $sk/astronaut.png
coffee $sk/coffee.png
motorcycle $sk/motorcycle_left.png
chelsea $sk/chelsea.png
rocket $sk/rocket.jpg
whale $cv/data/rubberwhale1.png
portrait $cv/fuzzy/input.png
LIST
cp "$cv/alphamat/output_mattes/plant_result.png" "$out/plant.matte.png"
echo "$(ls "$out"/*.jpg "$out"/*.png | grep -vc matte) photos in $out"
