#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object network written out with libtorch's operators: a nested U-structure of
// residual U-blocks, its weights taken from the ONNX file's convolutions in the graph's order.
// Include libtorch before this header (Qt's "slots" macro breaks libtorch's headers).
#include <ATen/ATen.h>

#include "segmentation/salient_model/onnx_graph_reader.h"

#include <memory>
#include <string>

namespace tessivo::isnet {

class Network;

struct NetworkDeleter {
    void operator()(Network* network) const;
};
using NetworkPtr = std::unique_ptr<Network, NetworkDeleter>;

// Builds the network over a graph read from the file. Throws onnx_graph::GraphError naming the
// first layer that is not what the network expects (operator, shape, stride, dilation, padding).
NetworkPtr build(const onnx_graph::Graph& graph);

// The foreground probability (1 × 1 × H × W, 0…1) of an image (1 × 3 × H × W: RGB in 0…1 less 0.5),
// H and W multiples of 64. Call under inference mode.
at::Tensor forward(const Network& network, const at::Tensor& image);

}  // namespace tessivo::isnet
