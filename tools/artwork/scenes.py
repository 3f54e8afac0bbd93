# SPDX-License-Identifier: GPL-3.0-or-later
"""Illustrated photos the app falls back to, the launch backdrop and the Nubra artwork."""
import math
from svg import *  # noqa: F401,F403

GRASS = "#7fae6a"
GRASS_D = "#5c8a52"
SKIN = "#f6c9a0"


def vignette(doc, w, h, strength=0.28):
    """Darkened corners and a warm light leak, the way a small camera lens sees a scene."""
    doc.add(rect(0, 0, w, h, fill=doc.rad([(0, NAVY, 0), (0.62, NAVY, 0), (1, NAVY, strength)], 0.5, 0.5, 0.75)))
    doc.add(rect(0, 0, w, h, fill=doc.lin([(0, "#ffb070", 0.22), (0.35, "#ffb070", 0)], 1, 0, 0.6, 0.5)))


def rng(seed):
    s = seed
    while True:
        s = (s * 1103515245 + 12345) % (1 << 31)
        yield (s % 100000) / 100000.0


def sky(doc, w, h, top="#8fa4ff", bottom="#ffe0b8"):
    doc.add(rect(0, 0, w, h, fill=doc.lin([(0, top), (0.65, "#d9dcff"), (1, bottom)])))


def hills(doc, w, h, base, colours):
    for i, col in enumerate(colours):
        y = base + i * h * 0.06
        doc.add(path(f"M0 {fmt(y)} Q{fmt(w * 0.25)} {fmt(y - h * 0.08)} {fmt(w * 0.5)} {fmt(y - h * 0.01)} "
                     f"T{fmt(w)} {fmt(y - h * 0.03)} V{h} H0 Z", fill=col))


def cat(doc, cx, base, s):
    """A sitting ginger cat seen from the front, about 2.4 s tall."""
    body = (f"M{fmt(cx - 0.75 * s)} {fmt(base)} Q{fmt(cx - 0.95 * s)} {fmt(base - 0.9 * s)} {fmt(cx - 0.45 * s)} {fmt(base - 1.3 * s)} "
            f"L{fmt(cx + 0.45 * s)} {fmt(base - 1.3 * s)} Q{fmt(cx + 0.95 * s)} {fmt(base - 0.9 * s)} {fmt(cx + 0.75 * s)} {fmt(base)} Z")
    tail = (f"M{fmt(cx + 0.6 * s)} {fmt(base - 0.1 * s)} Q{fmt(cx + 1.4 * s)} {fmt(base - 0.05 * s)} {fmt(cx + 1.25 * s)} {fmt(base - 0.8 * s)}")
    doc.add(ellipse(cx, base, 1.05 * s, 0.12 * s, fill="#2e4a2a", fill_opacity=0.35))
    doc.add(path(tail, fill="none", stroke="#e08a2c", stroke_width=0.22 * s, stroke_linecap="round"))
    doc.add(path(body, fill=doc.lin([(0, "#ffb45a"), (1, "#e3862a")])))
    doc.add(ellipse(cx, base - 0.55 * s, 0.38 * s, 0.55 * s, fill="#fff1dc"))
    for k in (-1, 1):
        doc.add(ellipse(cx + k * 0.32 * s, base - 0.08 * s, 0.2 * s, 0.1 * s, fill="#fff1dc"))
    hy = base - 1.55 * s
    head = (f"M{fmt(cx - 0.7 * s)} {fmt(hy - 0.05 * s)} L{fmt(cx - 0.72 * s)} {fmt(hy - 0.75 * s)} L{fmt(cx - 0.28 * s)} {fmt(hy - 0.45 * s)} "
            f"Q{fmt(cx)} {fmt(hy - 0.52 * s)} {fmt(cx + 0.28 * s)} {fmt(hy - 0.45 * s)} L{fmt(cx + 0.72 * s)} {fmt(hy - 0.75 * s)} "
            f"L{fmt(cx + 0.7 * s)} {fmt(hy - 0.05 * s)} Q{fmt(cx + 0.72 * s)} {fmt(hy + 0.5 * s)} {fmt(cx)} {fmt(hy + 0.52 * s)} "
            f"Q{fmt(cx - 0.72 * s)} {fmt(hy + 0.5 * s)} {fmt(cx - 0.7 * s)} {fmt(hy - 0.05 * s)} Z")
    doc.add(path(head, fill=doc.lin([(0, "#ffc06a"), (1, "#f09a3a")])))
    for k in (-1, 1):
        doc.add(poly([(cx + k * 0.62 * s, hy - 0.6 * s), (cx + k * 0.62 * s, hy - 0.2 * s), (cx + k * 0.36 * s, hy - 0.4 * s)], fill="#ffb4ad"))
        doc.add(ellipse(cx + k * 0.28 * s, hy + 0.02 * s, 0.1 * s, 0.13 * s, fill=NAVY))
        doc.add(circle(cx + k * 0.28 * s + 0.03 * s, hy - 0.03 * s, 0.035 * s, fill=WHITE))
        for j in (-1, 1):
            doc.add(path(f"M{fmt(cx + k * 0.3 * s)} {fmt(hy + 0.3 * s + j * 0.04 * s)} L{fmt(cx + k * 0.85 * s)} {fmt(hy + 0.26 * s + j * 0.1 * s)}",
                         stroke=WHITE, stroke_width=0.018 * s, stroke_opacity=0.9))
    for j in range(3):
        doc.add(path(f"M{fmt(cx - 0.12 * s + j * 0.12 * s)} {fmt(hy - 0.46 * s)} L{fmt(cx - 0.08 * s + j * 0.08 * s)} {fmt(hy - 0.26 * s)}",
                     stroke="#d9731a", stroke_width=0.05 * s, stroke_linecap="round"))
    for j in range(3):
        y = base - (0.4 + 0.25 * j) * s
        doc.add(path(f"M{fmt(cx - 0.82 * s + 0.05 * j * s)} {fmt(y)} q{fmt(0.18 * s)} {fmt(-0.02 * s)} {fmt(0.3 * s)} {fmt(0.06 * s)}",
                     fill="none", stroke="#d9731a", stroke_width=0.05 * s, stroke_linecap="round"))
    doc.add(path(f"M{fmt(cx - 0.07 * s)} {fmt(hy + 0.16 * s)} H{fmt(cx + 0.07 * s)} L{fmt(cx)} {fmt(hy + 0.24 * s)} Z", fill=RED_L))
    doc.add(path(f"M{fmt(cx)} {fmt(hy + 0.24 * s)} q{fmt(-0.06 * s)} {fmt(0.1 * s)} {fmt(-0.14 * s)} {fmt(0.05 * s)} "
                 f"M{fmt(cx)} {fmt(hy + 0.24 * s)} q{fmt(0.06 * s)} {fmt(0.1 * s)} {fmt(0.14 * s)} {fmt(0.05 * s)}",
                 fill="none", stroke=NAVY, stroke_width=0.03 * s, stroke_linecap="round"))


def flowers(doc, w, h, y0, y1, seed, count):
    r = rng(seed)
    for _ in range(count):
        x = next(r) * w
        y = y0 + next(r) * (y1 - y0)
        s = 3 + (y - y0) / (y1 - y0) * 6
        col = [WHITE, "#ffd6d1", ORANGE_L][int(next(r) * 3)]
        doc.add(path(flower_d(x, y, s, s * 0.6, 5), fill=col), circle(x, y, s * 0.35, fill=ORANGE))


def sample_photo(width=1080, height=1440):
    doc = Doc(width, height, (0, 0, 360, 480))
    sky(doc, 360, 480)
    doc.add(circle(280, 120, 70, fill=doc.rad([(0, "#fff3d6"), (1, "#fff3d6", 0)])), circle(280, 120, 26, fill="#fff6e0"))
    for cx, cy, s in ((70, 90, 22), (190, 60, 16)):
        doc.add(ellipse(cx, cy, s * 2.2, s * 0.7, fill=WHITE, fill_opacity=0.8), ellipse(cx + s * 0.3, cy - s * 0.4, s, s * 0.6, fill=WHITE, fill_opacity=0.8))
    hills(doc, 360, 480, 300, ["#aab6ef", "#93b98a"])
    doc.add(path("M0 350 Q180 330 360 352 V480 H0 Z", fill=doc.lin([(0, GRASS), (1, GRASS_D)])))
    flowers(doc, 360, 480, 352, 470, 3, 40)
    cat(doc, 176, 436, 88)
    vignette(doc, 360, 480)
    return doc


def balloon_scene(width, height, view=(360, 480)):
    vw, vh = view
    doc = Doc(width, height, (0, 0, vw, vh))
    doc.add(rect(0, 0, vw, vh, fill=doc.lin([(0, "#7d92ff"), (0.6, "#ffd7c4"), (1, "#ffe9c9")])))
    doc.add(circle(vw * 0.2, vh * 0.72, 50, fill="#fff0d6", fill_opacity=0.9))
    hills(doc, vw, vh, vh * 0.72, ["#8f9ae0", "#6a78c8", "#4b5aa8"])
    cx, cy, r = vw * 0.55, vh * 0.36, vw * 0.2
    envelope = (f"M{fmt(cx)} {fmt(cy + r * 1.35)} C{fmt(cx - r * 0.7)} {fmt(cy + r * 0.9)} {fmt(cx - r * 1.05)} {fmt(cy + r * 0.3)} {fmt(cx - r * 1.05)} {fmt(cy - r * 0.15)} "
                f"A{fmt(r * 1.05)} {fmt(r * 1.05)} 0 0 1 {fmt(cx + r * 1.05)} {fmt(cy - r * 0.15)} C{fmt(cx + r * 1.05)} {fmt(cy + r * 0.3)} {fmt(cx + r * 0.7)} {fmt(cy + r * 0.9)} {fmt(cx)} {fmt(cy + r * 1.35)} Z")
    doc.add(path(envelope, fill=RED))
    for k, col in ((-0.62, ORANGE), (0.0, CREAM), (0.62, ORANGE)):
        doc.add(ellipse(cx + k * r * 0.8, cy + r * 0.05, r * 0.14, r * 0.98, fill=col, transform=f"rotate({fmt(-k * 14)} {fmt(cx + k * r)} {fmt(cy)})"))
    doc.add(path(envelope, fill=doc.lin([(0, WHITE, 0.35), (0.5, WHITE, 0), (1, NAVY, 0.25)], 0, 0, 1, 0)))
    by = cy + r * 1.75
    doc.add(path(f"M{fmt(cx - r * 0.3)} {fmt(cy + r * 1.25)} L{fmt(cx - r * 0.2)} {fmt(by)} M{fmt(cx + r * 0.3)} {fmt(cy + r * 1.25)} L{fmt(cx + r * 0.2)} {fmt(by)}",
                 stroke="#5b3a1e", stroke_width=2))
    doc.add(rect(cx - r * 0.22, by, r * 0.44, r * 0.3, 3, fill="#9c6a3c"))
    for x, y, s in ((vw * 0.15, vh * 0.25, 0.5), (vw * 0.85, vh * 0.55, 0.35)):
        doc.add(ellipse(x, y, 30 * s * 2, 10 * s * 2, fill=WHITE, fill_opacity=0.7))
    vignette(doc, vw, vh)
    return doc


def lighthouse_scene(width=1080, height=1440):
    doc = Doc(width, height, (0, 0, 360, 480))
    doc.add(rect(0, 0, 360, 480, fill=doc.lin([(0, "#3b4c9a"), (0.45, "#b48bd0"), (0.7, "#ffb98a"), (1, "#ffd9a8")])))
    doc.add(circle(90, 300, 40, fill="#ffe2b0"))
    doc.add(rect(0, 318, 360, 162, fill=doc.lin([(0, "#6d80ff"), (1, "#263572")])))
    for y in range(330, 480, 16):
        doc.add(path(f"M{20 + (y * 7) % 60} {y} h{60 + (y * 3) % 50}", stroke=WHITE, stroke_opacity=0.35, stroke_width=2, stroke_linecap="round"))
    doc.add(path("M170 360 Q230 320 320 340 Q360 350 360 370 V400 H160 Z", fill="#4a3f5c"))
    x0, top, bottom = 250, 130, 345
    doc.add(poly([(x0 - 20, top), (x0 + 20, top), (x0 + 32, bottom), (x0 - 32, bottom)], fill=CREAM))
    for i in range(4):
        y1 = top + 20 + i * 50
        y2 = y1 + 24
        t1 = (y1 - top) / (bottom - top)
        t2 = (y2 - top) / (bottom - top)
        doc.add(poly([(x0 - 20 - 12 * t1, y1), (x0 + 20 + 12 * t1, y1), (x0 + 20 + 12 * t2, y2), (x0 - 20 - 12 * t2, y2)], fill=RED))
    doc.add(rect(x0 - 16, top - 30, 32, 30, 2, fill="#ffe9a8"), path(f"M{x0 - 22} {top - 30} L{x0} {top - 54} L{x0 + 22} {top - 30} Z", fill=RED_D))
    doc.add(rect(x0 - 26, top - 4, 52, 6, 2, fill=NAVY))
    doc.add(poly([(x0, top - 16), (0, top - 70), (0, top + 30)], fill="#fff3c4", fill_opacity=0.35))
    for x, y in ((60, 60), (140, 40), (320, 70), (200, 90)):
        doc.add(circle(x, y, 1.6, fill=WHITE))
    vignette(doc, 360, 480, 0.22)
    return doc


def onboarding_bg():
    doc = Doc(1179, 1740, (0, 0, 393, 580))
    doc.add(rect(0, 0, 393, 580, fill=doc.lin([(0, "#3a4ba8"), (0.6, INDIGO), (1, NAVY)])))
    r = rng(5)
    for _ in range(70):
        doc.add(circle(next(r) * 393, next(r) * 580, 0.6 + next(r) * 1.4, fill=WHITE, fill_opacity=0.4 + next(r) * 0.5))
    photos = [(90, 170, -12, "balloon"), (290, 150, 10, "cat"), (196, 330, -3, "sea")]
    for cx, cy, a, kind in photos:
        g = [rect(-70, -86, 140, 172, 4, fill=NAVY, fill_opacity=0.35, transform="translate(5 8)"),
             rect(-70, -86, 140, 172, 4, fill=PAPER), rect(-62, -78, 124, 124, 2, fill=doc.lin([(0, "#9db0ff"), (1, "#ffe1bd")]))]
        if kind == "balloon":
            g += [circle(0, -28, 28, fill=RED), ellipse(0, -26, 8, 27, fill=ORANGE), rect(-6, 6, 12, 8, 2, fill="#9c6a3c")]
        elif kind == "cat":
            g += [circle(0, -6, 30, fill=ORANGE), poly([(-28, -20), (-24, -46), (-8, -34)], fill=ORANGE),
                  poly([(28, -20), (24, -46), (8, -34)], fill=ORANGE), circle(-11, -10, 4, fill=NAVY), circle(11, -10, 4, fill=NAVY)]
        else:
            g += [rect(-62, 10, 124, 36, 0, fill=BLUE), circle(20, -24, 16, fill=ORANGE_L)]
        g += [path("M-40 66 h50", stroke=BLUE_L, stroke_width=4, stroke_linecap="round")]
        doc.add(group(g, transform=f"translate({cx} {cy}) rotate({a})"))
    for x, y, s, c in ((40, 300, 16, ORANGE), (350, 300, 12, BLUE_L), (330, 40, 18, ORANGE), (70, 60, 10, WHITE), (200, 70, 14, BLUE_L)):
        doc.add(path(sparkle_d(x, y, s), fill=c))
    doc.add(path(heart_d(320, 430, 14), fill=RED_L), path(heart_d(70, 440, 10), fill=ORANGE))
    return doc


# ---- Nubra artwork ------------------------------------------------------------------------------

def nubra_halftone(doc):
    doc.add(rect(0, 0, 256, 256, fill=doc.lin([(0, ORANGE_L), (1, ORANGE)])))
    for j in range(0, 18):
        for i in range(0, 18):
            x = i * 15 + (7.5 if j % 2 else 0)
            y = j * 15
            r = 1 + 6 * (math.hypot(x - 60, y - 60) / 280)
            doc.add(circle(x, y, r, fill=RED))
    doc.add(path("M0 190 L32 170 L64 190 L96 170 L128 190 L160 170 L192 190 L224 170 L256 190 V256 H0 Z", fill=INDIGO))
    for i in range(9):
        doc.add(circle(16 + i * 30, 222, 5, fill=ORANGE_L))
    for x, y, s in ((196, 60, 26), (60, 150, 16)):
        doc.add(path(sparkle_d(x, y, s), fill=WHITE))


def nubra_night(doc):
    doc.add(rect(0, 0, 256, 256, fill=doc.lin([(0, INDIGO_L), (0.5, INDIGO), (1, NAVY)])))
    r = rng(9)
    for _ in range(90):
        doc.add(circle(next(r) * 256, next(r) * 256, 0.6 + next(r) * 1.6, fill=WHITE, fill_opacity=0.5 + next(r) * 0.5))
    doc.add(path("M170 40 A40 40 0 1 0 214 96 A32 32 0 1 1 170 40 Z", fill=ORANGE_L))
    for x, y, s, c in ((60, 60, 14, WHITE), (120, 170, 20, ORANGE), (200, 200, 12, BLUE_L), (40, 210, 10, WHITE)):
        doc.add(path(sparkle_d(x, y, s), fill=c))


def nubra_waves(doc):
    doc.add(rect(0, 0, 256, 256, fill=CREAM))
    cols = [BLUE, CREAM, BLUE_L, CREAM, INDIGO, CREAM]
    for k in range(17):
        y = -20 + k * 20
        col = cols[k % len(cols)]
        doc.add(path(f"M-10 {y} Q22 {y - 12} 54 {y} T118 {y} T182 {y} T246 {y} T310 {y} V{y + 20} Q278 {y + 8} 246 {y + 20} "
                     f"T182 {y + 20} T118 {y + 20} T54 {y + 20} T-10 {y + 20} Z", fill=col))
    doc.add(circle(190, 70, 30, fill=ORANGE), circle(190, 70, 30, fill="none", stroke=CREAM, stroke_width=4))


def nubra_checker_flowers(doc):
    doc.add(rect(0, 0, 256, 256, fill=PINK))
    for j in range(8):
        for i in range(8):
            if (i + j) % 2 == 0:
                doc.add(rect(i * 32, j * 32, 32, 32, fill=RED))
    for x, y in ((48, 48), (176, 80), (96, 160), (208, 208), (32, 224), (140, 24)):
        doc.add(path(flower_d(x, y, 16, 11, 6), fill=CREAM), circle(x, y, 6, fill=ORANGE))


NUBRA = {"Nubra_style1": nubra_halftone, "Nubra_style2": nubra_night, "Nubra_style3": nubra_waves,
         "Nubra_style4": nubra_checker_flowers}


def nubra_intro():
    doc = Doc(384, 510, (0, 0, 128, 170))
    doc.add(rect(0, 0, 128, 170, 10, fill=doc.lin([(0, "#b9c6ff"), (1, "#fde3bd")])))
    doc.add(path("M0 130 Q64 112 128 132 V160 Q128 170 118 170 H10 Q0 170 0 160 Z", fill="#93b98a"))
    # The subject, filled with the night artwork.
    sil = "M34 150 Q26 110 44 98 L40 62 L56 80 Q64 76 72 80 L88 62 L84 98 Q102 110 94 150 Z"
    doc.add(path(sil, fill=doc.lin([(0, INDIGO_L), (1, NAVY)])))
    r = rng(4)
    for _ in range(26):
        x = 42 + next(r) * 44
        y = 84 + next(r) * 62
        doc.add(circle(x, y, 0.6 + next(r) * 1.1, fill=WHITE))
    doc.add(path(sparkle_d(70, 118, 7), fill=ORANGE), path(sparkle_d(52, 134, 4), fill=BLUE_L))
    doc.add(path(sil, fill="none", stroke=WHITE, stroke_width=2.5, stroke_linejoin="round"))
    for x, y, s in ((106, 30, 9), (20, 40, 6), (110, 96, 5)):
        doc.add(path(sparkle_d(x, y, s), fill=ORANGE))
    return doc


def build():
    out = [("photos", "sample_photo", sample_photo().svg()),
           ("photos", "filter_thumb", sample_photo(264, 352).svg()),
           ("photos", "img_photo_example", balloon_scene(1080, 1440).svg()),
           ("photos", "img2", lighthouse_scene().svg()),
           ("photos", "home", balloon_scene(1080, 1350, (360, 450)).svg()),
           ("ui", "onboarding_bg", onboarding_bg().svg()),
           ("nubra", "Nubra_intro", nubra_intro().svg())]
    for name, make in NUBRA.items():
        big = Doc(1024, 1024, (0, 0, 256, 256))
        make(big)
        out.append(("nubra", name, big.svg()))
        small = Doc(180, 180, (0, 0, 256, 256))
        make(small)
        out.append(("nubra", name + "_small", small.svg()))
    return out
