#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes two small ONNX graphs that compute the same thing, for the conversion test:
  half.onnx  as the published model is built: fp16 initialisers and constants behind Cast nodes, and a
             Resize whose target size was traced for a 64 x 64 input (Shape -> Slice -> Concat with
             constant height and width), plus a second output;
  twin.onnx  the same network in fp32 with no casts and the Resize as scale factors.
The network marks red pixels: z = 12 (R - (G + B) / 2) - 6 on inputs normalised to x / 255 - 0.5,
through a strided 3 x 3 convolution, ReLU, ceil-mode pooling, the Resize back to full size, a 1 x 1
convolution and a sigmoid; output "output" (1 x 1 x H x W).
  make_half_graph.py OUTDIR
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def weights(dtype):
    w = np.zeros((2, 3, 3, 3), dtype=np.float32)
    w[0, :, 1, 1] = [12.0, -6.0, -6.0]
    w[1, :, 1, 1] = [-12.0, 6.0, 6.0]
    b = np.array([-6.0, 6.0], dtype=np.float32)
    w2 = np.array([1.0, -1.0], dtype=np.float32).reshape(1, 2, 1, 1)
    b2 = np.array([0.0], dtype=np.float32)
    return [numpy_helper.from_array(a.astype(dtype), n) for a, n in ((w, "w"), (b, "b"), (w2, "w2"), (b2, "b2"))]


def body(prefix_nodes, resize_inputs, half):
    f = TensorProto.FLOAT16 if half else TensorProto.FLOAT
    nodes = list(prefix_nodes)
    x = "input"
    if half:
        nodes.append(helper.make_node("Cast", [x], ["x_half"], to=TensorProto.FLOAT16))
        x = "x_half"
    nodes += [
        helper.make_node("Conv", [x, "w", "b"], ["c1"], kernel_shape=[3, 3], pads=[1, 1, 1, 1], strides=[2, 2]),
        helper.make_node("Relu", ["c1"], ["r1"]),
        helper.make_node("MaxPool", ["r1"], ["p1"], kernel_shape=[2, 2], strides=[2, 2], ceil_mode=1),
    ]
    p = "p1"
    if half:
        nodes.append(helper.make_node("Cast", [p], ["p1_float"], to=TensorProto.FLOAT))
        p = "p1_float"
    nodes.append(helper.make_node("Resize", [p] + resize_inputs, ["up"], mode="linear", coordinate_transformation_mode="half_pixel"))
    u = "up"
    if half:
        nodes.append(helper.make_node("Cast", [u], ["up_half"], to=TensorProto.FLOAT16))
        u = "up_half"
    nodes.append(helper.make_node("Conv", [u, "w2", "b2"], ["logit"], kernel_shape=[1, 1]))
    l = "logit"
    if half:
        nodes.append(helper.make_node("Cast", [l], ["logit_float"], to=TensorProto.FLOAT))
        l = "logit_float"
    nodes.append(helper.make_node("Sigmoid", [l], ["output"]))
    # A second output the conversion drops, with the nodes only it needs.
    nodes.append(helper.make_node("Sigmoid", ["p1" if not half else "p1_float"], ["side"]))
    return nodes


def graph(half):
    inp = helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 64, 64])
    outs = [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 1, 64, 64]),
            helper.make_tensor_value_info("side", TensorProto.FLOAT, [1, 2, 16, 16])]
    inits = weights(np.float16 if half else np.float32)
    if half:
        prefix = [
            helper.make_node("Shape", ["p1_float"], ["shape"]),
            helper.make_node("Constant", [], ["start"], value=numpy_helper.from_array(np.array([0], dtype=np.int64))),
            helper.make_node("Constant", [], ["end"], value=numpy_helper.from_array(np.array([2], dtype=np.int64))),
            helper.make_node("Slice", ["shape", "start", "end"], ["batch_channels"]),
            helper.make_node("Constant", [], ["traced"], value=numpy_helper.from_array(np.array([64, 64], dtype=np.int64))),
            helper.make_node("Concat", ["batch_channels", "traced"], ["sizes"], axis=0),
        ]
        nodes = body([], ["", "", "sizes"], half=True)
        # The size computation reads the pooled tensor, so it goes after the pooling.
        at = next(i for i, n in enumerate(nodes) if n.op_type == "Resize")
        nodes[at:at] = prefix
    else:
        inits.append(numpy_helper.from_array(np.array([1, 1, 4, 4], dtype=np.float32), "scales"))
        nodes = body([], ["", "scales"], half=False)
    g = helper.make_graph(nodes, "red", [inp], outs, inits)
    model = helper.make_model(g, opset_imports=[helper.make_opsetid("", 15)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    onnx.save(graph(True), os.path.join(out_dir, "half.onnx"))
    onnx.save(graph(False), os.path.join(out_dir, "twin.onnx"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
