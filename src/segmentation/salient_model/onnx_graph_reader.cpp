// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an ONNX file with the ONNX project's protobuf classes (libonnx_proto, which libtorch itself
// links). Each weight tensor takes over the bytes protobuf read, so the weights are held once.
#include <ATen/ATen.h>

#include "segmentation/salient_model/onnx_graph_reader.h"

#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <onnx/onnx_pb.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace tessivo::onnx_graph {

namespace {

// Takes the proto as mutable so that its raw bytes can be moved into the tensor rather than
// copied, which leaves the proto without its data afterwards.
at::Tensor tensorFrom(onnx::TensorProto& proto) {
    const std::string name = proto.name().empty() ? std::string("a constant") : "\"" + proto.name() + "\"";
    if (proto.data_location() == onnx::TensorProto::EXTERNAL)
        throw GraphError("the weights of " + name + " are kept in another file, which is not supported");
    if (proto.data_type() != onnx::TensorProto::FLOAT)
        throw GraphError("the weights of " + name + " are not 32-bit floats (type " + std::to_string(proto.data_type()) + ")");
    std::vector<int64_t> shape(proto.dims().begin(), proto.dims().end());
    int64_t count = 1;
    for (const int64_t d : shape) {
        // Divides before multiplying so the element count cannot overflow int64; shapes over 2^40
        // elements are refused. For example, dims 64, 64, 3, 3 give 36864. A zero dimension gives
        // 0 and skips the division, and no dims (a scalar) gives 1.
        if (d < 0 || (d > 0 && count > (int64_t(1) << 40) / d)) throw GraphError(name + " has an impossible shape");
        count *= d;
    }
    if (proto.has_raw_data()) {
        // Raw data must hold exactly four bytes per element, so 36864 floats need 147456 bytes.
        if (int64_t(proto.raw_data().size()) != count * int64_t(sizeof(float)))
            throw GraphError(name + " holds " + std::to_string(proto.raw_data().size()) + " bytes where its shape needs " +
                             std::to_string(count * sizeof(float)));
        // The file's bytes are little-endian floats, as this machine's.
        auto bytes = std::make_shared<std::string>(std::move(*proto.mutable_raw_data()));
        // The tensor can point straight into the moved string only when its buffer is
        // float-aligned. The deleter owns the shared string, so the bytes live exactly as long as
        // the tensor. Otherwise they are copied into a fresh tensor.
        if (reinterpret_cast<std::uintptr_t>(bytes->data()) % alignof(float) == 0) {
            void* data = bytes->data();
            return at::from_blob(data, shape, [bytes](void*) mutable { bytes.reset(); }, at::TensorOptions().dtype(at::kFloat));
        }
        at::Tensor tensor = at::empty(shape, at::kFloat);
        std::memcpy(tensor.data_ptr<float>(), bytes->data(), bytes->size());
        return tensor;
    }
    // The float_data form must match the shape's count as well. Its values are copied out, then
    // cleared from the proto.
    if (proto.float_data_size() != count)
        throw GraphError(name + " holds " + std::to_string(proto.float_data_size()) + " values where its shape needs " +
                         std::to_string(count));
    at::Tensor tensor = at::empty(shape, at::kFloat);
    std::copy(proto.float_data().begin(), proto.float_data().end(), tensor.data_ptr<float>());
    proto.clear_float_data();
    return tensor;
}

}  // namespace

Graph read(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from passing to programs this process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw GraphError("the file cannot be opened");
    onnx::ModelProto model;
    bool parsed = false;
    {
        // The stream lives in its own block, so it is gone before the descriptor is closed. It
        // reads the file in 1 MiB chunks.
        google::protobuf::io::FileInputStream in(fd, 1 << 20);
        parsed = model.ParseFromZeroCopyStream(&in);
    }
    ::close(fd);
    if (!parsed) throw GraphError("the file is not an ONNX model (it is damaged or cut short)");
    if (!model.has_graph() || model.graph().node_size() == 0) throw GraphError("the file holds no network");
    onnx::GraphProto& graph = *model.mutable_graph();

    // These pointers point into `model`, which outlives every use of them in this function.
    std::map<std::string, onnx::TensorProto*> initialisers;
    for (onnx::TensorProto& t : *graph.mutable_initializer()) initialisers[t.name()] = &t;
    std::map<std::string, at::Tensor> constants;

    Graph out;
    // Graph inputs that name an initialiser are weights, not inputs the caller feeds, so they are
    // left out.
    for (const auto& input : graph.input())
        if (!initialisers.count(input.name())) out.inputs.push_back(input.name());
    for (const auto& output : graph.output()) out.outputs.push_back(output.name());
    for (onnx::NodeProto& proto : *graph.mutable_node()) {
        // A Constant's tensor is stored under its output name and no node is made for it. Later
        // nodes then find it as a constant input, provided the Constant comes before them in the
        // file.
        if (proto.op_type() == "Constant") {
            for (onnx::AttributeProto& a : *proto.mutable_attribute())
                if (a.name() == "value" && a.has_t() && proto.output_size() == 1) constants[proto.output(0)] = tensorFrom(*a.mutable_t());
            continue;
        }
        Node node;
        node.opType = proto.op_type();
        node.name = proto.name();
        for (const std::string& input : proto.input()) {
            node.inputs.push_back(input);
            // An empty name is an omitted optional input. A name the node already lists is
            // converted only once.
            if (input.empty() || node.constants.count(input)) continue;
            if (const auto c = constants.find(input); c != constants.end()) {
                node.constants[input] = c->second;
            } else if (const auto i = initialisers.find(input); i != initialisers.end()) {
                // Each initialiser is converted on first use and cached in `constants`, because
                // tensorFrom moves its bytes out of the proto and a second conversion would find
                // them gone.
                at::Tensor tensor = tensorFrom(*i->second);
                constants[input] = tensor;
                node.constants[input] = tensor;
            }
        }
        for (const onnx::AttributeProto& a : proto.attribute()) {
            // A single INT is stored as a one-element list, so callers compare every integer
            // attribute as a list. Attributes of other types are dropped.
            if (a.type() == onnx::AttributeProto::INT) node.ints[a.name()] = {a.i()};
            else if (a.type() == onnx::AttributeProto::INTS) node.ints[a.name()] = std::vector<int64_t>(a.ints().begin(), a.ints().end());
            else if (a.type() == onnx::AttributeProto::STRING) node.strings[a.name()] = a.s();
        }
        out.nodes.push_back(std::move(node));
    }
    return out;
}

}  // namespace tessivo::onnx_graph
