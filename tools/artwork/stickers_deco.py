# SPDX-License-Identifier: GPL-3.0-or-later
"""Decoration stickers: tapes, ribbons, stationery and doodles for scrapbook-style photos."""
import math
from svg import *  # noqa: F401,F403
from motifs import TONES, heart, star, cloud, gloss, twinkle, shade, word_on, smile


def _torn(x0, y0, x1, y1, teeth=9, depth=5, vertical=True):
    """Zig-zag edge points from (x0, y0) to (x1, y1)."""
    pts = []
    for i in range(teeth + 1):
        t = i / teeth
        x = x0 + (x1 - x0) * t
        y = y0 + (y1 - y0) * t
        off = depth if i % 2 else 0
        pts.append((x + off, y) if vertical else (x, y + off))
    return pts


def tape(st, colour, stripe, kind, angle=-18):
    """A strip of washi tape with torn ends and a printed pattern."""
    x0, x1, y0, y1 = 26, 230, 96, 160
    outline = [(x0, y0)] + _torn(x0, y0, x0, y1, 6, 6)[1:] + list(reversed(_torn(x1, y0, x1, y1, 6, -6)))
    d = pts_d(outline)
    tr = f"rotate({angle} 128 128)"
    st.shape("path", d=d, transform=tr)
    art = [path(d, fill=colour, fill_opacity=0.93)]
    if kind == "stripes":
        for x in range(x0 + 8, x1 - 48, 22):
            art.append(poly([(x, y0), (x + 10, y0), (x + 10 + 30, y1), (x + 30, y1)], fill=stripe, fill_opacity=0.9))
    elif kind == "dots":
        for i, x in enumerate(range(x0 + 14, x1 - 6, 22)):
            for j, y in enumerate(range(y0 + 12, y1, 20)):
                art.append(circle(x + (11 if j % 2 else 0), y, 5, fill=stripe))
    elif kind == "grid":
        for x in range(x0 + 14, x1 - 8, 18):
            art.append(path(f"M{x} {y0} V{y1}", stroke=stripe, stroke_width=2.5, stroke_opacity=0.8))
        for y in range(y0 + 10, y1, 18):
            art.append(path(f"M{x0 + 8} {y} H{x1 - 8}", stroke=stripe, stroke_width=2.5, stroke_opacity=0.8))
    elif kind == "hearts":
        for i, x in enumerate(range(x0 + 22, x1 - 10, 34)):
            art.append(path(heart_d(x, 128 + (8 if i % 2 else -8), 10), fill=stripe))
    elif kind == "stars":
        for i, x in enumerate(range(x0 + 22, x1 - 10, 34)):
            art.append(poly(star_points(x, 128 + (9 if i % 2 else -9), 12, 5), fill=stripe))
    art.append(path(d, fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=3))
    art.append(rect(x0, y0 + 4, x1 - x0, 8, fill=WHITE, fill_opacity=0.25))
    st.draw(group(art, transform=tr))


def d_tape(colour, stripe, kind, angle):
    def make(st):
        tape(st, colour, stripe, kind, angle)
    return make


def d_bow(st):
    loops = ["M128 120 C96 70 36 60 40 112 C44 156 96 146 128 120 Z", "M128 120 C160 70 220 60 216 112 C212 156 160 146 128 120 Z"]
    tails = ["M120 128 L82 214 L100 206 L110 226 L132 134 Z", "M136 128 L174 214 L156 206 L146 226 L124 134 Z"]
    for d in loops + tails:
        st.shape("path", d=d)
    for d in tails + loops:
        st.draw(path(d, fill=shade(st.doc, "red"), stroke=RED_D, stroke_width=3, stroke_linejoin="round"))
    st.draw(path("M60 100 C80 92 100 104 116 118 M196 100 C176 92 156 104 140 118", fill="none", stroke=RED_D,
                 stroke_opacity=0.5, stroke_width=4, stroke_linecap="round"))
    st.draw(ellipse(128, 122, 18, 22, fill=st.doc.lin([(0, RED_L), (1, RED)]), stroke=RED_D, stroke_width=3))
    gloss(st, 70, 92, 14, 6, -20, 0.5)


def d_banner(st):
    d = "M20 100 L56 100 L56 160 L20 160 L34 130 Z"
    st.shape("path", d=d)
    st.shape("path", d="M236 100 L200 100 L200 160 L236 160 L222 130 Z")
    st.shape("path", d="M48 84 Q128 64 208 84 V150 Q128 130 48 150 Z")
    st.draw(path(d, fill=INDIGO), path("M236 100 L200 100 L200 160 L236 160 L222 130 Z", fill=INDIGO))
    st.draw(path("M48 150 L60 166 L60 146 Z M208 150 L196 166 L196 146 Z", fill=NAVY))
    st.draw(path("M48 84 Q128 64 208 84 V150 Q128 130 48 150 Z", fill=shade(st.doc, "blue")))
    word_on(st, "YAY", 128, 112, 40, WHITE, stroke=0.24)


def d_paperclip(st):
    d = "M100 206 V74 Q100 44 128 44 Q156 44 156 74 V186 Q156 204 140 204 Q124 204 124 186 V92"
    st.line(d, 12)
    st.draw(path(d, fill="none", stroke=st.doc.lin([(0, "#eef0ff"), (0.5, "#8f98c4"), (1, "#dfe4ff")], 0, 0, 1, 0),
                 stroke_width=11, stroke_linecap="round", stroke_linejoin="round", transform="rotate(20 128 128)"))
    st.cut_lines[-1][1]["transform"] = "rotate(20 128 128)"
    st.draw(path(d, fill="none", stroke=WHITE, stroke_opacity=0.7, stroke_width=3, stroke_linecap="round",
                 transform="rotate(20 128 128) translate(-2 -2)"))


def d_pushpin(st):
    st.line("M128 150 L110 236", 6)
    st.shape("ellipse", cx=128, cy=86, rx=62, ry=58)
    st.shape("path", d="M92 120 Q128 170 164 120 Z")
    st.draw(path("M128 150 L110 236", stroke="#9aa3cf", stroke_width=6, stroke_linecap="round"))
    st.draw(path("M86 116 Q128 176 170 116 Z", fill=RED_D))
    st.draw(ellipse(128, 86, 62, 50, fill=st.doc.rad([(0, "#ff8a80"), (0.6, RED), (1, RED_D)], 0.4, 0.3, 0.8)))
    gloss(st, 104, 64, 20, 9, -25, 0.6)


def d_stamp(st):
    x0, y0, x1, y1 = 52, 40, 204, 216
    st.shape("rect", x=x0, y=y0, width=x1 - x0, height=y1 - y0)
    st.draw(rect(x0, y0, x1 - x0, y1 - y0, fill=CREAM))
    # Perforation: bites along every edge.
    for x in range(x0, x1 + 1, 16):
        st.draw(circle(x, y0, 6, fill=WHITE), circle(x, y1, 6, fill=WHITE))
    for y in range(y0, y1 + 1, 16):
        st.draw(circle(x0, y, 6, fill=WHITE), circle(x1, y, 6, fill=WHITE))
    st.draw(rect(x0 + 16, y0 + 16, x1 - x0 - 32, y1 - y0 - 56, fill=st.doc.lin([(0, BLUE_L), (1, BLUE)])))
    st.draw(circle(164, 86, 16, fill=ORANGE_L))
    st.draw(path(f"M{x0 + 16} 160 L96 110 L126 140 L150 118 L{x1 - 16} 160 Z", fill=INDIGO))
    word_on(st, "2K", 128, 188, 22, RED, stroke=0.26)
    st.draw(circle(186, 190, 30, fill="none", stroke=RED, stroke_opacity=0.6, stroke_width=3))


def d_tag(st):
    d = "M70 40 H200 Q214 40 214 54 V202 Q214 216 200 216 H70 L30 128 Z"
    st.shape("path", d=d, transform="rotate(-14 128 128)")
    st.draw(group([path(d, fill=shade(st.doc, "orange")), circle(70, 128, 12, fill=WHITE),
                   circle(70, 128, 12, fill="none", stroke=ORANGE_D, stroke_width=3),
                   path("M104 90 H186 M104 128 H176 M104 166 H160", stroke=WHITE, stroke_width=10, stroke_linecap="round")],
                  transform="rotate(-14 128 128)"))
    st.line("M58 120 Q20 90 40 60", 4)
    st.draw(path("M58 120 Q20 90 40 60", fill="none", stroke=RED, stroke_width=4, stroke_linecap="round"))


def d_leaves(st):
    stem = "M60 220 Q110 150 196 40"
    st.line(stem, 6)
    leaves = []
    for i, t in enumerate((0.2, 0.38, 0.56, 0.74, 0.9)):
        x = 60 + (196 - 60) * t
        y = 220 - (220 - 40) * t + 20 * math.sin(t * math.pi)
        for side in (-1, 1):
            a = -50 + side * 60
            d = f"M0 0 Q14 -16 34 0 Q14 16 0 0 Z"
            leaves.append((x, y, a + (i * 4), d, side))
    for x, y, a, d, side in leaves:
        st.shape("path", d=d, transform=f"translate({fmt(x)} {fmt(y)}) rotate({fmt(a)}) scale(1.4)")
    st.draw(path(stem, fill="none", stroke=INDIGO, stroke_width=6, stroke_linecap="round"))
    for x, y, a, d, side in leaves:
        st.draw(path(d, fill=BLUE if side > 0 else BLUE_L, stroke=INDIGO, stroke_width=1.5,
                     transform=f"translate({fmt(x)} {fmt(y)}) rotate({fmt(a)}) scale(1.4)"))
    st.draw(circle(196, 40, 10, fill=ORANGE))


def d_bouquet(st):
    cone = "M74 128 L128 238 L182 128 Q128 146 74 128 Z"
    heads = [(86, 96, RED, 34), (170, 96, BLUE, 34), (128, 58, ORANGE, 36), (128, 112, PINK, 28)]
    st.shape("path", d=cone)
    for x, y, c, r in heads:
        st.shape("circle", cx=x, cy=y, r=r * 1.05)
    for a in (-1, 1):
        leaf = f"M128 120 Q{128 + a * 46} 92 {128 + a * 84} 122 Q{128 + a * 46} 138 128 120 Z"
        st.shape("path", d=leaf)
        st.draw(path(leaf, fill=BLUE_L, stroke=INDIGO, stroke_width=2))
    st.draw(path(cone, fill=st.doc.lin([(0, CREAM), (1, ORANGE_L)], 0, 0, 1, 0), stroke=ORANGE_D, stroke_width=3,
                 stroke_linejoin="round"))
    st.draw(path("M100 176 L156 176 M112 204 L144 204", stroke=ORANGE_D, stroke_opacity=0.4, stroke_width=3))
    for x, y, c, r in heads:
        st.draw(path(flower_d(x, y, r * 0.82, r * 0.62, 6), fill=c, stroke=WHITE, stroke_width=2.5))
        st.draw(circle(x, y, r * 0.3, fill=CREAM if c in (RED, BLUE) else RED_D))
    st.draw(path("M112 160 Q128 174 144 160 M128 168 L112 192 M128 168 L146 190", fill="none", stroke=RED,
                 stroke_width=5, stroke_linecap="round"))


def d_sparkles(st):
    for x, y, r, c in ((100, 110, 70, ORANGE), (184, 70, 34, BLUE), (180, 182, 40, RED), (64, 204, 22, BLUE)):
        st.shape("path", d=sparkle_d(x, y, r, 0.2))
        st.draw(path(sparkle_d(x, y, r, 0.2), fill=st.doc.lin([(0, WHITE), (0.5, c), (1, c)], 0, 0, 1, 1)))


def d_hearts_string(st):
    d = "M20 80 Q128 150 236 80"
    st.line(d, 4)
    pts = [(44, 100, 20, RED), (86, 118, 22, ORANGE), (128, 124, 24, BLUE), (170, 118, 22, ORANGE), (212, 100, 20, RED)]
    for x, y, s, c in pts:
        st.shape("path", d=heart_d(x, y + s, s))
    st.draw(path(d, fill="none", stroke=INDIGO, stroke_width=3))
    for x, y, s, c in pts:
        st.draw(path(heart_d(x, y + s, s), fill=c))
        st.draw(ellipse(x - s * 0.4, y + s * 0.6, s * 0.2, s * 0.12, fill=WHITE, fill_opacity=0.6))


def d_clouds(st):
    cloud(st, 100, 150, 58)
    cloud(st, 178, 96, 40)
    st.shape("path", d=sparkle_d(56, 70, 18))
    st.draw(path(sparkle_d(56, 70, 18), fill=ORANGE))


def d_swash(st):
    d = "M30 150 C70 100 100 190 140 140 C170 104 196 150 226 110"
    st.line(d, 16)
    st.draw(path(d, fill="none", stroke=shade(st.doc, "orange", vertical=False), stroke_width=16, stroke_linecap="round"))
    st.draw(path(d, fill="none", stroke=WHITE, stroke_opacity=0.5, stroke_width=3, stroke_linecap="round",
                 transform="translate(-2 -3)"))
    st.shape("path", d=heart_d(226, 86, 18))
    st.draw(path(heart_d(226, 86, 18), fill=RED))


def d_envelope(st):
    body = "M36 70 H220 V190 H36 Z"
    st.shape("path", d=body, transform="rotate(-8 128 128)")
    st.draw(group([path(body, fill=CREAM, stroke=ORANGE_D, stroke_width=3),
                   path("M36 190 L110 126 M220 190 L146 126", stroke="#e8c99a", stroke_width=3),
                   path("M36 70 L128 146 L220 70 Z", fill=st.doc.lin([(0, WHITE), (1, ORANGE_L)]), stroke=ORANGE_D,
                        stroke_width=3, stroke_linejoin="round"),
                   path(heart_d(128, 132, 20), fill=RED)], transform="rotate(-8 128 128)"))


def d_camera(st):
    body = "M36 86 Q36 72 50 72 H90 L102 52 H154 L166 72 H206 Q220 72 220 86 V188 Q220 202 206 202 H50 Q36 202 36 188 Z"
    st.shape("path", d=body)
    st.draw(path(body, fill=shade(st.doc, "navy"), stroke=NAVY, stroke_width=3))
    st.draw(rect(36, 100, 184, 16, 0, fill=ORANGE), rect(36, 116, 184, 8, 0, fill=RED))
    st.draw(circle(128, 140, 46, fill=CREAM), circle(128, 140, 36, fill=st.doc.rad([(0, BLUE), (0.7, INDIGO), (1, NAVY)], 0.4, 0.4, 0.6)))
    st.draw(circle(116, 128, 9, fill=WHITE, fill_opacity=0.7))
    st.draw(rect(176, 82, 28, 12, 4, fill=BLUE_XL))


def d_filmstrip(st):
    body = "M20 84 H236 V172 H20 Z"
    st.shape("path", d=body, transform="rotate(10 128 128)")
    parts = [path(body, fill=NAVY)]
    for x in range(28, 236, 20):
        parts.append(rect(x, 90, 10, 10, 2, fill=CREAM))
        parts.append(rect(x, 156, 10, 10, 2, fill=CREAM))
    for i, x in enumerate((28, 98, 168)):
        parts.append(rect(x, 106, 62, 44, 3, fill=[ORANGE, BLUE, RED][i]))
        parts.append(circle(x + 44, 118, 7, fill=WHITE, fill_opacity=0.7))
        parts.append(path(f"M{x} 150 L{x + 22} 128 L{x + 36} 140 L{x + 46} 132 L{x + 62} 150 Z", fill=NAVY, fill_opacity=0.45))
    st.draw(group(parts, transform="rotate(10 128 128)"))


def d_smile_flower(st):
    d = flower_d(128, 128, 86, 58, 6)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, "red")))
    st.draw(circle(128, 128, 50, fill=shade(st.doc, "orange")))
    smile(st, 128, 130, 44, cheeks=False)


MAKERS = [
    d_tape(ORANGE_L, ORANGE, "stripes", -16), d_tape(BLUE_XL, BLUE, "dots", 12), d_tape("#ffe0dc", RED, "hearts", -8),
    d_tape(CREAM, BLUE_L, "grid", 20), d_tape(INDIGO, ORANGE, "stars", -24),
    d_bow, d_banner, d_paperclip, d_pushpin, d_stamp, d_tag, d_leaves, d_bouquet, d_sparkles, d_hearts_string,
    d_clouds, d_swash, d_envelope, d_camera, d_filmstrip,
]


def build():
    out = []
    for i, make in enumerate(MAKERS[:20]):
        st = Sticker()
        make(st)
        out.append(("stickers", f"Decoration_{i + 1:02d}", st.svg()))
    return out
