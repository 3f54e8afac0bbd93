# SPDX-License-Identifier: GPL-3.0-or-later
"""Icons named like the platform symbols the screens use. Drawn white on transparent in a 24-unit
box with 2-unit round strokes; the app tints them."""
from svg import *  # noqa: F401,F403

S = dict(fill="none", stroke=WHITE, stroke_width=2, stroke_linecap="round", stroke_linejoin="round")
F = dict(fill=WHITE)


def st(d, **kw):
    a = dict(S)
    a.update(kw)
    return path(d, **a)


def fl(d, **kw):
    a = dict(F)
    a.update(kw)
    return path(d, **a)


def circle_with_question_hole():
    """A filled disc with a question mark cut out (even-odd), built from the mark's centre line."""
    import math
    centre = []
    for i in range(15):
        a = math.radians(200 + i * (235.0 / 14))
        centre.append((12 + 3.3 * math.cos(a), 9.2 + 3.3 * math.sin(a)))
    centre += [(12.6, 12.4), (12, 13.2), (12, 14.6)]
    half = 1.25
    left, right = [], []
    for i, (x, y) in enumerate(centre):
        x0, y0 = centre[max(i - 1, 0)]
        x1, y1 = centre[min(i + 1, len(centre) - 1)]
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n, dx / n
        left.append((x + nx * half, y + ny * half))
        right.append((x - nx * half, y - ny * half))
    hook = pts_d(left + list(reversed(right)))
    dot = "M12 16.3 A1.45 1.45 0 1 1 12 19.2 A1.45 1.45 0 1 1 12 16.3 Z"
    disc = "M12 1.5 A10.5 10.5 0 1 1 12 22.5 A10.5 10.5 0 1 1 12 1.5 Z"
    return disc + " " + hook + " " + dot


ICONS = {
    "chevron.left": [st("M15 4 L7 12 L15 20", stroke_width=2.6)],
    "xmark": [st("M6 6 L18 18 M18 6 L6 18", stroke_width=2.4)],
    "checkmark": [st("M4.5 12.5 L9.5 17.5 L19.5 6.5", stroke_width=2.6)],
    "minus": [st("M5 12 H19", stroke_width=2.6)],
    "questionmark": [st("M8 8.5 Q8 4 12 4 Q16 4 16 8 Q16 10.5 12.5 12 Q12 12.3 12 14.5", stroke_width=2.4),
                     circle(12, 19.2, 1.5, fill=WHITE)],
    "questionmark.circle.fill": [fl(circle_with_question_hole(), fill_rule="evenodd")],
    "arrow.uturn.backward": [st("M9 5 L4.5 9.5 L9 14"), st("M4.5 9.5 H14 Q19.5 9.5 19.5 14.5 Q19.5 19.5 14 19.5 H10")],
    "arrow.uturn.forward": [st("M15 5 L19.5 9.5 L15 14"), st("M19.5 9.5 H10 Q4.5 9.5 4.5 14.5 Q4.5 19.5 10 19.5 H14")],
    "arrow.clockwise": [st("M19 12 A7 7 0 1 1 16.9 7"), st("M17.5 2.8 L17.2 7.4 L12.6 7.2")],
    "arrow.counterclockwise": [st("M5 12 A7 7 0 1 0 7.1 7"), st("M6.5 2.8 L6.8 7.4 L11.4 7.2")],
    "circle.slash": [circle(12, 12, 8.5, **S), st("M6 18 L18 6")],
    "nosign": [circle(12, 12, 8.5, **dict(S, stroke_width=2.4)), st("M6 6 L18 18", stroke_width=2.4)],
    "circle.lefthalf.filled": [circle(12, 12, 8.5, **S), fl("M12 3.5 A8.5 8.5 0 0 0 12 20.5 Z")],
    "drop.fill": [fl("M12 2.5 C14 6 18.5 10 18.5 14.5 A6.5 6.5 0 0 1 5.5 14.5 C5.5 10 10 6 12 2.5 Z")],
    "sun.max.fill": [circle(12, 12, 4.6, fill=WHITE)] + [
        st(f"M{fmt(12 + 7.2 * c)} {fmt(12 + 7.2 * s)} L{fmt(12 + 9.6 * c)} {fmt(12 + 9.6 * s)}")
        for c, s in [(1, 0), (0.7071, 0.7071), (0, 1), (-0.7071, 0.7071), (-1, 0), (-0.7071, -0.7071), (0, -1), (0.7071, -0.7071)]],
    "sparkles": [fl(sparkle_d(10, 13, 8, 0.22)), fl(sparkle_d(18.5, 5.5, 4, 0.22)), fl(sparkle_d(19, 18.5, 2.8, 0.25))],
    "plusminus.circle": [circle(12, 12, 9, **S), st("M8 9 H12 M10 7 V11 M12.5 15.5 H16.5 M8 17 L16 7", stroke_width=1.7)],
    "thermometer.sun.fill": [fl("M7 3 A2.6 2.6 0 0 1 9.6 5.6 V13.4 A4.4 4.4 0 1 1 4.4 13.4 V5.6 A2.6 2.6 0 0 1 7 3 Z"),
                             circle(17.5, 8.5, 2.6, fill=WHITE),
                             st("M17.5 2.5 V3.6 M17.5 13.4 V14.5 M23 8.5 H22 M13 8.5 H12 M21.4 4.6 L20.7 5.3 M14.3 11.7 L13.6 12.4 M21.4 12.4 L20.7 11.7",
                                stroke_width=1.5)],
    "eyedropper.halffull": [st("M14.5 4.5 L19.5 9.5 M17 7 L7 17 L4 20 L4.2 17.6 L14 7.8"),
                            fl("M15.5 3.5 Q17.5 1.5 19.5 3.5 L20.5 4.5 Q22.5 6.5 20.5 8.5 L18.5 10.5 L13.5 5.5 Z"),
                            fl("M10 13.5 L12 15.5 L7 20.3 L4 20.2 L4 17.6 Z", fill_opacity=0.85)],
    "eye": [st("M2 12 Q12 2.5 22 12 Q12 21.5 2 12 Z"), circle(12, 12, 3.4, fill=WHITE)],
    "eye.slash": [st("M4 9.5 Q3 10.6 2 12 Q12 21.5 20.5 13.8 M9 5.4 Q15.8 3.8 22 12 Q21.2 13 20.2 14"),
                  fl("M12 8.6 A3.4 3.4 0 0 1 15.3 12.6 L11.4 8.7 Z"), st("M3.5 3.5 L20.5 20.5")],
    "hand.draw": [st("M3 18 Q7 11 10 14 Q13 17 16 10", stroke_width=1.8),
                  fl("M15.2 11.8 L21 6 Q22 5 21 4 L20 3 Q19 2 18 3 L12.2 8.8 Z"), fl("M11.6 9.6 L14.4 12.4 L10.8 13.4 Z")],
    "hand.raised.fill": [fl("M8 11 V4.8 A1.5 1.5 0 0 1 11 4.8 V10 V3.5 A1.5 1.5 0 0 1 14 3.5 V10 V5 A1.5 1.5 0 0 1 17 5 "
                            "V14 L18.6 11.2 A1.6 1.6 0 0 1 21.2 13 L17.5 19.5 Q15.8 22 12.5 22 H11.5 Q5 22 5 15.5 V7.5 "
                            "A1.5 1.5 0 0 1 8 7.5 Z")],
    "trash.fill": [fl("M4 5.5 H20 V7.2 H4 Z M9 3 H15 V5.5 H9 Z"),
                   fl("M5.6 8.4 H18.4 L17.4 20 Q17.3 21.5 15.8 21.5 H8.2 Q6.7 21.5 6.6 20 Z M9.6 10.5 V18.5 H10.8 V10.5 Z "
                      "M13.2 10.5 V18.5 H14.4 V10.5 Z", fill_rule="evenodd")],
    "paperplane.fill": [fl("M21.5 2.5 L2.5 10.5 L9.8 13.2 L18 6 L11 14.4 L13.5 21.5 Z")],
    "envelope": [rect(3, 5.5, 18, 13, 2.2, **S), st("M3.8 7 L12 13 L20.2 7")],
    "person.crop.rectangle": [rect(2.5, 3.5, 19, 17, 3, **S), circle(12, 10, 3.2, fill=WHITE),
                              fl("M6.2 19.5 Q7 14.8 12 14.8 Q17 14.8 17.8 19.5 Z")],
    "photo": [rect(2.5, 4, 19, 16, 3, **S), circle(8.5, 9.5, 2, fill=WHITE), fl("M4 18.5 L9.5 13 L13 16 L16 12.5 L20 17 V18.5 Z")],
    "text.alignleft": [st("M4 6 H20 M4 10 H14 M4 14 H20 M4 18 H12")],
    "text.aligncenter": [st("M4 6 H20 M7 10 H17 M4 14 H20 M8 18 H16")],
    "text.alignright": [st("M4 6 H20 M10 10 H20 M4 14 H20 M12 18 H20")],
    # Extra icons the screens use for their own controls.
    "chevron.right": [st("M9 4 L17 12 L9 20", stroke_width=2.6)],
    "folder": [st("M3 7 Q3 5 5 5 H9.5 L11.5 7 H19 Q21 7 21 9 V17.5 Q21 19.5 19 19.5 H5 Q3 19.5 3 17.5 Z")],
    "doc.on.doc": [rect(8.5, 7.5, 12, 14, 2, **S), st("M5.5 16.5 V5.5 Q5.5 3.5 7.5 3.5 H15.5")],
    "plus": [st("M12 5 V19 M5 12 H19", stroke_width=2.6)],
    "square.and.arrow.down": [st("M8 9 H6 Q4.5 9 4.5 10.5 V19 Q4.5 20.5 6 20.5 H18 Q19.5 20.5 19.5 19 V10.5 Q19.5 9 18 9 H16"),
                              st("M12 2.5 V14.5 M8 10.5 L12 14.5 L16 10.5")],
    "photo.on.rectangle": [rect(6, 3, 15, 13, 2.5, **S), st("M3 7.5 V18.5 Q3 21 5.5 21 H17"),
                           fl("M7.5 14.5 L11.5 10.5 L14 12.5 L16 10.5 L19.5 14 V14.5 Z")],
    "camera.rotate": [rect(2.5, 6, 19, 14, 3, **S), st("M8 6 L9.5 3.5 H14.5 L16 6"), st("M8.5 13 A3.5 3.5 0 0 1 15 11.5 M15.5 13 A3.5 3.5 0 0 1 9 14.5", stroke_width=1.6)],
    "gearshape.fill": [fl("M10.3 2 H13.7 L14.2 4.6 L16.4 5.6 L18.6 4.1 L21 6.5 L19.4 8.8 L20.3 11 L23 11.5 V14.5 L20.3 15 "
                          "L19.4 17.2 L21 19.5 L18.6 21.9 L16.4 20.4 L14.2 21.4 L13.7 24 H10.3 L9.8 21.4 L7.6 20.4 L5.4 21.9 "
                          "L3 19.5 L4.6 17.2 L3.7 15 L1 14.5 V11.5 L3.7 11 L4.6 8.8 L3 6.5 L5.4 4.1 L7.6 5.6 L9.8 4.6 Z "
                          "M12 9.2 A3.8 3.8 0 1 0 12.01 9.2 Z", fill_rule="evenodd", transform="translate(0 -1)")],
}


def build():
    out = []
    for name, items in ICONS.items():
        doc = Doc(96, 96, (0, 0, 24, 24))
        doc.add(items)
        out.append(("symbols", name, doc.svg()))
    return out
