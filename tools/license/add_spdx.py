#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the project's licence identifier on the first comment line of every source file the
repository tracks (C++, QML, Python, shell, CMake and the like), before the file's own opening
paragraph: after a shebang, and after a header's `#pragma once`. Files that already carry one are
left alone, so it can be run again after merges.
  tools/license/add_spdx.py [--check] [--skip PREFIX]...
--check lists the files without the identifier and exits 1 when there are any.
"""
import subprocess
import sys

TAG = "SPDX-License-Identifier: GPL-3.0-or-later"
SLASHES = (".cpp", ".h", ".qml")
HASHES = (".py", ".sh", ".cmake", ".supp", ".bash-completion")
HASH_NAMES = ("CMakeLists.txt", "tessivo", "run", "npm", "pins")


def marker(path):
    name = path.rsplit("/", 1)[-1]
    if path.endswith(SLASHES):
        return "//"
    if path.endswith(HASHES) or name in HASH_NAMES:
        return "#"
    return None


def with_tag(path, text):
    mark = marker(path)
    lines = text.split("\n")
    at = 0
    if lines and lines[0].startswith("#!"):
        at = 1
    elif mark == "//" and lines and lines[0].strip() == "#pragma once":
        at = 1
    return "\n".join(lines[:at] + [f"{mark} {TAG}"] + lines[at:])


def main(argv):
    check = "--check" in argv
    skip = [argv[i + 1] for i, a in enumerate(argv) if a == "--skip" and i + 1 < len(argv)]
    files = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split()
    missing = []
    for path in files:
        if marker(path) is None or any(path.startswith(p) for p in skip):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if TAG in "\n".join(text.split("\n")[:4]):
            continue
        missing.append(path)
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(with_tag(path, text))
    if check:
        for path in missing:
            print(path)
        return 1 if missing else 0
    print(f"{len(missing)} files given the identifier")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
