#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Export FastSAM with the standard Ultralytics TorchScript export, as Tessivo's segmentation library reads it.

Needs the Ultralytics package (pip install ultralytics) and a published checkpoint ("FastSAM-s.pt"
or "FastSAM-x.pt"). The export writes "<name>.torchscript": one input [1,3,640,640] (RGB, 0…1),
outputs (predictions [1, 4+1+32, N], prototypes [1, 32, 160, 160]) and the input size in the
archive's "config.txt". The library splits boxes, scores and mask coefficients itself, so the file is
used as it comes; this script only runs the export and copies the result into OUT.

Usage: python3 tools/export_fastsam.py --checkpoint FastSAM-s.pt [--imgsz 640] [--out DIR]
"""
import argparse
import os
import shutil

from ultralytics import FastSAM


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--checkpoint", required=True)
    parser.add_argument("--imgsz", type=int, default=640)
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    exported = FastSAM(args.checkpoint).export(format="torchscript", imgsz=args.imgsz)
    target = os.path.join(args.out, os.path.basename(exported))
    if os.path.abspath(exported) != os.path.abspath(target):
        shutil.copyfile(exported, target)
    print("wrote", os.path.abspath(target))


if __name__ == "__main__":
    main()
