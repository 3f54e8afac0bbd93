#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes a small npm package shaped like the one the subject model comes in, for the set-up's tests:
the half-precision graph of tests/segmentation/make_half_graph.py cut into chunks named by their
sha256 under dist/ with a resources.json, LICENSE.md and ThirdPartyLicenses.json, packed as npm packs
(package/ inside a .tgz); and pins for it (the tarball's integrity, the converted model's sha256).
  make_fake_model_package.py OUTDIR [--tamper]
--tamper changes one weight of the graph, its chunks renamed by their new hashes (so every chunk
matches its name): only the pinned integrity and sha256 tell it apart. The pins are always the
untampered package's. Writes OUTDIR/package.tgz, OUTDIR/pins and OUTDIR/model.onnx (the converted
untampered model).
"""
import base64
import hashlib
import io
import json
import os
import subprocess
import sys
import tarfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(root, "tests", "segmentation"))
import make_half_graph  # noqa: E402
import onnx  # noqa: E402
from onnx import numpy_helper  # noqa: E402


def model_bytes(tamper):
    model = make_half_graph.graph(True)
    if tamper:
        w = model.graph.initializer[0]
        array = numpy_helper.to_array(w).copy()
        array[0, 0, 1, 1] = -array[0, 0, 1, 1]
        w.CopyFrom(numpy_helper.from_array(array, w.name))
    return model.SerializeToString()


def tarball(tamper):
    data = model_bytes(tamper)
    chunks = [data[i:i + 600] for i in range(0, len(data), 600)]
    files = {"package/package.json": json.dumps({"name": "@imgly/background-removal-data", "version": "1.4.5"}).encode(),
             "package/LICENSE.md": b"A licence text for the test package.\n",
             "package/ThirdPartyLicenses.json": b"{}\n"}
    listed = []
    for c in chunks:
        name = hashlib.sha256(c).hexdigest()
        files["package/dist/" + name] = c
        listed.append({"hash": name})
    files["package/dist/resources.json"] = json.dumps({"/models/medium": {"chunks": listed, "size": len(data)}}).encode()
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w:gz", format=tarfile.GNU_FORMAT) as tar:
        for name, content in sorted(files.items()):
            info = tarfile.TarInfo(name)
            info.size = len(content)
            info.mtime = 0
            tar.addfile(info, io.BytesIO(content))
    return out.getvalue()


def main(argv):
    out_dir = argv[1]
    tamper = "--tamper" in argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    good = tarball(False)
    with open(os.path.join(out_dir, "package.tgz"), "wb") as f:
        f.write(tarball(True) if tamper else good)
    # The untampered model, converted as the set-up converts it, gives the pinned sha256.
    half = os.path.join(out_dir, "half.onnx")
    with open(half, "wb") as f:
        f.write(model_bytes(False))
    converted = os.path.join(out_dir, "model.onnx")
    subprocess.run(["/usr/bin/python3", os.path.join(root, "tools", "subject_model", "convert.py"), "convert", half, converted,
                    "--output", "output"], check=True)
    os.unlink(half)
    with open(converted, "rb") as f:
        model = f.read()
    with open(os.path.join(out_dir, "pins"), "w") as f:
        f.write('package="@imgly/background-removal-data@1.4.5"\n')
        f.write('package_integrity="sha512-%s"\n' % base64.b64encode(hashlib.sha512(good).digest()).decode())
        f.write("package_size=%d\n" % len(good))
        f.write('model_key="/models/medium"\n')
        f.write('model_sha256="%s"\n' % hashlib.sha256(model).hexdigest())
        f.write("model_size=%d\n" % len(model))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
