# SPDX-License-Identifier: GPL-3.0-or-later
"""Shaded motifs shared by the sticker sets: each draws into a Sticker (silhouette + artwork)."""
import math
from svg import *  # noqa: F401,F403
from glyphs import word_path, glyph_path

# (light, base, dark) triples of the palette.
TONES = {
    "orange": ("#ffd994", ORANGE, "#d9731a"),
    "red": ("#e86a5f", RED, "#6e1010"),
    "blue": ("#c3cbff", BLUE, "#3a48b8"),
    "navy": ("#5063b8", INDIGO, NAVY),
    "pink": ("#ffd6d1", PINK, "#d9695f"),
    "cream": (WHITE, CREAM, "#e8c99a"),
    "chrome": (WHITE, "#aab3d6", "#59628f"),
}


def shade(doc, tone, vertical=True):
    light, base, dark = TONES[tone]
    if vertical:
        return doc.lin([(0, light), (0.55, base), (1, dark)])
    return doc.lin([(0, light), (0.6, base), (1, dark)], 0, 0, 1, 1)


def chrome(doc):
    return doc.lin([(0, "#ffffff"), (0.35, "#c9d0ee"), (0.5, "#7d86b3"), (0.62, "#e9ecff"), (1, "#8f98c4")])


def gloss(st, cx, cy, rx, ry, rot=-25, opacity=0.55):
    st.draw(ellipse(cx, cy, rx, ry, fill=WHITE, fill_opacity=opacity, transform=f"rotate({rot} {cx} {cy})"))


def twinkle(st, cx, cy, r, colour=WHITE, opacity=1.0):
    st.shape("path", d=sparkle_d(cx, cy, r))
    st.draw(path(sparkle_d(cx, cy, r), fill=colour, fill_opacity=opacity))


def bubble_word(st, word, tone, height=140, stroke=0.3, depth=7, inline=None, max_width=214, y_shift=0):
    """Chunky round letters with a 3-D edge, gloss and optional inline stitching."""
    light, base, dark = TONES[tone]
    _, w100 = word_path(word, 0, 0, 1.0)
    scale = min(height / 100.0, max_width / (w100 + stroke * 100))
    d, width = word_path(word, 0, 0, scale)
    x = (256 - width) / 2.0
    y = (256 - 100 * scale) / 2.0 - depth / 2.0 + y_shift
    sw = stroke * 100 * scale
    d, _ = word_path(word, x, y, scale)
    st.line(d, sw)
    st.line(d, sw, transform=f"translate(0 {depth})")
    grad = st.doc.lin([(0, light), (0.5, base), (1, base)], 0, y, 0, y + 100 * scale, user=True)
    st.draw(path(d, fill="none", stroke=dark, stroke_width=sw, stroke_linecap="round", stroke_linejoin="round",
                 transform=f"translate(0 {depth})"))
    st.draw(path(d, fill="none", stroke=grad, stroke_width=sw, stroke_linecap="round", stroke_linejoin="round"))
    if inline:
        st.draw(path(d, fill="none", stroke=inline, stroke_width=max(2.5, sw * 0.12), stroke_linecap="round",
                     stroke_linejoin="round", stroke_dasharray=f"{fmt(sw * 0.32)} {fmt(sw * 0.28)}"))
    else:
        st.draw(path(d, fill="none", stroke=WHITE, stroke_opacity=0.55, stroke_width=sw * 0.17,
                     stroke_linecap="round", stroke_linejoin="round",
                     transform=f"translate({fmt(-sw * 0.12)} {fmt(-sw * 0.16)})"))
    return x, y, width, 100 * scale


def heart(st, cx, cy, s, tone="red"):
    d = heart_d(cx, cy, s)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, tone)))
    st.draw(path(heart_d(cx, cy + s * 0.06, s * 0.86), fill="none", stroke=TONES[tone][2], stroke_opacity=0.25,
                 stroke_width=s * 0.08))
    gloss(st, cx - s * 0.48, cy - s * 0.42, s * 0.26, s * 0.14, -35)
    st.draw(circle(cx - s * 0.16, cy - s * 0.56, s * 0.06, fill=WHITE, fill_opacity=0.8))


def star(st, cx, cy, r, tone="orange", points=5, inner=0.5, rot=-90):
    pts = star_points(cx, cy, r, r * inner, points, rot)
    d = rounded_poly_d(pts, r * 0.12)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, tone)))
    # Facets: the upper-left half of every arm catches the light.
    light = TONES[tone][0]
    for i in range(points):
        tip = pts[2 * i]
        left = pts[2 * i - 1]
        st.draw(poly([(cx, cy), tip, left], fill=light, fill_opacity=0.35))
    st.draw(circle(cx, cy, r * 0.08, fill=WHITE, fill_opacity=0.35))


def lightning(st, cx, cy, s, tone="orange"):
    pts = [(cx + 0.15 * s, cy - 1.0 * s), (cx - 0.55 * s, cy + 0.12 * s), (cx - 0.02 * s, cy + 0.12 * s),
           (cx - 0.2 * s, cy + 1.0 * s), (cx + 0.6 * s, cy - 0.18 * s), (cx + 0.06 * s, cy - 0.18 * s),
           (cx + 0.36 * s, cy - 1.0 * s)]
    d = rounded_poly_d(pts, s * 0.05)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, tone), stroke=TONES[tone][2], stroke_width=s * 0.05, stroke_linejoin="round"))
    st.draw(poly([pts[0], pts[1], pts[2], (cx + 0.02 * s, cy + 0.0)], fill=WHITE, fill_opacity=0.35))


def sun(st, cx, cy, r, tone="orange", face=True):
    rays = star_points(cx, cy, r, r * 0.74, 12, -90)
    d = rounded_poly_d(rays, r * 0.08)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, "orange")))
    st.draw(circle(cx, cy, r * 0.62, fill=st.doc.rad([(0, "#fff0c8"), (0.7, "#ffc45c"), (1, ORANGE_D)], 0.4, 0.35, 0.7)))
    if face:
        smile(st, cx, cy, r * 0.62)


def smile(st, cx, cy, r, eye=NAVY, cheeks=True):
    st.draw(ellipse(cx - r * 0.32, cy - r * 0.15, r * 0.09, r * 0.14, fill=eye))
    st.draw(ellipse(cx + r * 0.32, cy - r * 0.15, r * 0.09, r * 0.14, fill=eye))
    st.draw(path(f"M{fmt(cx - r * 0.35)} {fmt(cy + r * 0.2)} Q{fmt(cx)} {fmt(cy + r * 0.55)} {fmt(cx + r * 0.35)} {fmt(cy + r * 0.2)}",
                 fill="none", stroke=eye, stroke_width=r * 0.1, stroke_linecap="round"))
    if cheeks:
        st.draw(ellipse(cx - r * 0.56, cy + r * 0.18, r * 0.13, r * 0.08, fill=RED_L, fill_opacity=0.55))
        st.draw(ellipse(cx + r * 0.56, cy + r * 0.18, r * 0.13, r * 0.08, fill=RED_L, fill_opacity=0.55))


def moon(st, cx, cy, r, tone="orange"):
    d = (f"M{fmt(cx + r * 0.2)} {fmt(cy - r)} A{fmt(r)} {fmt(r)} 0 1 0 {fmt(cx + r * 0.95)} {fmt(cy + r * 0.45)} "
         f"A{fmt(r * 0.82)} {fmt(r * 0.82)} 0 1 1 {fmt(cx + r * 0.2)} {fmt(cy - r)} Z")
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, tone, vertical=False)))
    st.draw(circle(cx - r * 0.45, cy + r * 0.15, r * 0.12, fill=TONES[tone][2], fill_opacity=0.3))
    st.draw(circle(cx - r * 0.15, cy + r * 0.55, r * 0.08, fill=TONES[tone][2], fill_opacity=0.3))
    st.draw(circle(cx - r * 0.6, cy - r * 0.3, r * 0.07, fill=TONES[tone][2], fill_opacity=0.3))


def cloud_d(cx, cy, s):
    return (f"M{fmt(cx - s)} {fmt(cy + 0.45 * s)} Q{fmt(cx - 1.35 * s)} {fmt(cy + 0.45 * s)} {fmt(cx - 1.3 * s)} {fmt(cy + 0.05 * s)} "
            f"Q{fmt(cx - 1.25 * s)} {fmt(cy - 0.35 * s)} {fmt(cx - 0.8 * s)} {fmt(cy - 0.3 * s)} "
            f"Q{fmt(cx - 0.7 * s)} {fmt(cy - 0.95 * s)} {fmt(cx - 0.05 * s)} {fmt(cy - 0.85 * s)} "
            f"Q{fmt(cx + 0.45 * s)} {fmt(cy - 0.8 * s)} {fmt(cx + 0.55 * s)} {fmt(cy - 0.35 * s)} "
            f"Q{fmt(cx + 1.3 * s)} {fmt(cy - 0.45 * s)} {fmt(cx + 1.3 * s)} {fmt(cy + 0.05 * s)} "
            f"Q{fmt(cx + 1.3 * s)} {fmt(cy + 0.45 * s)} {fmt(cx + s)} {fmt(cy + 0.45 * s)} Z")


def cloud(st, cx, cy, s, tone="blue"):
    d = cloud_d(cx, cy, s)
    st.shape("path", d=d)
    st.draw(path(d, fill=st.doc.lin([(0, WHITE), (0.6, BLUE_XL), (1, BLUE_L)])))
    st.draw(path(f"M{fmt(cx - 1.0 * s)} {fmt(cy + 0.3 * s)} H{fmt(cx + 1.0 * s)}", stroke=BLUE, stroke_opacity=0.35,
                 stroke_width=s * 0.08, stroke_linecap="round"))


def drop(st, cx, cy, s, tone="blue"):
    d = (f"M{fmt(cx)} {fmt(cy - s)} C{fmt(cx + 0.25 * s)} {fmt(cy - 0.5 * s)} {fmt(cx + 0.7 * s)} {fmt(cy - 0.05 * s)} "
         f"{fmt(cx + 0.7 * s)} {fmt(cy + 0.3 * s)} A{fmt(0.7 * s)} {fmt(0.7 * s)} 0 0 1 {fmt(cx - 0.7 * s)} {fmt(cy + 0.3 * s)} "
         f"C{fmt(cx - 0.7 * s)} {fmt(cy - 0.05 * s)} {fmt(cx - 0.25 * s)} {fmt(cy - 0.5 * s)} {fmt(cx)} {fmt(cy - s)} Z")
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, tone)))
    gloss(st, cx - 0.3 * s, cy + 0.15 * s, 0.12 * s, 0.28 * s, 15)


def word_on(st, word, cx, cy, height, colour, stroke=0.22):
    """Plain rounded letters (no sticker edge of their own) drawn onto artwork."""
    _, w100 = word_path(word, 0, 0, 1.0)
    scale = height / 100.0
    width = w100 * scale
    d, _ = word_path(word, cx - width / 2, cy - 50 * scale, scale)
    st.draw(path(d, fill="none", stroke=colour, stroke_width=stroke * 100 * scale, stroke_linecap="round",
                 stroke_linejoin="round"))
    return d
