#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A peer for the filter engine: Pillow's ImageFilter.Color3DLUT (a 33 x 33 x 33 colour table with
trilinear interpolation, one thread) on the engine's 12 MP photo. Writes the median time as a
figure file for bench/run; when Pillow is not installed, prints one line and writes a figure file
that says so (bench/run reports the peer as skipped rather than as not measured).

usage: pillow_color_lut.py PHOTO OUT_JSON [REPETITIONS]
"""
import json
import statistics
import sys
import time


def main():
    photo, out_path = sys.argv[1], sys.argv[2]
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    try:
        from PIL import Image, ImageFilter
    except ImportError:
        print("Pillow Color3DLUT: skipped, Pillow is not installed (Debian: apt-get install python3-pil)",
              file=sys.stderr)
        with open(out_path, "w") as f:
            json.dump({"figures": [], "skipped": "Pillow is not installed (Debian: apt-get install python3-pil)"}, f)
        return 0

    image = Image.open(photo).convert("RGB")
    image.load()

    # A warm contrast look, the kind of map a film look's table holds.
    def look(r, g, b):
        def curve(v):
            return v * v * (3 - 2 * v)
        return min(1.0, curve(r) * 1.06), curve(g), curve(b) * 0.94

    table = ImageFilter.Color3DLUT.generate(33, look)
    image.filter(table)  # the first run pays for any one-time set-up, as the engine's does
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        image.filter(table)
        times.append((time.perf_counter() - start) * 1e3)
    with open(out_path, "w") as f:
        json.dump({"figures": [{"name": "Color3DLUT33", "value": statistics.median(times),
                                "label": f"Pillow {Image.__version__}, {image.width} x {image.height}, one thread"}]}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
