#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The saved-photos screen with a large library: peak memory and the time to the first tiles.

For each library size, a photo folder of that many small photos (copies of a 20 KB JPEG with
distinct times) is named in a settings file of a throw-away home, and the app is started offscreen
on the saved-photos screen. Peak memory is /usr/bin/time's maximum resident set of a run that takes
its screenshot after SETTLE_MS; the time to the first tiles is the shortest of the screenshot delays
tried (milliseconds after the window loaded) whose picture shows the first tile's thumbnail.

Usage: bench/saved_photos.py [APP] [COUNT ...]   (APP: build/src/tessivo; COUNT: 100 2000 10000)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PHOTO = os.path.join(ROOT, "tests", "segmentation", "data", "coffee.jpg")
SETTLE_MS = 6000
DELAYS_MS = [50, 100, 150, 300, 500, 800, 1200, 2000, 3000, 4000, 6000, 9000]
# The first tile's middle in the design canvas (the window is the 393 x 852 design size).
FIRST_TILE = (48 + 48, 128 + 27 + 71)


def png_pixel(path, x, y):
    """The RGB of one pixel of an 8-bit RGB or RGBA PNG (what Qt's grab writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
            assert depth == 8
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    for row in range(y + 1):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
    return tuple(previous[x * channels:x * channels + 3])


def make_home(count):
    home = tempfile.mkdtemp(prefix=f"tessivo-library-{count}-")
    photos = os.path.join(home, "photos")
    os.makedirs(photos)
    now = time.time()
    for i in range(count):
        path = os.path.join(photos, f"Tessivo {i:05d}.jpg")
        shutil.copyfile(PHOTO, path)
        os.utime(path, (now - 60 * i, now - 60 * i))
    config = os.path.join(home, "config", "Tessivo")
    os.makedirs(config)
    with open(os.path.join(config, "Tessivo.conf"), "w") as f:
        f.write(f"[General]\ntessivo.completedFirstCapture=true\ntessivo.photoLibraryFolder={photos}\n")
    return home


def run(app, home, settle_ms, shot):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               QT_QPA_PLATFORM="offscreen", TESSIVO_NO_MODELS="1")
    timing = os.path.join(home, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", timing, app, "--stage", "history",
                    "--screenshot", shot, "--settle-ms", str(settle_ms)],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    peak_kb, seconds = open(timing).read().split()[-2:]
    return int(peak_kb), float(seconds)


def tile_shown(shot, background):
    """Whether the first tile shows a picture: far from the screen's background (a blank tile is
    the background lightened by 6 % white, a difference of about 40)."""
    if not os.path.exists(shot): return False
    return sum(abs(a - b) for a, b in zip(png_pixel(shot, *FIRST_TILE), background)) > 80


def main():
    app = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "src", "tessivo")
    counts = [int(c) for c in sys.argv[2:]] or [100, 2000, 10000]
    empty = make_home(0)
    shot = os.path.join(empty, "shot.png")
    run(app, empty, 1000, shot)
    background = png_pixel(shot, *FIRST_TILE)
    shutil.rmtree(empty)
    for count in counts:
        home = make_home(count)
        shot = os.path.join(home, "shot.png")
        peak_kb, seconds = run(app, home, SETTLE_MS, shot)
        first = None
        for delay in DELAYS_MS:
            if os.path.exists(shot): os.remove(shot)
            run(app, home, delay, shot)
            if tile_shown(shot, background):
                first = delay
                break
        load = open("/proc/loadavg").read().split()[0]
        print(f"{count:6d} photos: peak {peak_kb / 1024:7.1f} MB (screenshot at {SETTLE_MS} ms, process {seconds:.1f} s); "
              f"first tiles {'by %d ms' % first if first is not None else 'not shown by %d ms' % DELAYS_MS[-1]}; load {load}")
        shutil.rmtree(home)


if __name__ == "__main__":
    main()
