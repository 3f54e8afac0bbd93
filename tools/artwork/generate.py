#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes every SVG of resources/artwork/ (run by developers; the build uses the committed files).

    python3 tools/artwork/generate.py            # everything
    python3 tools/artwork/generate.py frames     # one module
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import app_icon  # noqa: E402
import frames  # noqa: E402
import scenes  # noqa: E402
import stickers_deco  # noqa: E402
import stickers_pixel  # noqa: E402
import stickers_type  # noqa: E402
import stickers_y2k  # noqa: E402
import symbols  # noqa: E402
import ui_art  # noqa: E402

MODULES = [stickers_y2k, stickers_type, stickers_deco, stickers_pixel, frames, scenes, ui_art, symbols, app_icon]


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "artwork")
    only = set(sys.argv[1:])
    count = 0
    for module in MODULES:
        if only and module.__name__ not in only:
            continue
        for folder, name, svg in module.build():
            target = os.path.join(root, folder)
            os.makedirs(target, exist_ok=True)
            with open(os.path.join(target, name + ".svg"), "w", encoding="utf-8") as f:
                f.write(svg)
            count += 1
    print(f"wrote {count} files")


if __name__ == "__main__":
    main()
