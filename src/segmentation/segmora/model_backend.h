#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The boundary between Segmora and its model runtime module. libtorch is large and slow to load,
// so it lives in a separately built module (libsegmora_torch.so) that model_runtime.cpp loads the
// first time a model file is about to be used; programs that never open a model never load it.
// Both sides are built from this tree with the same compiler, so C++ types cross the boundary;
// the module reports every failure as ModelRuntimeError.
#include "segmentation/segmora/model_runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace segmora {

// One argument of a model's `forward` method (without self).
struct BackendArgument {
    enum class Kind { tensor, floatNumber, intNumber, boolean };
    std::string name;
    Kind kind = Kind::tensor;
    bool hasDefault = false;
};

// A loaded model inside the module.
class ModelBackend {
public:
    virtual ~ModelBackend() = default;
    virtual const std::vector<BackendArgument>& arguments() const = 0;
    // The archive's "config.txt" (JSON text; empty when the archive has none).
    virtual const std::string& metadataJson() const = 0;
    // One prediction; `outputNames` names unnamed (tensor, tuple, list) outputs in order.
    virtual FeatureMap predict(const FeatureMap& inputs, const std::vector<std::string>& outputNames,
                               Model::Timing& timing) const = 0;
};

// The module's entry points, returned by its one exported function.
struct RuntimeModuleInterface {
    // Changes whenever this interface changes; a module of another version is not used.
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::unique_ptr<ModelBackend> (*load)(const std::string& path, bool mayUseGpu) = nullptr;
    int (*threadCount)() = nullptr;
    void (*writeScriptModel)(const std::string& path, const std::string& source, const std::string& metadataJson) = nullptr;
};

// Name of the exported function: `const RuntimeModuleInterface* segmora_runtime_module()`.
inline constexpr const char* kRuntimeModuleEntry = "segmora_runtime_module";

}  // namespace segmora
