# SPDX-License-Identifier: GPL-3.0-or-later
"""A rounded skeleton alphabet: every glyph is a centre line in a box 100 units high, drawn with a
thick round-capped stroke. Used for the letter and number stickers, symbols and the word mark."""
import re

# char -> (advance width, path data in a 100-high box)
GLYPHS = {
    "A": (100, "M12 100 L50 2 L88 100 M27 64 H73"),
    "B": (92, "M16 2 V100 H54 Q84 100 84 73 Q84 48 52 48 H16 M16 48 H48 Q76 48 76 25 Q76 2 48 2 H16"),
    "C": (96, "M86 22 Q74 0 52 0 Q12 0 12 50 Q12 100 52 100 Q74 100 86 78"),
    "D": (96, "M16 2 V98 H44 Q88 98 88 50 Q88 2 44 2 Z"),
    "E": (86, "M78 2 H16 V98 H78 M16 50 H66"),
    "F": (84, "M78 2 H16 V100 M16 50 H66"),
    "G": (98, "M86 20 Q73 0 52 0 Q12 0 12 50 Q12 100 52 100 Q88 100 88 56 H58"),
    "H": (100, "M16 0 V100 M84 0 V100 M16 50 H84"),
    "I": (70, "M14 2 H56 M35 2 V98 M14 98 H56"),
    "J": (88, "M72 0 V64 Q72 100 43 100 Q17 100 12 76"),
    "K": (92, "M16 0 V100 M80 2 L18 64 M40 44 L84 100"),
    "L": (82, "M16 0 V98 H76"),
    "M": (104, "M12 100 V2 L52 62 L92 2 V100"),
    "N": (100, "M16 100 V2 L84 98 V0"),
    "O": (104, "M52 0 A40 50 0 1 1 52 100 A40 50 0 1 1 52 0 Z"),
    "P": (90, "M16 100 V2 H54 Q84 2 84 30 Q84 58 54 58 H16"),
    "Q": (104, "M52 0 A40 50 0 1 1 52 100 A40 50 0 1 1 52 0 Z M62 72 L94 104"),
    "R": (94, "M16 100 V2 H54 Q84 2 84 30 Q84 58 54 58 H16 M50 58 L84 100"),
    "S": (94, "M82 16 Q70 0 48 0 Q16 0 16 26 Q16 48 48 50 Q82 52 82 76 Q82 100 48 100 Q24 100 12 84"),
    "T": (96, "M10 2 H86 M48 2 V100"),
    "U": (100, "M16 0 V62 Q16 100 50 100 Q84 100 84 62 V0"),
    "V": (100, "M10 0 L50 98 L90 0"),
    "W": (118, "M8 0 L32 98 L59 30 L86 98 L110 0"),
    "X": (96, "M14 0 L82 100 M82 0 L14 100"),
    "Y": (96, "M10 0 L48 50 L86 0 M48 50 V100"),
    "Z": (92, "M14 2 H80 L14 98 H80"),
    "0": (92, "M46 0 A32 50 0 1 1 46 100 A32 50 0 1 1 46 0 Z"),
    "1": (78, "M16 22 L46 0 V98 M18 98 H72"),
    "2": (92, "M14 26 Q18 0 46 0 Q78 0 78 30 Q78 52 14 98 H82"),
    "3": (92, "M14 14 Q26 0 46 0 Q77 0 77 26 Q77 48 44 49 Q81 50 81 75 Q81 100 46 100 Q23 100 11 86"),
    "4": (96, "M64 100 V0 L10 70 H88"),
    "5": (92, "M78 2 H22 L16 46 Q28 38 46 38 Q80 38 80 68 Q80 100 46 100 Q23 100 11 86"),
    "6": (94, "M76 8 Q64 0 50 0 Q14 0 14 58 Q14 100 48 100 Q82 100 82 68 Q82 38 48 38 Q22 38 14 60"),
    "7": (88, "M12 2 H80 L36 100"),
    "8": (94, "M47 48 A28 24 0 1 1 47 0 A28 24 0 1 1 47 48 Z M47 48 A33 26 0 1 0 47 100 A33 26 0 1 0 47 48 Z"),
    "9": (94, "M18 92 Q30 100 44 100 Q80 100 80 42 Q80 0 46 0 Q12 0 12 32 Q12 62 46 62 Q72 62 80 42"),
    "!": (48, "M24 0 V62 M24 94 V96"),
    "?": (86, "M14 24 Q18 0 44 0 Q74 0 74 26 Q74 44 44 56 V66 M44 94 V96"),
    "&": (100, "M88 100 L30 42 Q18 28 22 16 Q28 0 46 0 Q64 0 66 16 Q68 32 44 46 Q12 62 14 80 Q16 100 42 100 Q66 100 84 62"),
    "#": (100, "M36 4 L28 96 M70 4 L62 96 M14 34 H88 M10 66 H84"),
    "+": (90, "M45 20 V80 M15 50 H75"),
    "-": (70, "M14 50 H56"),
    "=": (84, "M14 36 H70 M14 64 H70"),
    "%": (100, "M82 4 L18 96 M28 6 A14 16 0 1 1 28 38 A14 16 0 1 1 28 6 Z M72 62 A14 16 0 1 1 72 94 A14 16 0 1 1 72 62 Z"),
    "$": (90, "M78 20 Q68 8 46 8 Q18 8 18 30 Q18 48 46 50 Q76 52 76 72 Q76 92 44 92 Q22 92 12 80 M45 -6 V106"),
    "@": (112, "M74 64 Q56 76 46 64 Q38 52 48 40 Q60 28 72 38 V62 Q76 72 86 68 Q98 60 96 44 Q92 4 56 4 Q14 4 14 52 Q14 98 58 98 Q78 98 90 88"),
    "*": (84, "M42 18 V82 M14 34 L70 66 M70 34 L14 66"),
    ".": (40, "M20 94 V96"),
    " ": (44, ""),
    "'": (34, "M17 0 V28"),
}


def glyph_path(ch, x, y, scale):
    """The path data of one glyph placed with its box at (x, y) and 100 units = scale * 100."""
    width, d = GLYPHS[ch]
    return _transform(d, x, y, scale), width * scale


def word_path(s, x, y, scale, tracking=8):
    """Path data of a word; returns (d, total width)."""
    parts, cursor = [], x
    for ch in s:
        d, w = glyph_path(ch, cursor, y, scale)
        if d:
            parts.append(d)
        cursor += w + tracking * scale
    return " ".join(parts), cursor - x - tracking * scale


_TOKEN = re.compile(r"[MLHVQCAZmlhvqcaz]|-?\d*\.?\d+(?:e-?\d+)?")


def _transform(d, x, y, s):
    """Scales and moves absolute path data (commands M L H V Q C A Z only)."""
    out, cmd, args = [], None, []
    tokens = _TOKEN.findall(d)
    i = 0
    counts = {"M": 2, "L": 2, "H": 1, "V": 1, "Q": 4, "C": 6, "A": 7, "Z": 0}

    def emit(c, a):
        if c == "H":
            return f"H{a[0] * s + x:.2f}"
        if c == "V":
            return f"V{a[0] * s + y:.2f}"
        if c == "A":
            return f"A{a[0] * s:.2f} {a[1] * s:.2f} {a[2]:g} {int(a[3])} {int(a[4])} {a[5] * s + x:.2f} {a[6] * s + y:.2f}"
        pts = []
        for k in range(0, len(a), 2):
            pts.append(f"{a[k] * s + x:.2f} {a[k + 1] * s + y:.2f}")
        return c + " ".join(pts)

    while i < len(tokens):
        t = tokens[i]
        if t.isalpha():
            cmd = t.upper()
            i += 1
            if cmd == "Z":
                out.append("Z")
            continue
        n = counts[cmd]
        args = [float(v) for v in tokens[i:i + n]]
        i += n
        out.append(emit(cmd, args))
        if cmd == "M":
            cmd = "L"
    return " ".join(out)
