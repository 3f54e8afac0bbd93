# SPDX-License-Identifier: GPL-3.0-or-later
"""Small SVG writing kit shared by the artwork generators (standard library only).

Everything is drawn with plain shapes, gradients and opacity so Qt Svg (SVG Tiny) renders it
exactly; no filters, masks or patterns.
"""
import math

# The palette every piece of artwork draws from.
NAVY = "#080d28"
INDIGO = "#263572"
ORANGE = "#ffb13c"
RED = "#b22421"
BLUE = "#6d80ff"
# Tints and shades of the palette.
NAVY_2 = "#151d4a"
INDIGO_L = "#3b4c9a"
ORANGE_L = "#ffd58c"
ORANGE_D = "#f08a1c"
RED_L = "#e2574f"
RED_D = "#7d1414"
PINK = "#ffb4ad"
BLUE_L = "#aeb9ff"
BLUE_XL = "#dfe4ff"
BLUE_D = "#4356d8"
CREAM = "#fff7ea"
PAPER = "#fbfaf6"
WHITE = "#ffffff"
EDGE = "#c9cee3"


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{fmt(v)}"')
    return " ".join(out)


def el(tag, **kw):
    return f"<{tag} {attrs(**kw)}/>"


def path(d, **kw):
    return el("path", d=d, **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def rect(x, y, w, h, rx=None, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=rx, ry=rx, **kw)


def poly(points, **kw):
    return el("polygon", points=" ".join(f"{fmt(float(x))},{fmt(float(y))}" for x, y in points), **kw)


def polyline(points, **kw):
    return el("polyline", points=" ".join(f"{fmt(float(x))},{fmt(float(y))}" for x, y in points), **kw)


def group(children, **kw):
    a = attrs(**kw)
    return f"<g {a}>" + "".join(children) + "</g>" if a else "<g>" + "".join(children) + "</g>"


def text(x, y, s, size, **kw):
    return f'<text {attrs(x=x, y=y, font_size=size, **kw)}>{s}</text>'


class Doc:
    """One SVG document: a pixel size, a view box, gradient definitions and a body."""

    def __init__(self, width, height, view=None):
        self.width, self.height = width, height
        self.view = view or (0, 0, width, height)
        self.defs, self.body, self._n = [], [], 0

    def _id(self, kind):
        self._n += 1
        return f"{kind}{self._n}"

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self._id("l")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        s = "".join(_stop(st) for st in stops)
        self.defs.append(f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}"{units}>{s}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        gid = self._id("r")
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        s = "".join(_stop(st) for st in stops)
        self.defs.append(f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fx="{fmt(fx)}" fy="{fmt(fy)}"{units}>{s}</radialGradient>')
        return f"url(#{gid})"

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.body.extend(it)
            else:
                self.body.append(it)
        return self

    def svg(self):
        vx, vy, vw, vh = self.view
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
                f'width="{self.width}" height="{self.height}" viewBox="{fmt(vx)} {fmt(vy)} {fmt(vw)} {fmt(vh)}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + defs + "\n".join(self.body) + "</svg>\n"


def _stop(st):
    if len(st) == 2:
        off, col = st
        return f'<stop offset="{fmt(float(off))}" stop-color="{col}"/>'
    off, col, op = st
    return f'<stop offset="{fmt(float(off))}" stop-color="{col}" stop-opacity="{fmt(float(op))}"/>'


# ---- geometry ---------------------------------------------------------------------------------

def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_poly_d(points, radius):
    """A closed polygon with every corner rounded by a quadratic curve."""
    n = len(points)
    d = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        a = _toward(p1, p0, radius)
        b = _toward(p1, p2, radius)
        d.append(("M" if i == 0 else "L") + f"{fmt(a[0])} {fmt(a[1])}")
        d.append(f"Q{fmt(p1[0])} {fmt(p1[1])} {fmt(b[0])} {fmt(b[1])}")
    return " ".join(d) + " Z"


def _toward(p, q, dist):
    dx, dy = q[0] - p[0], q[1] - p[1]
    length = math.hypot(dx, dy) or 1.0
    t = min(dist, length / 2.0) / length
    return (p[0] + dx * t, p[1] + dy * t)


def heart_d(cx, cy, s):
    """A heart of width about 2s centred on (cx, cy)."""
    return (f"M{fmt(cx)} {fmt(cy + 0.95 * s)} "
            f"C{fmt(cx - 0.35 * s)} {fmt(cy + 0.62 * s)} {fmt(cx - 1.05 * s)} {fmt(cy + 0.22 * s)} {fmt(cx - 1.0 * s)} {fmt(cy - 0.3 * s)} "
            f"C{fmt(cx - 0.95 * s)} {fmt(cy - 0.85 * s)} {fmt(cx - 0.25 * s)} {fmt(cy - 1.0 * s)} {fmt(cx)} {fmt(cy - 0.5 * s)} "
            f"C{fmt(cx + 0.25 * s)} {fmt(cy - 1.0 * s)} {fmt(cx + 0.95 * s)} {fmt(cy - 0.85 * s)} {fmt(cx + 1.0 * s)} {fmt(cy - 0.3 * s)} "
            f"C{fmt(cx + 1.05 * s)} {fmt(cy + 0.22 * s)} {fmt(cx + 0.35 * s)} {fmt(cy + 0.62 * s)} {fmt(cx)} {fmt(cy + 0.95 * s)} Z")


def flower_d(cx, cy, r_out, r_in, petals=6, rot=-90.0):
    """Round petals: arcs bulging between points on the inner radius."""
    d = []
    for i in range(petals):
        a0 = math.radians(rot + (i - 0.5) * 360.0 / petals)
        a1 = math.radians(rot + (i + 0.5) * 360.0 / petals)
        am = math.radians(rot + i * 360.0 / petals)
        p0 = (cx + r_in * math.cos(a0), cy + r_in * math.sin(a0))
        p1 = (cx + r_in * math.cos(a1), cy + r_in * math.sin(a1))
        tip = (cx + r_out * 1.25 * math.cos(am), cy + r_out * 1.25 * math.sin(am))
        c0 = (tip[0] + (p0[0] - cx) * 0.55, tip[1] + (p0[1] - cy) * 0.55)
        c1 = (tip[0] + (p1[0] - cx) * 0.55, tip[1] + (p1[1] - cy) * 0.55)
        if i == 0:
            d.append(f"M{fmt(p0[0])} {fmt(p0[1])}")
        d.append(f"C{fmt(c0[0])} {fmt(c0[1])} {fmt(c1[0])} {fmt(c1[1])} {fmt(p1[0])} {fmt(p1[1])}")
    return " ".join(d) + " Z"


def sparkle_d(cx, cy, r, waist=0.18):
    """A four-pointed sparkle with concave sides."""
    w = r * waist
    return (f"M{fmt(cx)} {fmt(cy - r)} Q{fmt(cx + w)} {fmt(cy - w)} {fmt(cx + r)} {fmt(cy)} "
            f"Q{fmt(cx + w)} {fmt(cy + w)} {fmt(cx)} {fmt(cy + r)} Q{fmt(cx - w)} {fmt(cy + w)} {fmt(cx - r)} {fmt(cy)} "
            f"Q{fmt(cx - w)} {fmt(cy - w)} {fmt(cx)} {fmt(cy - r)} Z")


def pts_d(points, close=True):
    d = "M" + " L".join(f"{fmt(float(x))} {fmt(float(y))}" for x, y in points)
    return d + (" Z" if close else "")


# ---- die-cut stickers --------------------------------------------------------------------------

class Sticker:
    """A die-cut sticker: a silhouette (shapes) gets a white border and a thin paper edge below it,
    then the artwork is drawn on top. Silhouette items are (tag, dict) so they can be restyled."""

    SIZE = 512
    VIEW = 256

    def __init__(self, border=9.0):
        self.doc = Doc(self.SIZE, self.SIZE, (0, 0, self.VIEW, self.VIEW))
        self.border = border
        self.cut = []        # silhouette shapes: (tag, attrs), filled
        self.cut_lines = []  # silhouette strokes: (tag, attrs, width)
        self.art = []

    def shape(self, tag, **kw):
        self.cut.append((tag, kw))

    def line(self, d, width, **kw):
        self.cut_lines.append(("path", dict(d=d, **kw), width))

    def draw(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.art.extend(it)
            else:
                self.art.append(it)

    def _layer(self, colour, extra, dy=0.0):
        out = []
        for tag, kw in self.cut:
            out.append(el(tag, fill=colour, stroke=colour, stroke_width=2 * (self.border + extra),
                          stroke_linejoin="round", stroke_linecap="round", **kw))
        for tag, kw, width in self.cut_lines:
            out.append(el(tag, fill="none", stroke=colour, stroke_width=width + 2 * (self.border + extra),
                          stroke_linejoin="round", stroke_linecap="round", **kw))
        return group(out, transform=f"translate(0 {fmt(dy)})") if dy else group(out)

    def svg(self):
        self.doc.add(self._layer(EDGE, 1.6, 2.6), self._layer(WHITE, 0.0))
        self.doc.add(self.art)
        return self.doc.svg()
