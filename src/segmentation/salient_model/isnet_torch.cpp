// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object network in libtorch. Every convolution is 3 × 3 with padding equal to its
// dilation; all but the input convolution and the side output are followed by a ReLU. A residual
// U-block of height L encodes with L convolutions (pooling between the first L − 1, the last one
// dilated by 2), decodes back up through its skips (upsampled to each skip's size, so any input
// that halves cleanly works) and adds its input convolution's result; the "F" form keeps the size
// and dilates 1, 2, 4, 8 instead of pooling. The network chains six such blocks down and five up
// and reads its answer from the finest one.
#include <ATen/ATen.h>

#include "segmentation/salient_model/isnet_torch.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace tessivo::isnet {

namespace {

using onnx_graph::GraphError;

struct Conv {
    at::Tensor weight, bias;
    int64_t stride = 1, dilation = 1;
    bool relu = true;

    at::Tensor operator()(const at::Tensor& x) const {
        at::Tensor y = at::conv2d(x, weight, bias, {stride, stride}, {dilation, dilation}, {dilation, dilation});
        return relu ? y.relu_() : y;
    }
};

// Hands out the graph's convolutions in order, each checked against the layer that takes it.
class ConvSource {
public:
    explicit ConvSource(const onnx_graph::Graph& graph) {
        const std::set<std::string> known = {"Conv", "Relu", "MaxPool", "Resize", "Concat", "Add", "Sigmoid"};
        for (const onnx_graph::Node& node : graph.nodes) {
            if (!known.count(node.opType))
                throw GraphError("the network has a layer this runtime does not know: " + node.opType + " " + node.name);
            ++counts_[node.opType];
            if (node.opType == "Conv") convs_.push_back(&node);
            if (node.opType == "Resize") {
                const auto mode = node.strings.find("mode");
                const auto transform = node.strings.find("coordinate_transformation_mode");
                if (mode == node.strings.end() || mode->second != "linear" || transform == node.strings.end() ||
                    transform->second != "half_pixel")
                    throw GraphError("the network resizes otherwise than bilinearly with half-pixel centres at " + node.name);
            }
            if (node.opType == "MaxPool") {
                const auto kernel = node.ints.find("kernel_shape");
                const auto ceil = node.ints.find("ceil_mode");
                if (kernel == node.ints.end() || kernel->second != std::vector<int64_t>{2, 2} || ceil == node.ints.end() ||
                    ceil->second != std::vector<int64_t>{1})
                    throw GraphError("the network pools otherwise than 2 × 2 rounding up at " + node.name);
            }
        }
        if (std::find(graph.outputs.begin(), graph.outputs.end(), "output") == graph.outputs.end())
            throw GraphError("the network has no output named \"output\"");
    }

    Conv take(int64_t in, int64_t out, int64_t dilation, int64_t stride = 1, bool relu = true) {
        const std::string expected = std::to_string(out) + "×" + std::to_string(in) + "×3×3 (dilation " + std::to_string(dilation) +
                                     ", stride " + std::to_string(stride) + ")";
        if (next_ >= convs_.size())
            throw GraphError("the network has " + std::to_string(convs_.size()) + " convolutions where " + expected + " should follow");
        const onnx_graph::Node& node = *convs_[next_++];
        const auto fail = [&](const std::string& what) {
            throw GraphError("convolution " + std::to_string(next_) + (node.name.empty() ? "" : " (" + node.name + ")") + " " + what +
                             ", expected " + expected);
        };
        if (node.inputs.size() != 3 || !node.constants.count(node.inputs[1]) || !node.constants.count(node.inputs[2]))
            fail("has no constant weights and bias");
        const at::Tensor& weight = node.constants.at(node.inputs[1]);
        const at::Tensor& bias = node.constants.at(node.inputs[2]);
        if (weight.sizes() != at::IntArrayRef{out, in, 3, 3} || bias.sizes() != at::IntArrayRef{out})
            fail("has weights of shape " + shapeText(weight) + " and bias " + shapeText(bias));
        const auto attribute = [&](const char* name, std::vector<int64_t> otherwise) {
            const auto a = node.ints.find(name);
            return a == node.ints.end() ? otherwise : a->second;
        };
        if (attribute("dilations", {1, 1}) != std::vector<int64_t>{dilation, dilation} ||
            attribute("strides", {1, 1}) != std::vector<int64_t>{stride, stride} ||
            attribute("pads", {0, 0, 0, 0}) != std::vector<int64_t>{dilation, dilation, dilation, dilation} ||
            attribute("group", {1}) != std::vector<int64_t>{1})
            fail("has other dilation, stride, padding or groups");
        // Contiguous, as the convolution wants them (the file's tensors already are: no copy).
        return Conv{weight.contiguous(), bias.contiguous(), stride, dilation, relu};
    }

    // After the last convolution is taken: the graph has no more of them, and as many of the other
    // layers as the network written out here runs.
    void finish() const {
        if (next_ != convs_.size())
            throw GraphError("the network has " + std::to_string(convs_.size()) + " convolutions where " + std::to_string(next_) +
                             " were expected");
        const std::pair<const char*, int> expected[] = {{"Relu", 112},  {"MaxPool", 33}, {"Resize", 34},
                                                        {"Concat", 50}, {"Add", 11},     {"Sigmoid", 1}};
        for (const auto& [op, count] : expected) {
            const auto found = counts_.find(op);
            const int has = found == counts_.end() ? 0 : found->second;
            if (has != count)
                throw GraphError("the network has " + std::to_string(has) + " " + op + " layers where " + std::to_string(count) + " were expected");
        }
    }

private:
    static std::string shapeText(const at::Tensor& t) {
        std::string s;
        for (const int64_t d : t.sizes()) s += (s.empty() ? "" : "×") + std::to_string(d);
        return s.empty() ? "(scalar)" : s;
    }
    std::vector<const onnx_graph::Node*> convs_;
    std::map<std::string, int> counts_;
    size_t next_ = 0;
};

at::Tensor upsampledLike(const at::Tensor& x, const at::Tensor& like) {
    if (x.sizes().slice(2) == like.sizes().slice(2)) return x;
    return at::upsample_bilinear2d(x, {like.size(2), like.size(3)}, false);
}

at::Tensor pooled(const at::Tensor& x) { return at::max_pool2d(x, {2, 2}, {2, 2}, {0, 0}, {1, 1}, true); }

// A residual U-block of the given height; `flat` is the form that dilates instead of pooling.
class Block {
public:
    Block(ConvSource& source, int height, int64_t in, int64_t mid, int64_t out, bool flat) : flat_(flat) {
        input_ = source.take(in, out, 1);
        for (int k = 1; k <= height; ++k) {
            const int64_t dilation = flat ? (int64_t(1) << (k - 1)) : (k == height ? 2 : 1);
            encoder_.push_back(source.take(k == 1 ? out : mid, mid, dilation));
        }
        for (int k = height - 1; k >= 1; --k) decoder_.push_back(source.take(2 * mid, k == 1 ? out : mid, flat ? (int64_t(1) << (k - 1)) : 1));
    }

    // Takes its input by value and lets go of every tensor as soon as it is used, so that the
    // largest stages do not hold their inputs and skips to the end.
    at::Tensor operator()(at::Tensor x) const {
        at::Tensor in = input_(x);
        x.reset();
        std::vector<at::Tensor> skips;
        at::Tensor h = in;
        const size_t height = encoder_.size();
        for (size_t k = 0; k < height; ++k) {
            // Pool between the first height − 1 levels (never before the first nor the last).
            if (!flat_ && k > 0 && k + 1 < height) h = pooled(h);
            h = encoder_[k](h);
            skips.push_back(h);
        }
        h.reset();
        at::Tensor d = std::move(skips.back());
        for (size_t j = 0; j < decoder_.size(); ++j) {
            at::Tensor& skip = skips[height - 2 - j];
            at::Tensor joined = at::cat({flat_ ? d : upsampledLike(d, skip), skip}, 1);
            d.reset();
            skip.reset();
            d = decoder_[j](joined);
        }
        return d.add_(in);
    }

private:
    bool flat_;
    Conv input_;
    std::vector<Conv> encoder_, decoder_;
};

}  // namespace

class Network {
public:
    explicit Network(ConvSource& source)
        : input_(source.take(3, 64, 1, 2, false)),
          down_{Block(source, 7, 64, 32, 64, false),   Block(source, 6, 64, 32, 128, false), Block(source, 5, 128, 64, 256, false),
                Block(source, 4, 256, 128, 512, false), Block(source, 4, 512, 256, 512, true), Block(source, 4, 512, 256, 512, true)},
          up_{Block(source, 4, 1024, 256, 512, true), Block(source, 4, 1024, 128, 256, false), Block(source, 5, 512, 64, 128, false),
              Block(source, 6, 256, 32, 64, false),   Block(source, 7, 128, 16, 64, false)},
          side_(source.take(64, 1, 1, 1, false)) {
        source.finish();
    }

    at::Tensor operator()(const at::Tensor& image) const {
        std::vector<at::Tensor> stages;
        at::Tensor h = input_(image);
        for (size_t k = 0; k < std::size(down_); ++k) {
            if (k > 0) h = pooled(h);
            h = down_[k](std::move(h));
            stages.push_back(h);
        }
        h.reset();
        // Up from the coarsest stage, each block taking the one above (upsampled) beside its skip.
        at::Tensor d = std::move(stages.back());
        for (size_t j = 0; j < std::size(up_); ++j) {
            at::Tensor& skip = stages[stages.size() - 2 - j];
            at::Tensor joined = at::cat({upsampledLike(d, skip), skip}, 1);
            d.reset();
            skip.reset();
            d = up_[j](std::move(joined));
        }
        return upsampledLike(side_(d), image).sigmoid_();
    }

private:
    Conv input_;
    Block down_[6];
    Block up_[5];
    Conv side_;
};

void NetworkDeleter::operator()(Network* network) const { delete network; }

NetworkPtr build(const onnx_graph::Graph& graph) {
    ConvSource source(graph);
    return NetworkPtr(new Network(source));
}

at::Tensor forward(const Network& network, const at::Tensor& image) { return network(image); }

}  // namespace tessivo::isnet
