# SPDX-License-Identifier: GPL-3.0-or-later
"""Instant-photo frames Frame1 … Frame8 (transparent photo window), their thumbnails, and the
landscape versions Frame1_wide … Frame8_wide that landscape photos are printed in.

The window of each frame is the transparent rectangle the renderer finds by flood fill from the
centre; it is placed exactly on the rectangle the app falls back to when detection fails, so both
agree. Nothing is drawn inside a window. A landscape frame is the same design on a 1200 × 900
card: its margins keep their widths (left and right stay left and right), so only the window
grows wider; the app derives the landscape fallback windows by the same rule.
"""
import math
from svg import *  # noqa: F401,F403
from glyphs import word_path

W, H = 900, 1200
PIXEL_SCALE = 2  # frames are drawn in a 900 × 1200 box and rasterised at twice that by default

WINDOWS = {
    1: (0.074, 0.052, 0.849, 0.897),
    2: (0.142, 0.108, 0.725, 0.809),
    3: (0.093, 0.064, 0.815, 0.864),
    4: (0.16, 0.101, 0.676, 0.79),
    5: (0.082, 0.084, 0.835, 0.832),
    6: (0.078, 0.152, 0.78, 0.803),
    7: (0.091, 0.061, 0.829, 0.882),
    8: (0.098, 0.071, 0.812, 0.86),
}
PLAIN_WINDOW = (0.02373887240356083, 0.01603206412825651, 0.9525222551928784, 0.9679358717434869)


PORTRAIT = (900, 1200, dict(WINDOWS))


def wide_windows():
    """The portrait windows moved onto a 1200 × 900 card with every margin kept in card units."""
    pw, ph = PORTRAIT[0], PORTRAIT[1]
    out = {}
    for n, (x, y, w, h) in PORTRAIT[2].items():
        left, right = x * pw, (1 - x - w) * pw
        top, bottom = y * ph, (1 - y - h) * ph
        out[n] = (left / ph, top / pw, (ph - left - right) / ph, (pw - top - bottom) / pw)
    return out


def use_card(width, height, windows):
    """Switches the module to a card size and its windows (the builders read W, H and WINDOWS)."""
    global W, H
    W, H = width, height
    WINDOWS.clear()
    WINDOWS.update(windows)


def window_px(n):
    x, y, w, h = WINDOWS[n]
    return x * W, y * H, w * W, h * H


def ring(doc, fill, n, outer_radius=0, window_radius=0, **kw):
    """The frame body: the whole card minus the window (even-odd)."""
    x, y, w, h = window_px(n)
    ro, rw = outer_radius, window_radius
    outer = (f"M{ro} 0 H{W - ro} Q{W} 0 {W} {ro} V{H - ro} Q{W} {H} {W - ro} {H} H{ro} Q0 {H} 0 {H - ro} V{ro} Q0 0 {ro} 0 Z")
    inner = (f"M{fmt(x + rw)} {fmt(y)} H{fmt(x + w - rw)} Q{fmt(x + w)} {fmt(y)} {fmt(x + w)} {fmt(y + rw)} V{fmt(y + h - rw)} "
             f"Q{fmt(x + w)} {fmt(y + h)} {fmt(x + w - rw)} {fmt(y + h)} H{fmt(x + rw)} Q{fmt(x)} {fmt(y + h)} {fmt(x)} {fmt(y + h - rw)} "
             f"V{fmt(y + rw)} Q{fmt(x)} {fmt(y)} {fmt(x + rw)} {fmt(y)} Z")
    return path(outer + " " + inner, fill=fill, fill_rule="evenodd", **kw)


def window_edge(n, colour, width, opacity=1.0, radius=0):
    x, y, w, h = window_px(n)
    return rect(x - width / 2, y - width / 2, w + width, h + width, radius or None, fill="none", stroke=colour,
                stroke_width=width, stroke_opacity=opacity)


def outside(n, cx, cy, r):
    """Whether a decoration of radius r at (cx, cy) stays clear of the window."""
    x, y, w, h = window_px(n)
    return cx + r < x - 4 or cx - r > x + w + 4 or cy + r < y - 4 or cy - r > y + h + 4


def scatter(n, count, seed, rmin, rmax):
    """Deterministic positions in the margin of frame n."""
    out, s = [], seed
    tries = 0
    while len(out) < count and tries < 4000:
        tries += 1
        s = (s * 1103515245 + 12345) % (1 << 31)
        cx = (s % 10000) / 10000 * W
        s = (s * 1103515245 + 12345) % (1 << 31)
        cy = (s % 10000) / 10000 * H
        s = (s * 1103515245 + 12345) % (1 << 31)
        r = rmin + (s % 1000) / 1000 * (rmax - rmin)
        if not outside(n, cx, cy, r) or cx - r < 6 or cy - r < 6 or cx + r > W - 6 or cy + r > H - 6:
            continue
        if any(math.hypot(cx - a, cy - b) < r + c + 10 for a, b, c in out):
            continue
        out.append((cx, cy, r))
    return out


def tape(doc, cx, cy, length, width, angle, colour, stripe):
    """A piece of translucent washi tape holding the photo, torn at both ends."""
    x0, x1 = cx - length / 2, cx + length / 2
    y0, y1 = cy - width / 2, cy + width / 2
    teeth = 6
    left = [(x0 + (5 if i % 2 else 0), y0 + (y1 - y0) * i / teeth) for i in range(teeth + 1)]
    right = [(x1 - (5 if i % 2 else 0), y1 - (y1 - y0) * i / teeth) for i in range(teeth + 1)]
    parts = [path(pts_d(left + right), fill=colour, fill_opacity=0.88)]
    for sx in range(int(x0 + 14), int(x1 - 34), 26):
        parts.append(poly([(sx, y0), (sx + 10, y0), (sx + 30, y1), (sx + 20, y1)], fill=stripe, fill_opacity=0.75))
    parts.append(rect(x0 + 6, y0 + 4, length - 12, 6, fill=WHITE, fill_opacity=0.35))
    doc.add(group(parts, transform=f"rotate({angle} {fmt(cx)} {fmt(cy)})"))


def frame1(doc):
    doc.add(ring(doc, doc.lin([(0, "#fffdf8"), (1, "#f3efe4")]), 1, 14))
    doc.add(window_edge(1, "#d8d2c2", 3))
    for cx, cy, r in scatter(1, 60, 7, 1.2, 2.4):
        doc.add(circle(cx, cy, r, fill="#d9cfb8", fill_opacity=0.6))
    x, y, w, h = window_px(1)
    doc.add(path(sparkle_d(x + w - 4, y + h + 31, 18), fill=ORANGE))
    doc.add(circle(x + w - 40, y + h + 31, 7, fill=RED), circle(x + w - 64, y + h + 31, 7, fill=BLUE))
    tape(doc, W / 2, y + 4, 230, 62, -4, ORANGE_L, ORANGE)


def frame2(doc):
    doc.add(ring(doc, doc.lin([(0, INDIGO), (1, NAVY)]), 2, 18))
    doc.add(window_edge(2, ORANGE, 6))
    for cx, cy, r in scatter(2, 70, 11, 2, 5):
        doc.add(circle(cx, cy, r, fill=WHITE, fill_opacity=0.75))
    for cx, cy, r in scatter(2, 14, 5, 14, 30):
        doc.add(path(sparkle_d(cx, cy, r), fill=[ORANGE, BLUE_L, WHITE][int(cx) % 3]))
    # A crescent moon in the top-left margin.
    doc.add(path("M96 40 A48 48 0 1 0 146 106 A38 38 0 1 1 96 40 Z", fill=ORANGE_L))


def frame3(doc):
    doc.add(ring(doc, "#11152e", 3, 10))
    x, y, w, h = window_px(3)
    hole_w, hole_h = 34, 46
    for yy in range(30, H - 60, 80):
        doc.add(rect(x / 2 - hole_w / 2, yy, hole_w, hole_h, 7, fill=CREAM))
        doc.add(rect(x + w + (W - x - w) / 2 - hole_w / 2, yy, hole_w, hole_h, 7, fill=CREAM))
    d, tw = word_path("TESSIVO 400", 0, 0, 0.2, 10)
    doc.add(path(word_path("TESSIVO 400", 0, 0, 0.2, 10)[0], fill="none", stroke=ORANGE, stroke_width=4.5,
                 stroke_linecap="round", stroke_linejoin="round",
                 transform=f"translate({fmt(x + 40)} {fmt(y + h + 18)})"))
    doc.add(path(word_path("24", 0, 0, 0.2, 10)[0], fill="none", stroke=ORANGE, stroke_width=4.5,
                 stroke_linecap="round", transform=f"translate({fmt(x + w - 60)} {fmt(y + h + 18)})"))
    doc.add(poly([(x + w - 100, y + h + 20), (x + w - 80, y + h + 30), (x + w - 100, y + h + 40)], fill=ORANGE))


def frame4(doc):
    x, y, w, h = window_px(4)
    # Scalloped outer edge: a body inset by r with a bead of circles along its edge.
    r = 26
    fill = doc.lin([(0, ORANGE_L), (1, ORANGE)], 0, 0, 0, H, user=True)
    outer = f"M{r} {r} H{W - r} V{H - r} H{r} Z"
    inner = (f"M{fmt(x)} {fmt(y)} H{fmt(x + w)} V{fmt(y + h)} H{fmt(x)} Z")
    for i in range(int(W / (2 * r)) + 1):
        cx = r + i * (W - 2 * r) / int(W / (2 * r))
        doc.add(circle(cx, r, r, fill=fill), circle(cx, H - r, r, fill=fill))
    for i in range(int(H / (2 * r)) + 1):
        cy = r + i * (H - 2 * r) / int(H / (2 * r))
        doc.add(circle(r, cy, r, fill=fill), circle(W - r, cy, r, fill=fill))
    doc.add(path(outer + " " + inner, fill=fill, fill_rule="evenodd"))
    doc.add(window_edge(4, WHITE, 10, 1.0, 26))
    doc.add(window_edge(4, RED, 3, 0.9, 34))
    for cx, cy, rr in scatter(4, 16, 3, 16, 28):
        if cx < r * 2 or cx > W - 2 * r or cy < 2 * r or cy > H - 2 * r:
            continue
        doc.add(path(heart_d(cx, cy, rr), fill=[RED, WHITE, RED_L][int(cy) % 3]))


def frame5(doc):
    x, y, w, h = window_px(5)
    doc.add(ring(doc, BLUE_XL, 5, 12))
    cell = 50
    cells = []
    for j in range(0, H // cell + 1):
        for i in range(0, W // cell + 1):
            if (i + j) % 2:
                continue
            cx, cy = i * cell, j * cell
            if cx + cell > x and cx < x + w and cy + cell > y and cy < y + h:
                # Clip squares that touch the window to the margin.
                if cx < x < cx + cell and cy + cell > y and cy < y + h:
                    cells.append(rect(cx, max(cy, 0), x - cx, cell, fill=BLUE))
                elif cx < x + w < cx + cell and cy + cell > y and cy < y + h:
                    cells.append(rect(x + w, cy, cx + cell - x - w, cell, fill=BLUE))
                elif cy < y < cy + cell:
                    cells.append(rect(cx, cy, cell, y - cy, fill=BLUE))
                elif cy < y + h < cy + cell:
                    cells.append(rect(cx, y + h, cell, cy + cell - y - h, fill=BLUE))
                continue
            cells.append(rect(cx, cy, min(cell, W - cx), min(cell, H - cy), fill=BLUE))
    doc.add(cells)
    doc.add(window_edge(5, WHITE, 12))
    doc.add(window_edge(5, INDIGO, 4))
    for cx, cy, r, col in ((x - 2, y - 2, 52, ORANGE), (x + w + 2, y + h + 2, 58, ORANGE), (x + w - 16, y - 10, 30, RED),
                           (x + 30, y + h + 14, 24, RED)):
        doc.add(path(sparkle_d(cx, cy, r, 0.18), fill=col, stroke=WHITE, stroke_width=5, stroke_linejoin="round"))
        doc.add(path(sparkle_d(cx - r * 0.12, cy - r * 0.12, r * 0.35, 0.2), fill=WHITE, fill_opacity=0.7))


def frame6(doc):
    x, y, w, h = window_px(6)
    doc.add(ring(doc, "#dfe2ee", 6, 8))
    # Title bar.
    doc.add(rect(14, 14, W - 28, y - 30, 8, fill=doc.lin([(0, BLUE), (1, INDIGO)], 0, 0, 1, 0)))
    title, tw = word_path("PHOTO.JPG", 0, 0, 0.42, 10)
    doc.add(path(title, fill="none", stroke=WHITE, stroke_width=7, stroke_linecap="round", stroke_linejoin="round",
                 transform=f"translate(46 {fmt(14 + (y - 30) / 2 - 21)})"))
    for i, col in enumerate((RED_L, ORANGE, BLUE_XL)):
        bx = W - 14 - 22 - (3 - i) * 70 + 10
        by = 14 + (y - 30) / 2 - 24
        doc.add(rect(bx, by, 48, 48, 6, fill="#eef0f8", stroke=NAVY, stroke_width=3))
    bx0 = W - 14 - 22 - 3 * 70 + 10
    by = 14 + (y - 30) / 2 - 24
    doc.add(path(f"M{bx0 + 12} {by + 34} H{bx0 + 36}", stroke=NAVY, stroke_width=5))
    doc.add(rect(bx0 + 82, by + 12, 24, 22, 0, fill="none", stroke=NAVY, stroke_width=5))
    doc.add(path(f"M{bx0 + 152} {by + 12} L{bx0 + 176} {by + 36} M{bx0 + 176} {by + 12} L{bx0 + 152} {by + 36}", stroke=NAVY, stroke_width=5))
    # Scroll bar on the right.
    sx = x + w + 18
    sw = W - 14 - sx - 8
    doc.add(rect(sx, y, sw, h, 6, fill="#c5cadf"))
    doc.add(rect(sx + 6, y + 90, sw - 12, 220, 8, fill=doc.lin([(0, BLUE_L), (1, BLUE)], 0, 0, 1, 0), stroke=INDIGO, stroke_width=3))
    for yy, pts in ((y + 14, [(0, 44), (0.5, 10), (1, 44)]), (y + h - 58, [(0, 14), (0.5, 48), (1, 14)])):
        doc.add(rect(sx + 4, yy, sw - 8, 54, 6, fill="#eef0f8", stroke=NAVY, stroke_width=3))
        doc.add(poly([(sx + 14 + (sw - 28) * a, yy + b * 0.9 + 4) for a, b in pts], fill=NAVY))
    doc.add(window_edge(6, NAVY, 4))
    doc.add(rect(3, 3, W - 6, H - 6, 8, fill="none", stroke=NAVY, stroke_width=6))


def frame7(doc):
    x, y, w, h = window_px(7)
    doc.add(ring(doc, doc.lin([(0, RED_L), (1, RED)]), 7, 16))
    dots = []
    step = 56
    for j in range(-1, H // step + 2):
        for i in range(-1, W // step + 2):
            cx = i * step + (step / 2 if j % 2 else 0)
            cy = j * step
            if outside(7, cx, cy, 13) and 13 < cx < W - 13 and 13 < cy < H - 13:
                dots.append(circle(cx, cy, 11, fill=WHITE, fill_opacity=0.9))
    doc.add(dots)
    doc.add(window_edge(7, CREAM, 8))
    doc.add(path(heart_d(W / 2, y + h + (H - y - h) / 2 - 2, 20), fill=CREAM))


def frame8(doc):
    x, y, w, h = window_px(8)
    doc.add(ring(doc, doc.lin([(0, BLUE_XL), (0.5, BLUE_L), (1, BLUE)], 0, 0, 1, 1), 8, 14))
    for cx, cy, r in scatter(8, 48, 29, 10, 30):
        k = int(cx + cy) % 3
        if k == 0:
            doc.add(path(flower_d(cx, cy, r * 0.8, r * 0.55, 6), fill=ORANGE), circle(cx, cy, r * 0.3, fill=RED))
        elif k == 1:
            doc.add(path(sparkle_d(cx, cy, r), fill=WHITE))
        else:
            doc.add(circle(cx, cy, r * 0.45, fill=INDIGO, fill_opacity=0.8))
    doc.add(window_edge(8, WHITE, 8, 0.95))
    bow(doc, W / 2, y - 6, 1.5)


def bow(doc, cx, cy, s):
    """A ribbon bow pinned at the top edge of the photo."""
    parts = []
    for k in (-1, 1):
        parts.append(path(f"M0 0 C{24 * k} -30 {58 * k} -26 {56 * k} 0 C{58 * k} 24 {24 * k} 26 0 0 Z", fill=RED, stroke=RED_D, stroke_width=2.5))
        parts.append(path(f"M{-4 * k} 4 L{-18 * k} 44 L{-8 * k} 40 L{-2 * k} 50 L{6 * k} 6 Z", fill=RED, stroke=RED_D, stroke_width=2.5))
        parts.append(ellipse(30 * k, -8, 12, 5, fill=WHITE, fill_opacity=0.45, transform=f"rotate({-20 * k} {30 * k} -8)"))
    parts.append(ellipse(0, 0, 11, 13, fill=RED_L, stroke=RED_D, stroke_width=2.5))
    doc.add(group(parts, transform=f"translate({fmt(cx)} {fmt(cy)}) scale({s})"))


BUILDERS = {1: frame1, 2: frame2, 3: frame3, 4: frame4, 5: frame5, 6: frame6, 7: frame7, 8: frame8}


def placeholder(doc, window):
    """What a thumbnail shows in the window: a small sunny scene."""
    x, y, w, h = window
    sky = doc.lin([(0, "#b9c6ff"), (1, "#fde3bd")])
    return [rect(x, y, w, h, fill=sky), circle(x + w * 0.7, y + h * 0.32, w * 0.12, fill=ORANGE),
            path(f"M{fmt(x)} {fmt(y + h * 0.78)} Q{fmt(x + w * 0.3)} {fmt(y + h * 0.55)} {fmt(x + w * 0.6)} {fmt(y + h * 0.74)} "
                 f"T{fmt(x + w)} {fmt(y + h * 0.7)} V{fmt(y + h)} H{fmt(x)} Z", fill=INDIGO_L),
            path(f"M{fmt(x)} {fmt(y + h * 0.88)} Q{fmt(x + w * 0.5)} {fmt(y + h * 0.72)} {fmt(x + w)} {fmt(y + h * 0.9)} "
                 f"V{fmt(y + h)} H{fmt(x)} Z", fill=INDIGO)]


def build():
    out = build_card("")
    use_card(PORTRAIT[1], PORTRAIT[0], wide_windows())
    try:
        out += build_card("_wide", thumbnails=False)
    finally:
        use_card(*PORTRAIT)
    return out


def build_card(suffix, thumbnails=True):
    out = []
    for n, make in BUILDERS.items():
        doc = Doc(W * PIXEL_SCALE, H * PIXEL_SCALE, (0, 0, W, H))
        make(doc)
        out.append(("frames", f"Frame{n}{suffix}", doc.svg()))
        if not thumbnails:
            continue
        small = Doc(150, 200, (0, 0, W, H))
        small.add(placeholder(small, window_px(n)))
        make(small)
        out.append(("frames", f"Frame{n}_small", small.svg()))
    if not thumbnails:
        return out
    plain = Doc(150, 200, (0, 0, W, H))
    px, py, pw, ph = PLAIN_WINDOW
    plain.add(rect(0, 0, W, H, 14, fill=PAPER))
    plain.add(placeholder(plain, (px * W, py * H, pw * W, ph * H)))
    out.append(("frames", "Frame0_small", plain.svg()))
    return out
