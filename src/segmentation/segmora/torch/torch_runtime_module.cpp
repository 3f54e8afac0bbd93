// SPDX-License-Identifier: GPL-3.0-or-later
// The model runtime module: runs TorchScript archives with libtorch. Built as its own shared
// module (libsegmora_torch.so) and loaded by model_runtime.cpp the first time a model is used, so
// that only programs that open a model pay for loading libtorch. This is the only Segmora file
// that includes libtorch (its headers are slow to compile). libtorch comes first: Qt's "slots"
// keyword macro would break its headers.
#undef slots
#include <ATen/Parallel.h>
#include <torch/cuda.h>
#include <torch/script.h>
#define slots Q_SLOTS

#include "segmentation/segmora/model_backend.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <mutex>

namespace segmora {

namespace {

constexpr const char* kMetadataFile = "config.txt";

void setUpThreadsOnce() {
    static std::once_flag once;
    std::call_once(once, [] { at::set_num_threads(std::max(1, QThread::idealThreadCount())); });
}

// Runs a libtorch call, turning its errors into ModelRuntimeError with the runtime's own message:
// no libtorch exception type leaves the module.
template <typename F>
auto runtimeCall(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ModelRuntimeError&) {
        throw;
    } catch (const c10::Error& e) {
        throw ModelRuntimeError(e.what_without_backtrace());
    } catch (const std::exception& e) {
        throw ModelRuntimeError(e.what());
    }
}

std::optional<c10::ScalarType> scalarType(ElementType type) {
    switch (type) {
    case ElementType::float16: return at::kHalf;
    case ElementType::float32: return at::kFloat;
    case ElementType::float64: return at::kDouble;
    case ElementType::uint8: return at::kByte;
    }
    return std::nullopt;
}

at::Tensor toTensor(const MultiArray& array) {
    // No copy: the tensor views the array's memory and keeps it alive, since a model may return an
    // input (or a view of it) as an output that outlives the call.
    return torch::from_blob(array.data(), array.shape(), array.strides(), [keep = array](void*) mutable { keep = {}; },
                            at::TensorOptions().dtype(*scalarType(array.elementType())));
}

MultiArray toMultiArray(at::Tensor tensor) {
    if (!tensor.device().is_cpu()) tensor = tensor.cpu();
    ElementType type;
    switch (tensor.scalar_type()) {
    case at::kHalf: type = ElementType::float16; break;
    case at::kFloat: type = ElementType::float32; break;
    case at::kDouble: type = ElementType::float64; break;
    case at::kByte: type = ElementType::uint8; break;
    default:
        tensor = tensor.to(at::kFloat);
        type = ElementType::float32;
        break;
    }
    auto owner = std::make_shared<at::Tensor>(tensor);
    return MultiArray::wrap(tensor.sizes().vec(), tensor.strides().vec(), type, owner->data_ptr(), owner);
}

void collectTensors(const c10::IValue& value, std::vector<at::Tensor>& out) {
    if (value.isTensor()) {
        out.push_back(value.toTensor());
    } else if (value.isTuple()) {
        for (const auto& v : value.toTupleRef().elements()) collectTensors(v, out);
    } else if (value.isList()) {
        for (const auto& v : value.toListRef()) collectTensors(v, out);
    } else if (value.isTensorList()) {
        for (const auto& t : value.toTensorVector()) out.push_back(t);
    }
}

BackendArgument::Kind argumentKind(const c10::Argument& arg) {
    switch (arg.type()->kind()) {
    case c10::TypeKind::FloatType: return BackendArgument::Kind::floatNumber;
    case c10::TypeKind::IntType: return BackendArgument::Kind::intNumber;
    case c10::TypeKind::BoolType: return BackendArgument::Kind::boolean;
    default: return BackendArgument::Kind::tensor;
    }
}

class TorchModel final : public ModelBackend {
public:
    TorchModel(const std::string& path, bool mayUseGpu) {
        torch::jit::ExtraFilesMap extra{{kMetadataFile, ""}};
        // Every choice but CPU-only may use a GPU when the runtime has one (the Debian build has
        // none, so models run on the CPU here).
        if (mayUseGpu && torch::cuda::is_available()) device_ = c10::Device(c10::kCUDA);
        module_ = torch::jit::load(path, device_, extra);
        module_.eval();
        const auto& args = module_.get_method("forward").function().getSchema().arguments();
        for (size_t i = args.empty() ? 0 : 1; i < args.size(); ++i) {
            schema_.push_back(args[i]);
            arguments_.push_back({args[i].name(), argumentKind(args[i]), args[i].default_value().has_value()});
        }
        metadata_ = extra[kMetadataFile];
    }

    const std::vector<BackendArgument>& arguments() const override { return arguments_; }
    const std::string& metadataJson() const override { return metadata_; }

    FeatureMap predict(const FeatureMap& inputs, const std::vector<std::string>& outputNames, Model::Timing& timing) const override {
        QElapsedTimer clock;
        clock.start();
        return runtimeCall([&] {
            std::vector<c10::IValue> stack;
            stack.reserve(schema_.size());
            for (const auto& arg : schema_) {
                const auto it = inputs.find(arg.name());
                if (it == inputs.end() || !it->second.isValid()) {
                    if (arg.default_value()) {
                        stack.push_back(*arg.default_value());
                        continue;
                    }
                    throw ModelRuntimeError("Missing input '" + arg.name() + "' for the model's forward method");
                }
                const MultiArray& array = it->second;
                const auto kind = argumentKind(arg);
                if (kind != BackendArgument::Kind::tensor) {
                    if (array.count() != 1) throw ModelRuntimeError("Input '" + arg.name() + "' must hold one value");
                    const float v = array.toFloatVector()[0];
                    if (kind == BackendArgument::Kind::floatNumber) stack.emplace_back(double(v));
                    else if (kind == BackendArgument::Kind::intNumber) stack.emplace_back(int64_t(v));
                    else stack.emplace_back(v != 0);
                } else if (device_.is_cpu()) {
                    stack.emplace_back(toTensor(array));
                } else {
                    stack.emplace_back(toTensor(array).to(device_));
                }
            }
            timing.packMicros = clock.nsecsElapsed() / 1000.0;
            c10::IValue result;
            {
                c10::InferenceMode guard;
                result = module_.forward(std::move(stack));
            }
            timing.forwardMicros = clock.nsecsElapsed() / 1000.0 - timing.packMicros;
            FeatureMap outputs;
            if (result.isGenericDict()) {
                for (const auto& entry : result.toGenericDict()) {
                    if (!entry.key().isString() || !entry.value().isTensor()) continue;
                    outputs.emplace(entry.key().toStringRef(), toMultiArray(entry.value().toTensor()));
                }
            } else {
                std::vector<at::Tensor> tensors;
                collectTensors(result, tensors);
                for (size_t i = 0; i < tensors.size(); ++i) {
                    const std::string name = i < outputNames.size() ? outputNames[i] : "output_" + std::to_string(i);
                    outputs.emplace(name, toMultiArray(tensors[i]));
                }
            }
            timing.unpackMicros = clock.nsecsElapsed() / 1000.0 - timing.packMicros - timing.forwardMicros;
            return outputs;
        });
    }

private:
    mutable torch::jit::Module module_;  // forward is not const in libtorch; running it changes nothing
    c10::Device device_{c10::kCPU};
    std::vector<c10::Argument> schema_;
    std::vector<BackendArgument> arguments_;
    std::string metadata_;
};

std::unique_ptr<ModelBackend> loadModel(const std::string& path, bool mayUseGpu) {
    setUpThreadsOnce();
    return runtimeCall([&]() -> std::unique_ptr<ModelBackend> { return std::make_unique<TorchModel>(path, mayUseGpu); });
}

int threadCount() {
    setUpThreadsOnce();
    return at::get_num_threads();
}

void writeScript(const std::string& path, const std::string& source, const std::string& metadataJson) {
    runtimeCall([&] {
        torch::jit::Module module("__torch__.SegmoraScriptModel");
        module.define(source);
        torch::jit::ExtraFilesMap extra;
        extra[kMetadataFile] = metadataJson;
        module.save(path, extra);
        return 0;
    });
}

}  // namespace

}  // namespace segmora

extern "C" Q_DECL_EXPORT const segmora::RuntimeModuleInterface* segmora_runtime_module() {
    static const segmora::RuntimeModuleInterface interface{segmora::RuntimeModuleInterface::kVersion, segmora::loadModel,
                                                           segmora::threadCount, segmora::writeScript};
    return &interface;
}
