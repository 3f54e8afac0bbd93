# SPDX-License-Identifier: GPL-3.0-or-later
"""Letter, number and symbol stickers."""
import math
from svg import *  # noqa: F401,F403
from motifs import (TONES, bubble_word, heart, star, lightning, sun, moon, cloud, drop, smile, gloss, twinkle,
                    shade)

LETTER_TONES = ["orange", "red", "blue", "navy", "pink"]


def letters():
    out = []
    for i, ch in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZ"):
        st = Sticker()
        tone = LETTER_TONES[i % len(LETTER_TONES)]
        x, y, w, h = bubble_word(st, ch, tone, height=150)
        # A small twinkle on every third letter keeps the set lively without repeating itself.
        if i % 3 == 0:
            twinkle(st, x + w + 6, y + 8, 13, ORANGE if tone != "orange" else BLUE)
        out.append((f"letter_{ch}1", st.svg()))
    return out


def numbers():
    out = []
    tones = ["navy", "red", "orange", "blue", "navy", "red", "orange", "blue", "navy", "red"]
    for n in range(10):
        st = Sticker()
        tone = tones[n]
        inline = CREAM if tone in ("navy", "red", "blue") else RED
        bubble_word(st, str(n), tone, height=150, inline=inline)
        out.append((f"number_{n}", st.svg()))
    return out


def _glyph(ch, tone, inline=None, height=150):
    st = Sticker()
    bubble_word(st, ch, tone, height=height, inline=inline)
    return st


def _arrow(tone):
    st = Sticker()
    d = "M40 128 H196 M150 82 L198 128 L150 174"
    st.line(d, 40)
    st.line(d, 40, transform="translate(0 7)")
    light, base, dark = TONES[tone]
    st.draw(path(d, fill="none", stroke=dark, stroke_width=40, stroke_linecap="round", stroke_linejoin="round",
                 transform="translate(0 7)"))
    st.draw(path(d, fill="none", stroke=shade(st.doc, tone), stroke_width=40, stroke_linecap="round",
                 stroke_linejoin="round"))
    st.draw(path("M46 122 H150", stroke=WHITE, stroke_opacity=0.5, stroke_width=7, stroke_linecap="round"))
    return st


def _stroke_symbol(d, width, tone, gloss_d=None):
    st = Sticker()
    st.line(d, width)
    st.line(d, width, transform="translate(0 7)")
    light, base, dark = TONES[tone]
    st.draw(path(d, fill="none", stroke=dark, stroke_width=width, stroke_linecap="round", stroke_linejoin="round",
                 transform="translate(0 7)"))
    grad = st.doc.lin([(0, light), (0.5, base), (1, base)], 0, 40, 0, 216, user=True)
    st.draw(path(d, fill="none", stroke=grad, stroke_width=width, stroke_linecap="round", stroke_linejoin="round"))
    st.draw(path(gloss_d or d, fill="none", stroke=WHITE, stroke_opacity=0.5, stroke_width=width * 0.17,
                 stroke_linecap="round", stroke_linejoin="round",
                 transform=f"translate({fmt(-width * 0.12)} {fmt(-width * 0.15)})"))
    return st


def _note():
    st = Sticker()
    d_stem = "M96 178 V58 L186 40 V156"
    st.line(d_stem, 16)
    for cx, cy in ((78, 182), (168, 160)):
        st.shape("ellipse", cx=cx, cy=cy, rx=30, ry=23, transform=f"rotate(-20 {cx} {cy})")
    st.draw(path(d_stem, fill="none", stroke=NAVY, stroke_width=16, stroke_linejoin="round"))
    st.draw(path("M96 62 L186 44 V72 L96 90 Z", fill=INDIGO))
    for cx, cy in ((78, 182), (168, 160)):
        st.draw(ellipse(cx, cy, 30, 23, fill=shade(st.doc, "navy"), transform=f"rotate(-20 {cx} {cy})"))
        gloss(st, cx - 10, cy - 8, 10, 5, -20, 0.5)
    twinkle(st, 210, 96, 14, ORANGE)
    return st


def _smiley():
    st = Sticker()
    st.shape("circle", cx=128, cy=128, r=96)
    st.draw(circle(128, 128, 96, fill=st.doc.rad([(0, "#fff3cf"), (0.55, ORANGE), (1, ORANGE_D)], 0.4, 0.35, 0.75)))
    st.draw(ellipse(96, 104, 11, 20, fill=NAVY), ellipse(160, 104, 11, 20, fill=NAVY))
    st.draw(path("M70 140 Q128 210 186 140", fill="none", stroke=NAVY, stroke_width=12, stroke_linecap="round"))
    st.draw(ellipse(72, 150, 14, 8, fill=RED_L, fill_opacity=0.5), ellipse(184, 150, 14, 8, fill=RED_L, fill_opacity=0.5))
    gloss(st, 84, 66, 26, 13, -30)
    return st


def _speech():
    st = Sticker()
    d = "M44 58 Q44 36 66 36 H190 Q212 36 212 58 V150 Q212 172 190 172 H116 L78 210 L84 172 H66 Q44 172 44 150 Z"
    st.shape("path", d=d)
    st.draw(path(d, fill=st.doc.lin([(0, WHITE), (1, BLUE_XL)]), stroke=INDIGO, stroke_width=6, stroke_linejoin="round"))
    for x in (92, 128, 164):
        st.draw(circle(x, 104, 13, fill=[RED, ORANGE, BLUE][(x - 92) // 36]))
    return st


def _infinity():
    d = "M128 128 C100 80 48 84 48 128 C48 172 100 176 128 128 C156 80 208 84 208 128 C208 172 156 176 128 128 Z"
    return _stroke_symbol(d, 30, "blue")


def _check():
    return _stroke_symbol("M52 132 L104 184 L204 74", 42, "orange")


def _cross():
    return _stroke_symbol("M66 66 L190 190 M190 66 L66 190", 40, "red")


def _gem():
    st = Sticker()
    outline = [(78, 62), (178, 62), (214, 106), (128, 212), (42, 106)]
    st.shape("polygon", points=" ".join(f"{x},{y}" for x, y in outline))
    facets = [
        ([(78, 62), (128, 62), (100, 106), (42, 106)], "#c3cbff"),
        ([(128, 62), (178, 62), (214, 106), (156, 106)], BLUE),
        ([(128, 62), (156, 106), (100, 106)], "#e3e7ff"),
        ([(42, 106), (100, 106), (128, 212)], BLUE),
        ([(100, 106), (156, 106), (128, 212)], "#93a2ff"),
        ([(156, 106), (214, 106), (128, 212)], BLUE_D),
    ]
    for pts, col in facets:
        st.draw(poly(pts, fill=col, stroke=INDIGO, stroke_width=2.5, stroke_linejoin="round"))
    twinkle(st, 92, 80, 12)
    return st


def _asterisk_flower():
    st = Sticker()
    d = flower_d(128, 128, 72, 36, 8)
    st.shape("path", d=d)
    st.draw(path(d, fill=shade(st.doc, "pink")))
    st.draw(circle(128, 128, 34, fill=st.doc.rad([(0, "#ffe7a8"), (1, ORANGE_D)], 0.4, 0.4, 0.6)))
    for a in range(0, 360, 45):
        x = 128 + 17 * math.cos(math.radians(a))
        y = 128 + 17 * math.sin(math.radians(a))
        st.draw(circle(x, y, 3.5, fill=RED_D, fill_opacity=0.5))
    return st


def _loop_arrow():
    d = "M56 196 C56 128 100 88 176 88 M140 52 L178 88 L140 124"
    return _stroke_symbol(d, 36, "red")


def _single(fn, *args, **kw):
    def build():
        st = Sticker()
        fn(st, *args, **kw)
        return st
    return build


def symbols():
    makers = [
        _single(heart, 128, 132, 92, "red"),                   # 01
        _single(star, 128, 136, 108, "orange"),                # 02
        lambda: _glyph("!", "red"),                            # 03
        lambda: _glyph("?", "blue"),                           # 04
        lambda: _glyph("&", "orange", height=140),             # 05
        lambda: _glyph("@", "navy", height=130),               # 06
        lambda: _glyph("#", "blue", height=140),               # 07
        lambda: _glyph("%", "red", height=140),                # 08
        lambda: _glyph("$", "orange", height=130),             # 09
        lambda: _glyph("+", "red", height=170),                # 10
        lambda: _glyph("=", "blue", height=170),               # 11
        lambda: _arrow("orange"),                              # 12
        _check,                                                # 13
        _cross,                                                # 14
        _note,                                                 # 15
        _single(lightning, 128, 128, 100, "orange"),           # 16
        _single(sun, 128, 128, 100),                           # 17
        _single(moon, 136, 128, 92, "blue"),                   # 18
        _single(cloud, 128, 140, 74),                          # 19
        _single(drop, 128, 136, 96, "blue"),                   # 20
        _smiley,                                               # 21
        _speech,                                               # 22
        _infinity,                                             # 23
        _single(lambda st: (st.shape("path", d=sparkle_d(128, 128, 108, 0.2)),
                            st.draw(path(sparkle_d(128, 128, 108, 0.2), fill=chrome_fill(st))),
                            twinkle(st, 128, 128, 40, WHITE, 0.8))),  # 24
        _gem,                                                  # 25
        _asterisk_flower,                                      # 26
        _loop_arrow,                                           # 27
    ]
    return [(f"Symbol_{i + 1:02d}", make().svg()) for i, make in enumerate(makers)]


def chrome_fill(st):
    return st.doc.lin([(0, "#ffffff"), (0.4, "#c9d0ee"), (0.5, "#6f79ab"), (0.62, "#e9ecff"), (1, "#8f98c4")], 0, 0, 1, 1)


def build():
    items = letters() + numbers() + symbols()
    return [("stickers", name, svg) for name, svg in items]
