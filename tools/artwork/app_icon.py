# SPDX-License-Identifier: GPL-3.0-or-later
"""The application icon: the word mark's first letter on an instant print, with the logo's sparkle
and dot, on the palette's navy. One square SVG; the build rasterises it for the icon theme and the
window icon."""
from svg import *  # noqa: F401,F403
from glyphs import glyph_path


def app_icon():
    doc = Doc(256, 256, (0, 0, 256, 256))
    # Tile: the launcher's rounded square, leaving the icon theme's usual margin.
    doc.add(rect(16, 16, 224, 224, 52, fill=doc.lin([(0, INDIGO), (1, NAVY)])))
    doc.add(rect(18, 18, 220, 220, 50, fill="none", stroke=WHITE, stroke_opacity=0.14, stroke_width=4))
    # The print: paper with a wide lower edge, the photo window warm like the start button.
    doc.add(rect(58, 46, 140, 168, 12, fill=PAPER))
    doc.add(rect(70, 58, 116, 112, 6, fill=doc.lin([(0, ORANGE_L), (0.6, ORANGE), (1, ORANGE_D)])))
    # The word mark's "T", drawn as the logo draws its letters: round-capped strokes.
    scale = 0.62
    d, w = glyph_path("T", 0, 0, scale)
    d, _ = glyph_path("T", 128 - w / 2, 114 - 50 * scale, scale)
    doc.add(path(d, fill="none", stroke=NAVY, stroke_width=20 * scale * 1.55, stroke_linecap="round",
                 stroke_linejoin="round"))
    # The logo's sparkle above the print's corner and its dot on the print's lower edge.
    doc.add(path(sparkle_d(196, 52, 24, 0.2), fill=ORANGE))
    doc.add(circle(128, 192, 8, fill=ORANGE))
    return doc


def build():
    return [("app", "app_icon", app_icon().svg())]
