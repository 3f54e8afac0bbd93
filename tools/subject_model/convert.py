#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the published salient-object network into a graph OpenCV's DNN module reads at any input size.

Steps, each on the ONNX graph (Debian's python3-onnx and python3-numpy only):
  assemble   concatenate chunks named by their sha256, in the order a resources.json lists them,
             refusing any chunk whose content does not hash to its name;
  fp32       half-precision initialisers and constants become single precision and the Cast nodes
             that then change nothing are removed;
  scales     every Resize whose target size was traced for one input size (Shape -> Slice -> Concat
             with constant heights and widths) gets the equivalent constant scale factors instead,
             so the graph works at any input side divisible by 64;
  prune      only the named output is kept, with the nodes it needs.

  convert.py assemble RESOURCES_JSON CHUNK_DIR MODEL_KEY OUT.onnx
  convert.py convert IN.onnx OUT.onnx [--output NAME]
"""
import hashlib
import json
import os
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper, TensorProto


class ConversionError(Exception):
    pass


def assemble(resources_json, chunk_dir, key, out_path):
    with open(resources_json, "r", encoding="utf-8") as f:
        resources = json.load(f)
    if key not in resources:
        raise ConversionError(f"{key} is not listed in {resources_json}")
    entry = resources[key]
    tmp = out_path + ".part"
    total = 0
    with open(tmp, "wb") as out:
        for chunk in entry["chunks"]:
            name = chunk["hash"]
            if not all(c in "0123456789abcdef" for c in name) or len(name) != 64:
                raise ConversionError(f"chunk name {name!r} is not a sha256")
            with open(os.path.join(chunk_dir, name), "rb") as f:
                data = f.read()
            digest = hashlib.sha256(data).hexdigest()
            if digest != name:
                out.close()
                os.unlink(tmp)
                raise ConversionError(f"chunk {name} does not match its hash (content hashes to {digest})")
            out.write(data)
            total += len(data)
    if "size" in entry and total != int(entry["size"]):
        os.unlink(tmp)
        raise ConversionError(f"assembled {total} bytes, resources.json says {entry['size']}")
    os.replace(tmp, out_path)


def _fp32_tensor(t):
    if t.data_type != TensorProto.FLOAT16:
        return t
    return numpy_helper.from_array(numpy_helper.to_array(t).astype(np.float32), t.name)


def _set_float(value_info):
    tt = value_info.type.tensor_type
    if tt.elem_type == TensorProto.FLOAT16:
        tt.elem_type = TensorProto.FLOAT


def to_fp32(model):
    g = model.graph
    for i, t in enumerate(g.initializer):
        if t.data_type == TensorProto.FLOAT16:
            g.initializer[i].CopyFrom(_fp32_tensor(t))
    for n in g.node:
        for a in n.attribute:
            if a.type == onnx.AttributeProto.TENSOR and a.t.data_type == TensorProto.FLOAT16:
                a.t.CopyFrom(_fp32_tensor(a.t))
    for vi in list(g.input) + list(g.output) + list(g.value_info):
        _set_float(vi)
    # Casts between the two float kinds are now identities: their readers read the Cast's input.
    graph_outputs = {o.name for o in g.output}
    rename = {}
    kept = []
    for n in g.node:
        to = next((a.i for a in n.attribute if a.name == "to"), None) if n.op_type == "Cast" else None
        if to in (TensorProto.FLOAT16, TensorProto.FLOAT):
            rename[n.output[0]] = n.input[0]
        else:
            kept.append(n)

    def resolve(name):
        while name in rename:
            name = rename[name]
        return name

    for n in kept:
        for i, name in enumerate(n.input):
            n.input[i] = resolve(name)
    # A removed Cast that produced a graph output: its source takes the output's name.
    for out_name in graph_outputs:
        if out_name in rename:
            source = resolve(out_name)
            for n in kept:
                for i, name in enumerate(n.output):
                    if name == source:
                        n.output[i] = out_name
                for i, name in enumerate(n.input):
                    if name == source:
                        n.input[i] = out_name
            for inp in g.input:
                if inp.name == source:
                    raise ConversionError(f"graph output {out_name} is a cast of the input")
    del g.node[:]
    g.node.extend(kept)
    del g.value_info[:]
    return model


def _constant_values(graph):
    values = {t.name: numpy_helper.to_array(t) for t in graph.initializer}
    for n in graph.node:
        if n.op_type == "Constant":
            for a in n.attribute:
                if a.name == "value":
                    values[n.output[0]] = numpy_helper.to_array(a.t)
    return values


def _static_shapes(graph):
    """Shapes of every tensor for the declared input size (Conv, MaxPool, Resize to constant sizes,
    elementwise and Concat on channels are all this network uses)."""
    shapes = {}
    for inp in graph.input:
        shapes[inp.name] = [d.dim_value for d in inp.type.tensor_type.shape.dim]
    consts = _constant_values(graph)
    for name, v in consts.items():
        shapes[name] = list(v.shape)
    attrs = lambda n: {a.name: helper.get_attribute_value(a) for a in n.attribute}
    for n in graph.node:
        a = attrs(n)
        x = shapes.get(n.input[0]) if n.input else None
        if n.op_type in ("Conv", "MaxPool"):
            k = a.get("kernel_shape") or list(shapes[n.input[1]][2:])
            s = a.get("strides", [1, 1]); p = a.get("pads", [0, 0, 0, 0]); d = a.get("dilations", [1, 1])
            ceil = a.get("ceil_mode", 0)
            out = []
            for i in range(2):
                span = x[2 + i] + p[i] + p[i + 2] - d[i] * (k[i] - 1) - 1
                out.append((-(-span // s[i]) if ceil else span // s[i]) + 1)
            c = shapes[n.input[1]][0] if n.op_type == "Conv" else x[1]
            shapes[n.output[0]] = [x[0], c] + out
        elif n.op_type == "Concat" and x is not None and len(x) == 4:
            shapes[n.output[0]] = [x[0], sum(shapes[i][1] for i in n.input), x[2], x[3]]
        elif n.op_type == "Resize":
            sizes = _resize_target(graph, n, consts)
            if sizes is not None:
                shapes[n.output[0]] = [x[0], x[1], int(sizes[0]), int(sizes[1])]
            elif len(n.input) > 2 and n.input[2] in consts and consts[n.input[2]].size == 4:
                sc = consts[n.input[2]]
                shapes[n.output[0]] = [x[0], x[1], int(x[2] * sc[2]), int(x[3] * sc[3])]
        elif x is not None and n.op_type in ("Relu", "Sigmoid", "Add", "Cast", "Mul", "Sub"):
            shapes[n.output[0]] = list(x)
    return shapes


def _resize_target(graph, node, consts):
    """Constant target height and width of a Resize whose sizes are Concat(Slice(Shape(..)), const)."""
    if len(node.input) < 4 or not node.input[3]:
        return None
    producers = {o: n for n in graph.node for o in n.output}
    sizes = node.input[3]
    if sizes in consts:
        v = consts[sizes]
        return v[2:4]
    concat = producers.get(sizes)
    if concat is None or concat.op_type != "Concat" or len(concat.input) != 2:
        return None
    tail = concat.input[1]
    if tail in consts and consts[tail].size == 2:
        return consts[tail]
    return None


def sizes_to_scales(model):
    g = model.graph
    consts = _constant_values(g)
    shapes = _static_shapes(g)
    count = 0
    for n in g.node:
        if n.op_type != "Resize":
            continue
        target = _resize_target(g, n, consts)
        if target is None:
            continue
        x = shapes.get(n.input[0])
        if x is None:
            raise ConversionError(f"no static shape for the input of {n.name}")
        scales = np.array([1.0, 1.0, float(target[0]) / x[2], float(target[1]) / x[3]], dtype=np.float32)
        name = (n.name or n.output[0]) + "_scales"
        g.initializer.append(numpy_helper.from_array(scales, name))
        while len(n.input) < 3:
            n.input.append("")
        n.input[2] = name
        del n.input[3:]
        count += 1
    return count


def prune(model, output_name):
    g = model.graph
    if output_name not in {o.name for o in g.output}:
        raise ConversionError(f"the graph has no output {output_name}")
    kept_outputs = [o for o in g.output if o.name == output_name]
    del g.output[:]
    g.output.extend(kept_outputs)
    producers = {o: n for n in g.node for o in n.output}
    needed, stack, live = set(), [output_name], set()
    while stack:
        name = stack.pop()
        if name in needed:
            continue
        needed.add(name)
        n = producers.get(name)
        if n is not None and id(n) not in live:
            live.add(id(n))
            stack.extend(i for i in n.input if i)
    nodes = [n for n in g.node if id(n) in live]
    del g.node[:]
    g.node.extend(nodes)
    inits = [t for t in g.initializer if t.name in needed]
    del g.initializer[:]
    g.initializer.extend(inits)


def free_input_size(model):
    for inp in model.graph.input:
        dims = inp.type.tensor_type.shape.dim
        if len(dims) == 4:
            dims[2].dim_param = "height"
            dims[3].dim_param = "width"


def convert(in_path, out_path, output_name=None):
    model = onnx.load(in_path)
    to_fp32(model)
    resized = sizes_to_scales(model)
    if output_name:
        prune(model, output_name)
    free_input_size(model)
    onnx.checker.check_model(model)
    tmp = out_path + ".part"
    onnx.save(model, tmp)
    os.replace(tmp, out_path)
    return resized


def main(argv):
    try:
        if len(argv) == 6 and argv[1] == "assemble":
            assemble(argv[2], argv[3], argv[4], argv[5])
        elif len(argv) in (4, 6) and argv[1] == "convert":
            output_name = argv[5] if len(argv) == 6 and argv[4] == "--output" else None
            if len(argv) == 6 and output_name is None:
                raise ConversionError("convert takes IN OUT [--output NAME]")
            convert(argv[2], argv[3], output_name)
        else:
            sys.stderr.write(__doc__)
            return 2
    except (ConversionError, OSError, onnx.checker.ValidationError, KeyError, ValueError) as e:
        sys.stderr.write(f"convert.py: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
