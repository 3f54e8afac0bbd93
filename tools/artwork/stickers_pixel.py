# SPDX-License-Identifier: GPL-3.0-or-later
"""Pixel-art stickers: small sprites drawn cell by cell, with a rounded die-cut around them."""
from svg import *  # noqa: F401,F403

COLOURS = {
    "k": NAVY, "i": INDIGO, "I": INDIGO_L, "o": ORANGE, "O": ORANGE_L, "d": ORANGE_D, "r": RED, "R": RED_L,
    "D": RED_D, "b": BLUE, "B": BLUE_L, "x": BLUE_XL, "w": WHITE, "c": CREAM, "p": PINK, "g": "#9aa3cf",
}

SPRITES = [
    # 01 heart
    """
    ..kkk...kkk..
    .kRRrk.krrrk.
    kRwRrrkrrrrrk
    kRRrrrrrrrrrk
    krrrrrrrrrrDk
    .krrrrrrrrDk.
    ..krrrrrrDk..
    ...krrrrDk...
    ....krrDk....
    .....kDk.....
    ......k......
    """,
    # 02 star
    """
    .......k.......
    ......kOk......
    ......kOk......
    .....kOOok.....
    .....kOwok.....
    kkkkkkOoookkkkk
    kOOOOOooooooodk
    .kOOoooooooodk.
    ..kOooooooodk..
    ...kOoooooodk..
    ...koooooooodk.
    ..kooodkdoook..
    ..kodk...kdok..
    .kodk.....kdok.
    .kkk.......kkk.
    """,
    # 03 mushroom
    """
    ....kkkkk....
    ..kkrrrrrkk..
    .krrwwrrrrrk.
    .krwwwrrwwrk.
    krrwwrrrwwwrk
    krrrrrrrrwwrk
    krwwrrrrrrrrk
    kkkkkkkkkkkkk
    ...kcckcck...
    ...kcckcck...
    ...kcccccck..
    ....kkkkkk...
    """,
    # 04 ghost
    """
    ....kkkkk....
    ..kkBBBBBkk..
    .kBxxBBBBBBk.
    .kxwwkBwwkBk.
    kBxwkkBwkkBBk
    kBBwkkBwkkBBk
    kBBBBBBBBBBBk
    kBBBBBBBBBBBk
    kBBBBBBBBBBBk
    kBBkBBBkBBBBk
    kBk.kBk.kBkBk
    .k...k...k.k.
    """,
    # 05 invader
    """
    ..k.......k..
    ...k.....k...
    ..kbbbbbbbk..
    .kbbkbbbkbbk.
    kbbbkbbbkbbbk
    kbbbbbbbbbbbk
    kbkbbbbbbbkbk
    kbkbkkkkkbkbk
    .k.kbk.kbk.k.
    ....k...k....
    """,
    # 06 coin
    """
    ....kkkkk....
    ..kkOOOOOkk..
    .kOOoooooddk.
    .kOoowoooodk.
    kOoowwkkoooDk
    kOoowkooooodk
    kOoowkooooodk
    kOoowkooooodk
    kOooowkkoooDk
    .kooooooooDk.
    .kddooooodDk.
    ..kkdddddkk..
    ....kkkkk....
    """,
    # 07 cherries
    """
    ........kk...
    .......kbbk..
    ......kbbk...
    .....kkkk....
    ....k...k....
    ...k.....k...
    .kkkk...kkkk.
    kRwrrk.kRwrrk
    kRrrrkkkRrrrk
    krrrDk.krrrDk
    .kDDk...kDDk.
    ..kk.....kk..
    """,
    # 08 cat
    """
    .kk.........kk.
    kook.......kook
    kopok.....kopok
    kooookkkkkooook
    koooooooooooodk
    kookkoooookkodk
    kookwoooookwodk
    kRooooopoooRodk
    koooookokoooodk
    kcooooooooooock
    .kcooooooooock.
    ..kkcccccccck..
    ....kkkkkkk....
    """,
    # 09 sword
    """
    ..........kk.
    .........kwgk
    ........kwgk.
    .......kwgk..
    ......kwgk...
    .k...kwgk....
    kok.kwgk.....
    .kokwgk......
    ..kokk.......
    .kdkok.......
    kdk.kok......
    kk...kk......
    """,
    # 10 potion
    """
    ....kkkk.....
    ....kcck.....
    ....kddk.....
    ...kxwxxk....
    ..kxwxxxxk...
    .kxwxxxxxxk..
    kbbbbbbbbbbk.
    kbwbbbBbbbbk.
    kbwbbBBBbbbk.
    kbbbbbBbbbik.
    .kbbbbbbbik..
    ..kkkkkkkk...
    """,
    # 11 key
    """
    ..kkkk.......
    .kOOOOk......
    kOokkoOk.....
    kOk..kOk.....
    kOokkooOkkkkk
    .kOooooooooodk
    ..kkkkkkkodkdk
    .........kdk.k
    .........kk..
    """,
    # 12 gem
    """
    ...kkkkkkk...
    ..kxwxBBBbk..
    .kxwxxBBbbbk.
    kkkkkkkkkkkkk
    kBxxwbbbbbbik
    .kBxxbbbbbik.
    ..kBxbbbbik..
    ...kBbbbik...
    ....kBbik....
    .....kbk.....
    ......k......
    """,
    # 13 smiley
    """
    ....kkkkk....
    ..kkOOOOOkk..
    .kOOoooooodk.
    .kOokoookodk.
    kOookoookoodk
    kOooooooooodk
    kRokoooookoRk
    koookkkkkoodk
    .kdooooooodk.
    ..kkdddddkk..
    ....kkkkk....
    """,
    # 14 cloud
    """
    .....kkkk....
    ....kwwwwk...
    ..kkwwwwwwk..
    .kwwwwwwwwwkk
    kwwwwwwwwwwwk
    kwwwwwwwwwxxk
    kxwwwwwwwxxBk
    .kxxxxxxxxBk.
    ..kkkkkkkkk..
    """,
    # 15 sun
    """
    ......o......
    ..o...o...o..
    ...o.kkk.o...
    ....kOOOk....
    ...kOooookk..
    oo.kOokoko.oo
    ...kooooook..
    ...kooRRook..
    ....kooook...
    ...o.kkkk.o..
    ..o...o...o..
    ......o......
    """,
    # 16 moon
    """
    ....kkkkk....
    ..kkOOOOOk...
    .kOOOOkkk....
    .kOOOk.......
    kOOOk........
    kOOok........
    kOOok........
    kOOok........
    kOOOok.......
    .kOoook..kkk.
    .kdoooOkkOOk.
    ..kkdoooooOk.
    ....kkkkkkk..
    """,
    # 17 lightning
    """
    .....kkkkk...
    ....kOoodk...
    ....kOodk....
    ...kOodk.....
    ..kOoodkkkk..
    .kOoooooodk..
    .kkkkOoodk...
    ....kOodk....
    ...kOodk.....
    ...kodk......
    ..kodk.......
    ..kkk........
    """,
    # 18 flower
    """
    ..k...k...k..
    .kRk.kRk.kRk.
    .kRRkRRRkRRk.
    .kRrrrRrrrRk.
    .krrrrrrrrrk.
    .krrrrrrrrDk.
    ..krrrrrrDk..
    ...kkrrDkk...
    .kk..kbk..kk.
    kbbk.kbk.kbbk
    .kbbkkbkkbbk.
    ..kbbbbbbbk..
    ....kkbkk....
    ......k......
    """,
    # 19 game controller
    """
    ..kkkkkkkkkk..
    .kIIIIIIIIIIk.
    kIiikiiiiriiIk
    kIikkkiiriRiIk
    kIiikiiiiriiIk
    kiiiiiikkiiiik
    kiiiiikk.kiiik
    .kiiik....kiik
    ..kkk......kk.
    """,
    # 20 pointer
    """
    k..........
    kk.........
    kwk........
    kwwk.......
    kwwwk......
    kwwwwk.....
    kwwwwwk....
    kwwwwwwk...
    kwwwwwwwk..
    kwwwwwkkkk.
    kwwkwwk....
    kwk.kwwk...
    kk..kwwk...
    k....kwwk..
    .....kwwk..
    ......kk...
    """,
]


def sprite_sticker(rows):
    rows = [r.strip().replace(" ", ".") for r in rows.strip("\n").splitlines() if r.strip()]
    h = len(rows)
    w = max(len(r) for r in rows)
    cell = min(196.0 / w, 196.0 / h)
    ox = (256 - cell * w) / 2
    oy = (256 - cell * h) / 2 - 4
    st = Sticker(border=8)
    runs = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            ch = row[x]
            if ch == ".":
                x += 1
                continue
            x2 = x
            while x2 < len(row) and row[x2] == ch:
                x2 += 1
            runs.append((x, y, x2 - x, ch))
            x = x2
    for x, y, n, ch in runs:
        st.shape("rect", x=ox + x * cell, y=oy + y * cell, width=n * cell, height=cell)
    for x, y, n, ch in runs:
        # Slight overlap hides hairline seams between neighbouring cells.
        st.draw(rect(ox + x * cell - 0.3, oy + y * cell - 0.3, n * cell + 0.6, cell + 0.6, fill=COLOURS.get(ch, NAVY)))
    return st


def build():
    return [("stickers", f"Pixel_{i + 1:02d}", sprite_sticker(rows).svg()) for i, rows in enumerate(SPRITES)]
