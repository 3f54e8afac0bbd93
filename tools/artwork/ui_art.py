# SPDX-License-Identifier: GPL-3.0-or-later
"""Screen artwork: word mark, buttons, camera controls, outline glyphs and outline-style previews."""
import math
from svg import *  # noqa: F401,F403
from glyphs import word_path


def logo():
    doc = Doc(696, 243, (0, 0, 696, 243))
    _, w100 = word_path("TESSIVO", 0, 0, 1.0, 12)
    scale = 560 / w100
    d, w = word_path("TESSIVO", 0, 0, scale, 12)
    x = (640 - w) / 2 + 4
    d, _ = word_path("TESSIVO", x, (243 - 100 * scale) / 2, scale, 12)
    doc.add(path(d, fill="none", stroke=WHITE, stroke_width=31 * scale, stroke_linecap="round", stroke_linejoin="round"))
    doc.add(path(sparkle_d(x + w + 34, 52, 28, 0.2), fill=ORANGE))
    doc.add(circle(x + w + 34, 190, 11, fill=ORANGE))
    return doc


def btn_start():
    doc = Doc(558, 255, (0, 0, 558, 255))
    doc.add(rect(0, 0, 558, 255, 80, fill=doc.lin([(0, "#ffd27e"), (0.55, ORANGE), (1, ORANGE_D)])))
    doc.add(rect(14, 12, 530, 110, 56, fill=doc.lin([(0, WHITE, 0.55), (1, WHITE, 0.0)])))
    doc.add(rect(3, 3, 552, 249, 78, fill="none", stroke=RED_D, stroke_opacity=0.25, stroke_width=6))
    for x, y, r in ((60, 60, 16), (500, 200, 12), (470, 52, 9)):
        doc.add(path(sparkle_d(x, y, r), fill=WHITE, fill_opacity=0.85))
    return doc


def switch():
    doc = Doc(246, 96, (0, 0, 246, 96))
    doc.add(rect(0, 0, 246, 96, 48, fill=doc.lin([(0, NAVY), (1, INDIGO)])))
    doc.add(rect(3, 3, 240, 90, 45, fill="none", stroke=WHITE, stroke_opacity=0.18, stroke_width=4))
    # Front and back camera marks at the two ends.
    doc.add(circle(52, 48, 14, fill="none", stroke=WHITE, stroke_opacity=0.6, stroke_width=5))
    doc.add(circle(194, 48, 14, fill="none", stroke=WHITE, stroke_opacity=0.6, stroke_width=5))
    doc.add(circle(194, 48, 5, fill=WHITE, fill_opacity=0.6))
    return doc


def ic_dot():
    doc = Doc(144, 96, (0, 0, 144, 96))
    doc.add(rect(8, 8, 128, 80, 40, fill=doc.lin([(0, "#ffd994"), (0.6, ORANGE), (1, ORANGE_D)])))
    doc.add(rect(20, 14, 104, 30, 15, fill=WHITE, fill_opacity=0.45))
    doc.add(circle(72, 52, 12, fill=NAVY, fill_opacity=0.8))
    return doc


def round_button(doc):
    doc.add(circle(57, 57, 55, fill=doc.lin([(0, "#2b3569"), (1, NAVY)])))
    doc.add(circle(57, 57, 53, fill="none", stroke=WHITE, stroke_opacity=0.22, stroke_width=3))
    doc.add(ellipse(57, 30, 36, 18, fill=WHITE, fill_opacity=0.08))


def bolt(doc, colour, dx=0):
    pts = [(62, 22), (38, 62), (55, 62), (48, 92), (76, 50), (59, 50), (68, 22)]
    doc.add(poly([(x + dx, y) for x, y in pts], fill=colour, stroke=colour, stroke_width=3, stroke_linejoin="round"))


def ic_flash(mode):
    doc = Doc(114, 114, (0, 0, 114, 114))
    round_button(doc)
    if mode == "on":
        bolt(doc, ORANGE)
    elif mode == "off":
        bolt(doc, WHITE)
        doc.add(path("M30 30 L84 84", stroke=NAVY, stroke_width=12, stroke_linecap="round"))
        doc.add(path("M30 30 L84 84", stroke=WHITE, stroke_width=6, stroke_linecap="round"))
    else:
        bolt(doc, WHITE, -10)
        d, _ = word_path("A", 66, 64, 0.24, 0)
        doc.add(path(d, fill="none", stroke=ORANGE, stroke_width=6, stroke_linecap="round", stroke_linejoin="round"))
    return doc


def ic_settings():
    doc = Doc(114, 114, (0, 0, 114, 114))
    round_button(doc)
    teeth = []
    for i in range(16):
        a = math.radians(i * 22.5)
        r = 30 if i % 2 == 0 else 22
        teeth.append((57 + r * math.cos(a), 57 + r * math.sin(a)))
    doc.add(path(rounded_poly_d(teeth, 3) + " M57 46 A11 11 0 1 1 57 68 A11 11 0 1 1 57 46 Z", fill=WHITE, fill_rule="evenodd"))
    return doc


def ic_lvjing():
    doc = Doc(159, 192, (0, 0, 159, 192))
    doc.add(rect(4, 4, 151, 184, 30, fill=doc.lin([(0, "#2b3569"), (1, NAVY)])))
    doc.add(rect(6, 6, 147, 180, 28, fill="none", stroke=WHITE, stroke_opacity=0.2, stroke_width=3))
    for cx, cy, col in ((62, 78, RED), (97, 78, ORANGE), (79.5, 108, BLUE)):
        doc.add(circle(cx, cy, 30, fill=col, fill_opacity=0.78))
    doc.add(circle(79.5, 88, 9, fill=WHITE, fill_opacity=0.85))
    doc.add(rect(42, 150, 75, 8, 4, fill=WHITE, fill_opacity=0.6))
    return doc


def btn_photo():
    doc = Doc(159, 192, (0, 0, 159, 192))
    doc.add(rect(4, 4, 151, 184, 16, fill=PAPER))
    doc.add(rect(16, 16, 127, 124, 6, fill=doc.lin([(0, "#b9c6ff"), (1, "#fde3bd")])))
    doc.add(circle(106, 52, 14, fill=ORANGE))
    doc.add(path("M16 124 Q50 84 84 112 T143 100 V140 H16 Z", fill=INDIGO_L))
    doc.add(path("M16 132 Q80 110 143 134 V140 H16 Z", fill=INDIGO))
    doc.add(rect(4, 4, 151, 184, 16, fill="none", stroke=NAVY, stroke_opacity=0.25, stroke_width=4))
    return doc


def ic_compare_original():
    doc = Doc(87, 75, (0, 0, 29, 25))
    doc.add(rect(2, 2, 25, 21, 3.5, fill="none", stroke=WHITE, stroke_width=2.2))
    doc.add(path("M14.5 2 H5.5 Q2 2 2 5.5 V19.5 Q2 23 5.5 23 H14.5 Z", fill=WHITE))
    doc.add(path("M14.5 0 V25", stroke=WHITE, stroke_width=2.2, stroke_linecap="round"))
    doc.add(path("M18 8 L22.5 12.5 L18 17", fill="none", stroke=WHITE, stroke_width=2, stroke_linecap="round", stroke_linejoin="round"))
    return doc


def img_update():
    doc = Doc(1230, 900, (0, 0, 410, 300))
    # A camera bursting out of a gift of confetti: the new version.
    doc.add(circle(250, 130, 120, fill=doc.rad([(0, BLUE_XL), (1, BLUE_XL, 0)])))
    for i in range(14):
        a = math.radians(i * 360 / 14)
        doc.add(path(f"M{fmt(250 + 70 * math.cos(a))} {fmt(130 + 70 * math.sin(a))} L{fmt(250 + 118 * math.cos(a))} {fmt(130 + 118 * math.sin(a))}",
                     stroke=[ORANGE, BLUE, RED][i % 3], stroke_width=5, stroke_linecap="round", stroke_opacity=0.7))
    body = "M180 96 Q180 80 196 80 H216 L226 64 H274 L284 80 H304 Q320 80 320 96 V176 Q320 192 304 192 H196 Q180 192 180 176 Z"
    doc.add(path(body, fill=doc.lin([(0, INDIGO_L), (1, NAVY)]), stroke=NAVY, stroke_width=3))
    doc.add(rect(180, 104, 140, 12, 0, fill=ORANGE), rect(180, 116, 140, 6, 0, fill=RED))
    doc.add(circle(250, 140, 34, fill=CREAM), circle(250, 140, 26, fill=doc.rad([(0, BLUE), (0.7, INDIGO), (1, NAVY)], 0.4, 0.4, 0.6)))
    doc.add(circle(241, 131, 7, fill=WHITE, fill_opacity=0.75))
    doc.add(rect(290, 88, 20, 9, 3, fill=BLUE_XL))
    for x, y, r, c in ((160, 60, 16, ORANGE), (344, 52, 12, BLUE), (352, 200, 18, ORANGE), (150, 196, 10, RED), (300, 240, 9, BLUE)):
        doc.add(path(sparkle_d(x, y, r), fill=c))
    for x, y, c, a in ((130, 120, RED, 20), (372, 120, BLUE, -30), (210, 240, ORANGE, 45), (390, 260, RED, 10)):
        doc.add(rect(x, y, 12, 6, 2, fill=c, transform=f"rotate({a} {x} {y})"))
    return doc


# ---- outline glyphs and outline-style previews ------------------------------------------------

def glyph_doc():
    return Doc(192, 192, (0, 0, 128, 128))


def img_stroke8():
    doc = glyph_doc()
    doc.add(path(flower_d(64, 64, 44, 30, 5), fill=WHITE))
    doc.add(path(flower_d(64, 64, 38, 26, 5), fill=doc.rad([(0, "#ffd6d1"), (1, RED_L)])))
    doc.add(circle(64, 64, 18, fill=doc.rad([(0, ORANGE_L), (1, ORANGE_D)], 0.4, 0.4, 0.6)))
    doc.add(circle(58, 58, 5, fill=WHITE, fill_opacity=0.7))
    return doc


def img_stroke9():
    doc = glyph_doc()
    pts = star_points(64, 68, 60, 28)
    doc.add(path(rounded_poly_d(pts, 8), fill=WHITE))
    pts = star_points(64, 68, 50, 23)
    doc.add(path(rounded_poly_d(pts, 6), fill=doc.lin([(0, "#ffe2a6"), (0.6, ORANGE), (1, ORANGE_D)])))
    doc.add(path(sparkle_d(50, 56, 8), fill=WHITE, fill_opacity=0.8))
    return doc


def img_stroke10():
    doc = glyph_doc()
    doc.add(path(heart_d(64, 66, 58), fill=WHITE))
    doc.add(path(heart_d(64, 66, 48), fill=doc.lin([(0, RED_L), (1, RED)])))
    doc.add(ellipse(40, 46, 10, 6, fill=WHITE, fill_opacity=0.6, transform="rotate(-35 40 46)"))
    return doc


SUBJECT = ("M60 150 Q40 150 40 120 Q40 96 58 88 Q52 58 80 44 Q100 34 120 44 Q148 58 142 88 "
           "Q160 96 160 120 Q160 150 140 150 Z")


def subject_points(offset):
    """Points along the subject outline pushed outwards by `offset` (for glyph rows)."""
    out = []
    for i in range(240):
        a = 2 * math.pi * i / 240
        r = 58 + 6 * math.sin(3 * a)
        out.append((100 + (r + offset) * math.cos(a), 100 + (r * 0.92 + offset) * math.sin(a)))
    return out


def stroke_preview(style):
    doc = Doc(180, 180, (0, 0, 200, 200))
    doc.add(rect(0, 0, 200, 200, 34, fill=doc.lin([(0, INDIGO), (1, NAVY)])))
    subject = pts_d(subject_points(0))
    body = path(subject, fill=doc.lin([(0, BLUE_L), (1, BLUE)]))
    ring = pts_d(subject_points(12))
    if style == "solid":
        doc.add(path(ring, fill="none", stroke=WHITE, stroke_width=6, stroke_linejoin="round"))
    elif style == "dash":
        doc.add(path(ring, fill="none", stroke=WHITE, stroke_width=6, stroke_dasharray="16 10", stroke_linecap="round"))
    elif style == "dotDash":
        doc.add(path(ring, fill="none", stroke=WHITE, stroke_width=6, stroke_dasharray="14 9 0.1 9", stroke_linecap="round"))
    elif style in ("orangeDouble", "blueDouble"):
        outer = ORANGE if style == "orangeDouble" else BLUE_L
        doc.add(path(ring, fill="none", stroke=outer, stroke_width=16, stroke_linejoin="round"))
        doc.add(path(ring, fill="none", stroke=WHITE, stroke_width=6, stroke_linejoin="round"))
    doc.add(body)
    # The subject's face keeps the tiles friendly.
    doc.add(circle(86, 96, 6, fill=NAVY), circle(114, 96, 6, fill=NAVY))
    doc.add(path("M88 114 Q100 124 112 114", fill="none", stroke=NAVY, stroke_width=4, stroke_linecap="round"))
    if style in ("flower", "star", "heart"):
        pts = subject_points(20)
        for i in range(0, len(pts), 20):
            x, y = pts[i]
            if style == "flower":
                doc.add(path(flower_d(x, y, 8, 6, 5), fill=PINK if i % 40 else WHITE), circle(x, y, 3.5, fill=ORANGE))
            elif style == "star":
                doc.add(path(rounded_poly_d(star_points(x, y, 11, 5), 1.5), fill=ORANGE if i % 40 else WHITE))
            else:
                doc.add(path(heart_d(x, y, 9), fill=RED_L if i % 40 else WHITE))
    return doc


STROKES = {"stroke1": "solid", "stroke2": "dash", "stroke4": "dotDash", "stroke6": "orangeDouble",
           "stroke7": "blueDouble", "stroke8": "flower", "stroke9": "star", "stroke10": "heart"}


def build():
    items = [("logo", logo()), ("btn_start", btn_start()), ("switch", switch()), ("ic_dot", ic_dot()),
             ("ic_flash_auto", ic_flash("auto")), ("ic_flash_on", ic_flash("on")), ("ic_flash_off", ic_flash("off")),
             ("ic_settings", ic_settings()), ("ic_lvjing", ic_lvjing()), ("btn_photo", btn_photo()),
             ("ic_compare_original", ic_compare_original()), ("img_update", img_update()),
             ("img_stroke8", img_stroke8()), ("img_stroke9", img_stroke9()), ("img_stroke10", img_stroke10())]
    items += [(name, stroke_preview(style)) for name, style in STROKES.items()]
    return [("ui", name, doc.svg()) for name, doc in items]
