#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an ONNX file's nodes and their constant inputs (the weights) with the ONNX project's own
// protobuf classes, for a network written out in libtorch that takes its weights from the file.
// Include libtorch before this header (Qt's "slots" macro breaks libtorch's headers).
#include <ATen/ATen.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessivo::onnx_graph {

// Why a file cannot be read as the expected network, in words for the user.
class GraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Node {
    std::string opType;
    std::string name;
    std::vector<std::string> inputs;
    // Inputs that are initialisers or Constant outputs, by input name (fp32 tensors in the file's shape).
    std::map<std::string, at::Tensor> constants;
    std::map<std::string, std::vector<int64_t>> ints;  // integer and integer-list attributes
    std::map<std::string, std::string> strings;        // string attributes
};

struct Graph {
    std::vector<Node> nodes;  // in the file's order, Constant nodes left out
    std::vector<std::string> inputs, outputs;
};

// Reads the graph of an ONNX file. Throws GraphError when the file cannot be opened, is not an ONNX
// model, keeps its weights in other files or holds a tensor whose data does not fill its shape.
Graph read(const std::string& path);

}  // namespace tessivo::onnx_graph
