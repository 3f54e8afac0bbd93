#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The on-device model runtime: TorchScript archives run by libtorch. libtorch is loaded only when
// a model is first loaded (or a script model written): it lives in a separate module, see
// model_backend.h. Everything else talks to models through this header.
//
// A model's inputs are the arguments of its `forward` method, addressed by name (inputs that are
// not arguments are ignored; an argument without a value and without a default is an error). Its
// outputs are the entries of the dictionary `forward` returns, or, for a tensor, tuple or list,
// the names in the archive metadata's "output_names" else "output_0", "output_1", … in order.
// The metadata is the JSON extra file "config.txt" stored in the archive: "input_size" (int),
// "input_kind" ("image" for a BGRA pixel buffer given as uint8 [1, S, S, 4], else "multiarray"),
// "input_shape" (list of ints), "output_names"; the "imgsz" key of YOLO/FastSAM exports is read
// as the input size of a [1, 3, h, w] multi-array.
#include "segmentation/segmora/multi_array.h"
#include "segmentation/segmora/sam_types.h"

#include <QJsonObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace segmora {

using FeatureMap = std::map<std::string, MultiArray>;

// Errors of the runtime itself (loading, input sets, prediction), passed to callers unchanged.
class ModelRuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static constexpr const char* domain = "org.pytorch.libtorch";
};

struct ModelConfiguration {
    enum class ComputeUnits { cpuOnly, cpuAndGPU, cpuAndNeuralEngine, all };
    ComputeUnits computeUnits = ComputeUnits::all;
    bool allowLowPrecisionAccumulationOnGPU = true;

    // The mapping of RuntimeConfig's compute units; low-precision accumulation is always allowed.
    static ModelConfiguration from(const RuntimeConfig& config);
};

struct InputDescription {
    enum class Kind { image, multiArray };
    Kind kind = Kind::multiArray;
    int pixelWidth = 0;   // image inputs
    int pixelHeight = 0;  // image inputs
    std::vector<int64_t> shape;  // multi-array inputs; empty when unknown
};

class Model {
public:
    // Loads a TorchScript archive. Throws ModelRuntimeError.
    static std::shared_ptr<Model> load(const QString& path, const ModelConfiguration& configuration);
    ~Model();

    std::vector<std::string> inputNames() const;
    std::optional<InputDescription> inputDescription(const std::string& name) const;
    const QJsonObject& metadata() const;

    // One synchronous prediction on the caller's thread. Throws ModelRuntimeError.
    FeatureMap predict(const FeatureMap& inputs) const;

    // Time spent in the last predict packing inputs, running forward and wrapping outputs (µs).
    struct Timing {
        double packMicros = 0, forwardMicros = 0, unpackMicros = 0;
    };
    Timing lastTiming() const;

private:
    Model();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether an exception is the runtime's own error (its domain is the runtime).
bool isModelRuntimeError(const std::exception& error);

// Number of threads the runtime computes with (set once to the machine's cores).
int runtimeThreadCount();

// Compiles TorchScript source (a `forward` method and helpers, attributes set with `self.x` are not
// supported) into an archive at `path` with "config.txt" holding `metadata`. Used to make small
// models for tests, benchmarks and tools. Throws ModelRuntimeError.
void writeScriptModel(const QString& path, const std::string& source, const QJsonObject& metadata = {});

}  // namespace segmora
