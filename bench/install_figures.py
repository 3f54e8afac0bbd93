#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures of the installed app and of the CLI over a folder: start to the first frame of the app
installed into a temporary prefix beside the build tree's own, and tessivo-cli rendering a folder of
12 MP photos in one process (all cores) against one process per photo run one after another. Writes
a figure file for bench/run.

usage: install_figures.py BUILD_DIR PHOTO_JPEG OUT_JSON [RUNS]
    TESSIVO_BENCH_FOLDER_PHOTOS: photos in the folder (default 100)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_figures import Figures, environment, median, script_arguments, start_to_first_frame  # noqa: E402


def timed(command, env, work):
    start = time.perf_counter()
    result = subprocess.run(command, env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        print(f"{' '.join(command[:3])} ... failed: {result.stderr.strip()[-400:]}", file=sys.stderr)
        return None
    return (time.perf_counter() - start) * 1e3


def main():
    build, photo, out_path, runs = script_arguments()
    count = int(os.environ.get("TESSIVO_BENCH_FOLDER_PHOTOS", "100"))
    home = tempfile.mkdtemp(prefix="tessivo-bench-install-")
    figures = Figures()
    add = figures.add

    try:
        env = environment(home)
        work = os.path.join(home, "work")
        os.makedirs(work)
        prefix = os.path.join(home, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        built_app = os.path.join(build, "src", "tessivo")
        installed_app = os.path.join(prefix, "bin", "tessivo")
        # Warm-up runs of both, then the two alternate so that a change of load hits both alike.
        start_to_first_frame(built_app, env, work, "warm-build")
        start_to_first_frame(installed_app, env, work, "warm-installed")
        built, installed = [], []
        for i in range(runs):
            built.append(start_to_first_frame(built_app, env, work, f"b{i}"))
            installed.append(start_to_first_frame(installed_app, env, work, f"i{i}"))
        add("build_start_to_first_frame", median("build tree: start to first frame", built, "ms"))
        add("installed_start_to_first_frame", median("installed: start to first frame", installed, "ms"))

        cli = os.path.join(prefix, "bin", "tessivo-cli")
        folder = os.path.join(work, "photos")
        os.makedirs(folder)
        for i in range(count):
            shutil.copyfile(photo, os.path.join(folder, f"photo{i:03d}.jpg"))
        serial_out = os.path.join(work, "serial")
        os.makedirs(serial_out)
        start = time.perf_counter()
        failed = 0
        for i in range(count):
            failed += timed([cli, "render", os.path.join(folder, f"photo{i:03d}.jpg"), "-o",
                             os.path.join(serial_out, f"photo{i:03d}.jpg"), "--filter", "polaroid"], env, work) is None
        serial_ms = (time.perf_counter() - start) * 1e3
        print(f"{count} photos, one process each, one after another: {serial_ms:.0f} ms ({failed} failed)", file=sys.stderr)
        folder_ms = timed([cli, "render", folder, "-o", os.path.join(work, "folder"), "--format", "jpg", "--filter", "polaroid"],
                          env, work)
        if folder_ms is not None:
            print(f"{count} photos, one tessivo-cli over the folder: {folder_ms:.0f} ms", file=sys.stderr)
        if not failed:
            add("cli_serial_ms", serial_ms, f"{count} photos")
        add("cli_folder_ms", folder_ms, f"{count} photos")
    finally:
        shutil.rmtree(home, ignore_errors=True)

    figures.write(out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
