# SPDX-License-Identifier: GPL-3.0-or-later
"""The Y2K sticker set: glossy, chrome and bubbly late-90s motifs."""
import math
from svg import *  # noqa: F401,F403
from motifs import (TONES, bubble_word, heart, star, lightning, sun, moon, cloud, drop, smile, gloss, twinkle,
                    shade, chrome, word_on, cloud_d)


def s_chrome_sparkle(st):
    d = sparkle_d(128, 128, 110, 0.16)
    st.shape("path", d=d)
    st.draw(path(d, fill=st.doc.lin([(0, "#ffffff"), (0.42, "#c9d0ee"), (0.5, "#5d679c"), (0.58, "#e9ecff"), (1, "#9aa3cf")], 0, 0, 1, 1)))
    st.draw(path(sparkle_d(128, 128, 70, 0.16), fill=WHITE, fill_opacity=0.45))
    for x, y, r in ((196, 62, 20), (60, 196, 14)):
        st.shape("path", d=sparkle_d(x, y, r))
        st.draw(path(sparkle_d(x, y, r), fill=ORANGE))


def s_smiley(st):
    st.shape("circle", cx=128, cy=128, r=100)
    st.draw(circle(128, 128, 100, fill=st.doc.rad([(0, "#fff3cf"), (0.6, ORANGE), (1, ORANGE_D)], 0.38, 0.32, 0.8)))
    # Star eyes and a wide grin.
    st.draw(poly(star_points(92, 106, 22, 9), fill=NAVY), poly(star_points(164, 106, 22, 9), fill=NAVY))
    st.draw(path("M70 146 Q128 214 186 146 Z", fill=NAVY))
    st.draw(path("M104 170 Q128 188 152 170 Q128 160 104 170 Z", fill=RED_L))
    gloss(st, 82, 62, 30, 13, -30, 0.6)


def s_heart(st):
    heart(st, 128, 128, 100, "red")
    twinkle(st, 190, 70, 18)


def s_butterfly(st):
    wings = [("M128 128 C110 60 40 28 34 74 C28 110 70 128 128 128 Z", "blue"),
             ("M128 128 C146 60 216 28 222 74 C228 110 186 128 128 128 Z", "blue"),
             ("M128 130 C100 134 52 150 64 190 C74 220 112 192 128 130 Z", "navy"),
             ("M128 130 C156 134 204 150 192 190 C182 220 144 192 128 130 Z", "navy")]
    for d, tone in wings:
        st.shape("path", d=d)
    for d, tone in wings:
        st.draw(path(d, fill=shade(st.doc, tone), stroke=NAVY, stroke_width=4, stroke_linejoin="round"))
    for cx, cy, r in ((70, 80, 16), (186, 80, 16), (88, 176, 11), (168, 176, 11)):
        st.draw(circle(cx, cy, r, fill=ORANGE), circle(cx - r * 0.3, cy - r * 0.3, r * 0.35, fill=WHITE, fill_opacity=0.7))
    st.draw(ellipse(128, 132, 9, 46, fill=NAVY))
    st.draw(path("M124 90 Q112 56 96 48 M132 90 Q144 56 160 48", fill="none", stroke=NAVY, stroke_width=4, stroke_linecap="round"))
    st.draw(circle(96, 48, 6, fill=ORANGE), circle(160, 48, 6, fill=ORANGE))


def s_flame(st):
    d = ("M128 20 C150 62 206 86 200 158 C196 206 162 234 128 234 C90 234 56 206 58 160 C60 120 88 104 92 70 "
         "C108 88 110 104 118 112 C124 80 116 48 128 20 Z")
    st.shape("path", d=d)
    st.draw(path(d, fill=st.doc.lin([(0, RED_L), (0.5, RED), (1, RED_D)])))
    inner = "M128 96 C140 128 174 140 170 180 C166 210 148 222 128 222 C104 222 86 206 88 178 C90 150 114 144 118 118 C126 134 128 118 128 96 Z"
    st.draw(path(inner, fill=st.doc.lin([(0, ORANGE_L), (1, ORANGE)])))
    st.draw(path("M128 160 C136 176 150 182 148 198 C146 210 138 214 128 214 C116 214 108 206 110 194 C112 182 124 178 128 160 Z", fill="#fff3cf"))


def s_planet(st):
    st.shape("circle", cx=128, cy=128, r=70)
    ring = "M20 150 C10 120 246 70 236 104 C228 132 30 182 20 150 Z"
    st.shape("path", d=ring, transform="rotate(-8 128 128)")
    st.draw(path("M32 146 C40 118 220 82 226 108", fill="none", stroke=ORANGE_D, stroke_width=14, transform="rotate(-8 128 128)"))
    st.draw(circle(128, 128, 70, fill=st.doc.rad([(0, "#dfe4ff"), (0.55, BLUE), (1, BLUE_D)], 0.38, 0.3, 0.8)))
    st.draw(path("M66 110 Q128 96 190 118", fill="none", stroke=WHITE, stroke_opacity=0.35, stroke_width=8))
    st.draw(path("M62 146 Q128 140 192 152", fill="none", stroke=INDIGO, stroke_opacity=0.3, stroke_width=10))
    st.draw(path("M24 150 C30 176 232 136 230 104", fill="none", stroke=st.doc.lin([(0, ORANGE_L), (1, ORANGE)], 0, 0, 1, 0),
                 stroke_width=14, stroke_linecap="round", transform="rotate(-8 128 128)"))
    gloss(st, 100, 88, 18, 9, -30)
    twinkle(st, 206, 52, 16, ORANGE)


def s_y2k(st):
    bubble_word(st, "Y2K", "chrome", height=110)
    twinkle(st, 212, 70, 16, ORANGE)
    twinkle(st, 44, 190, 12, BLUE)


def s_lightning(st):
    lightning(st, 128, 128, 108, "orange")
    twinkle(st, 60, 70, 14, BLUE)


def s_cherries(st):
    st.line("M96 160 Q110 80 166 40 Q150 100 168 160", 8)
    for cx, cy in ((90, 176), (166, 168)):
        st.shape("circle", cx=cx, cy=cy, r=44)
    st.draw(path("M96 160 Q110 80 166 40 Q150 100 168 160", fill="none", stroke=INDIGO, stroke_width=7, stroke_linecap="round"))
    st.draw(path("M164 42 Q196 28 214 54 Q186 66 164 42 Z", fill=BLUE, stroke=INDIGO, stroke_width=3))
    for cx, cy in ((90, 176), (166, 168)):
        st.draw(circle(cx, cy, 44, fill=st.doc.rad([(0, "#ff8a80"), (0.55, RED), (1, RED_D)], 0.35, 0.3, 0.8)))
        gloss(st, cx - 16, cy - 16, 12, 7, -35, 0.7)


def s_daisy(st):
    petals = []
    for i in range(12):
        a = i * 30
        petals.append(dict(cx=128, cy=76, rx=17, ry=40, transform=f"rotate({a} 128 128)"))
    for p in petals:
        st.shape("ellipse", **p)
    fill = st.doc.lin([(0, WHITE), (0.6, BLUE_XL), (1, BLUE_L)])
    for p in petals:
        st.draw(ellipse(p["cx"], p["cy"], p["rx"], p["ry"], fill=fill, stroke=BLUE, stroke_width=2.5,
                        transform=p["transform"]))
    st.draw(circle(128, 128, 46, fill=st.doc.rad([(0, ORANGE_L), (0.7, ORANGE), (1, ORANGE_D)], 0.4, 0.4, 0.6)))
    smile(st, 128, 130, 38)


def s_cd(st):
    st.shape("circle", cx=128, cy=128, r=104)
    st.draw(circle(128, 128, 104, fill=st.doc.lin([(0, "#ffd6d1"), (0.25, "#dfe4ff"), (0.5, "#aeb9ff"), (0.7, "#ffe1a6"), (1, "#c3cbff")], 0, 0, 1, 1)))
    for a, col in ((20, WHITE), (200, WHITE), (110, ORANGE_L)):
        st.draw(path(f"M128 128 L{fmt(128 + 104 * math.cos(math.radians(a)))} {fmt(128 + 104 * math.sin(math.radians(a)))} "
                     f"A104 104 0 0 1 {fmt(128 + 104 * math.cos(math.radians(a + 28)))} {fmt(128 + 104 * math.sin(math.radians(a + 28)))} Z",
                     fill=col, fill_opacity=0.45))
    st.draw(circle(128, 128, 104, fill="none", stroke="#9aa3cf", stroke_width=3))
    st.draw(circle(128, 128, 36, fill="#eef0ff", stroke="#9aa3cf", stroke_width=3))
    st.draw(circle(128, 128, 14, fill="#c9cee3"))


def s_phone(st):
    body = "M82 40 Q82 24 98 24 H158 Q174 24 174 40 V216 Q174 232 158 232 H98 Q82 232 82 216 Z"
    st.shape("path", d=body)
    st.line("M160 24 V-2", 8)
    st.draw(path("M160 24 V4", stroke=NAVY, stroke_width=8, stroke_linecap="round"))
    st.draw(path(body, fill=shade(st.doc, "blue", vertical=False), stroke=INDIGO, stroke_width=4))
    st.draw(rect(96, 44, 64, 62, 8, fill=st.doc.lin([(0, "#e3f0d8"), (1, "#b9d3ae")]), stroke=INDIGO, stroke_width=3))
    st.draw(path(heart_d(128, 76, 12), fill=RED))
    for r in range(4):
        for c in range(3):
            st.draw(rect(98 + c * 22, 122 + r * 24, 16, 14, 5, fill=WHITE, fill_opacity=0.85))
    st.draw(rect(86, 30, 10, 180, 5, fill=WHITE, fill_opacity=0.3))


def s_lips(st):
    top = "M28 128 C60 96 84 76 106 88 C116 94 122 96 128 90 C134 96 140 94 150 88 C172 76 196 96 228 128 Z"
    bottom = "M28 128 C60 196 196 196 228 128 Z"
    st.shape("path", d=top)
    st.shape("path", d=bottom)
    st.draw(path(top, fill=shade(st.doc, "red")), path(bottom, fill=shade(st.doc, "red")))
    st.draw(path("M28 128 C80 140 176 140 228 128", fill="none", stroke=RED_D, stroke_width=6, stroke_linecap="round"))
    gloss(st, 150, 160, 26, 8, -8, 0.6)
    gloss(st, 90, 104, 14, 5, -20, 0.5)


def s_peace(st):
    st.shape("circle", cx=128, cy=128, r=100)
    st.draw(circle(128, 128, 100, fill=st.doc.rad([(0, "#dfe4ff"), (0.6, BLUE), (1, BLUE_D)], 0.38, 0.3, 0.8)))
    st.draw(circle(128, 128, 72, fill="none", stroke=WHITE, stroke_width=18))
    st.draw(path("M128 56 V200 M128 128 L78 178 M128 128 L178 178", fill="none", stroke=WHITE, stroke_width=18, stroke_linecap="round"))
    gloss(st, 80, 62, 22, 10, -30, 0.5)


def s_alien(st):
    head = "M128 26 C196 26 222 80 214 124 C206 172 160 226 128 226 C96 226 50 172 42 124 C34 80 60 26 128 26 Z"
    st.shape("path", d=head)
    st.draw(path(head, fill=st.doc.rad([(0, "#dfe4ff"), (0.6, BLUE_L), (1, BLUE)], 0.4, 0.3, 0.8)))
    for sx in (-1, 1):
        st.draw(ellipse(128 + sx * 46, 128, 34, 20, fill=NAVY, transform=f"rotate({sx * 35} {128 + sx * 46} 128)"))
        st.draw(ellipse(128 + sx * 52, 120, 8, 5, fill=WHITE, fill_opacity=0.8, transform=f"rotate({sx * 35} {128 + sx * 52} 120)"))
    st.draw(path("M112 188 Q128 198 144 188", fill="none", stroke=NAVY, stroke_width=6, stroke_linecap="round"))
    gloss(st, 96, 60, 22, 9, -25, 0.6)


def s_eightball(st):
    st.shape("circle", cx=128, cy=128, r=100)
    st.draw(circle(128, 128, 100, fill=st.doc.rad([(0, "#4a5db5"), (0.5, INDIGO), (1, NAVY)], 0.35, 0.3, 0.85)))
    st.draw(circle(118, 112, 44, fill=WHITE))
    word_on(st, "8", 118, 112, 56, NAVY, stroke=0.2)
    gloss(st, 80, 66, 24, 10, -35, 0.35)


def s_sunglasses(st):
    for cx in (80, 176):
        st.shape("path", d=heart_d(cx, 132, 50))
    st.line("M14 84 L34 102 H222 L242 84", 12)
    for cx in (80, 176):
        st.draw(path(heart_d(cx, 132, 50), fill=st.doc.lin([(0, RED_L), (1, RED_D)]), stroke=NAVY, stroke_width=7))
        gloss(st, cx - 22, 116, 14, 6, -30, 0.6)
        st.draw(path(f"M{cx + 14} 150 L{cx + 28} 136", stroke=WHITE, stroke_opacity=0.5, stroke_width=5, stroke_linecap="round"))
    st.draw(path("M14 84 L34 102 H222 L242 84", fill="none", stroke=NAVY, stroke_width=12, stroke_linecap="round",
                 stroke_linejoin="round"))
    st.draw(path("M40 98 H216", stroke=INDIGO_L, stroke_width=3, stroke_linecap="round"))


def s_rainbow(st):
    arcs = [(96, RED), (78, ORANGE), (60, BLUE), (42, INDIGO)]
    st.line("M32 168 A96 96 0 0 1 224 168", 18)
    for r, col in arcs:
        st.draw(path(f"M{128 - r} 168 A{r} {r} 0 0 1 {128 + r} 168", fill="none", stroke=col, stroke_width=18))
    for cx in (44, 212):
        cloud(st, cx, 172, 30)


def s_crown(st):
    d = "M40 190 L30 70 L84 120 L128 46 L172 120 L226 70 L216 190 Z"
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, "orange"), stroke=ORANGE_D, stroke_width=5, stroke_linejoin="round"))
    st.draw(rect(40, 170, 176, 22, 4, fill=ORANGE_D))
    for x, col in ((80, RED), (128, BLUE), (176, RED)):
        st.draw(circle(x, 150, 12, fill=col), circle(x - 4, 146, 4, fill=WHITE, fill_opacity=0.7))
    for x, y in ((30, 70), (128, 46), (226, 70)):
        st.shape("circle", cx=x, cy=y, r=10)
        st.draw(circle(x, y, 10, fill=ORANGE_L, stroke=ORANGE_D, stroke_width=3))


def s_dice(st):
    body = rounded_poly_d([(60, 50), (206, 70), (190, 214), (44, 194)], 26)
    st.shape("path", d=body)
    st.draw(path(body, fill=st.doc.lin([(0, WHITE), (1, BLUE_XL)], 0, 0, 1, 1), stroke=BLUE_L, stroke_width=4))
    for x, y in ((88, 84), (125, 132), (162, 180), (166, 92), (84, 172)):
        st.draw(circle(x, y, 14, fill=RED if (x, y) == (125, 132) else NAVY))


def s_moon(st):
    moon(st, 136, 128, 96, "orange")
    for x, y, r in ((60, 60, 14), (200, 196, 12)):
        st.shape("path", d=sparkle_d(x, y, r))
        st.draw(path(sparkle_d(x, y, r), fill=BLUE))


def s_cat(st):
    head = "M48 96 L56 28 L104 66 Q128 58 152 66 L200 28 L208 96 Q224 128 208 168 Q180 222 128 222 Q76 222 48 168 Q32 128 48 96 Z"
    st.shape("path", d=head)
    st.draw(path(head, fill=shade(st.doc, "orange"), stroke=ORANGE_D, stroke_width=4, stroke_linejoin="round"))
    st.draw(path("M62 44 L70 84 L92 70 Z M194 44 L186 84 L164 70 Z", fill=PINK))
    st.draw(path("M112 70 Q120 90 118 104 M144 70 Q136 90 138 104", fill="none", stroke=ORANGE_D, stroke_width=6, stroke_linecap="round"))
    for cx in (96, 160):
        st.draw(ellipse(cx, 138, 14, 17, fill=NAVY), circle(cx + 4, 132, 5, fill=WHITE))
    st.draw(path("M120 164 H136 L128 174 Z", fill=RED))
    st.draw(path("M128 174 Q120 186 108 180 M128 174 Q136 186 148 180", fill="none", stroke=NAVY, stroke_width=4, stroke_linecap="round"))
    st.draw(path("M40 150 H84 M42 168 L84 162 M216 150 H172 M214 168 L172 162", stroke=NAVY, stroke_width=3, stroke_linecap="round"))


def s_lol(st):
    d = "M28 70 Q28 44 54 44 H202 Q228 44 228 70 V156 Q228 182 202 182 H120 L70 222 L80 182 H54 Q28 182 28 156 Z"
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, "red")))
    word_on(st, "LOL", 128, 112, 72, WHITE, stroke=0.26)
    twinkle(st, 206, 62, 12, ORANGE_L)


def s_cassette(st):
    body = "M28 62 Q28 48 42 48 H214 Q228 48 228 62 V194 Q228 208 214 208 H42 Q28 208 28 194 Z"
    st.shape("path", d=body)
    st.draw(path(body, fill=shade(st.doc, "navy"), stroke=NAVY, stroke_width=4))
    st.draw(rect(48, 66, 160, 78, 10, fill=CREAM))
    st.draw(rect(48, 66, 160, 20, 0, fill=ORANGE), rect(48, 86, 160, 8, 0, fill=RED))
    st.draw(rect(80, 102, 96, 32, 16, fill=INDIGO))
    for cx in (100, 156):
        st.draw(circle(cx, 118, 11, fill=WHITE), circle(cx, 118, 5, fill=INDIGO))
    st.draw(path("M70 208 L84 170 H172 L186 208 Z", fill=INDIGO_L))
    for cx in (96, 160):
        st.draw(circle(cx, 192, 6, fill=NAVY))


def s_lollipop(st):
    st.line("M128 150 V236", 14)
    st.shape("circle", cx=128, cy=104, r=84)
    st.draw(path("M128 150 V236", stroke=CREAM, stroke_width=14, stroke_linecap="round"))
    st.draw(path("M128 150 V236", stroke="#e8c99a", stroke_width=4, stroke_linecap="round", transform="translate(3 0)"))
    st.draw(circle(128, 104, 84, fill=RED))
    # A swirl of white and orange bands.
    pts = []
    for i in range(220):
        t = i / 219.0
        a = t * 5.2 * math.pi
        r = 6 + t * 76
        pts.append((128 + r * math.cos(a), 104 + r * math.sin(a)))
    st.draw(polyline(pts, fill="none", stroke=WHITE, stroke_width=14, stroke_linecap="round"))
    st.draw(polyline(pts, fill="none", stroke=ORANGE, stroke_width=5, stroke_linecap="round", transform="translate(4 4)"))
    gloss(st, 96, 60, 22, 10, -30, 0.5)


def s_globe(st):
    st.shape("circle", cx=128, cy=128, r=96)
    st.draw(circle(128, 128, 96, fill=st.doc.rad([(0, "#dfe4ff"), (0.6, BLUE), (1, BLUE_D)], 0.38, 0.3, 0.8)))
    for d in ("M128 32 C80 80 80 176 128 224", "M128 32 C176 80 176 176 128 224", "M32 128 H224",
              "M44 84 Q128 104 212 84", "M44 172 Q128 152 212 172", "M128 32 V224"):
        st.draw(path(d, fill="none", stroke=WHITE, stroke_opacity=0.8, stroke_width=5))
    ring = "M26 180 C-6 150 250 60 236 100"
    st.draw(ellipse(128, 128, 122, 34, fill="none", stroke=ORANGE, stroke_width=10, transform="rotate(-24 128 128)"))
    st.shape("ellipse", cx=128, cy=128, rx=122, ry=34, transform="rotate(-24 128 128)")
    twinkle(st, 210, 44, 16, ORANGE)


MAKERS = [s_chrome_sparkle, s_smiley, s_heart, s_butterfly, s_flame, s_planet, s_y2k, s_lightning, s_cherries,
          s_daisy, s_cd, s_phone, s_lips, s_peace, s_alien, s_eightball, s_sunglasses, s_rainbow, s_crown, s_dice,
          s_moon, s_cat, s_lol, s_cassette, s_lollipop]


def build():
    out = []
    for i, make in enumerate(MAKERS[:25]):
        st = Sticker()
        make(st)
        out.append(("stickers", f"sticker_{i + 1}", st.svg()))
    return out
