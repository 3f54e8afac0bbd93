// The only Segmora file that includes libtorch (its headers are slow to compile). libtorch comes
// first: Qt's "slots" keyword macro would break its headers.
#undef slots
#include <ATen/Parallel.h>
#include <torch/cuda.h>
#include <torch/script.h>
#define slots Q_SLOTS

#include "segmentation/segmora/model_runtime.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <mutex>

namespace segmora {

namespace {

constexpr const char* kMetadataFile = "config.txt";

void setUpThreadsOnce() {
    static std::once_flag once;
    std::call_once(once, [] { at::set_num_threads(std::max(1, QThread::idealThreadCount())); });
}

// Runs a libtorch call, turning its errors into ModelRuntimeError with the runtime's own message.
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

}  // namespace

ModelConfiguration ModelConfiguration::from(const RuntimeConfig& config) {
    ModelConfiguration c;
    switch (config.computeUnits) {
    case RuntimeConfig::ComputeUnits::cpuOnly: c.computeUnits = ComputeUnits::cpuOnly; break;
    case RuntimeConfig::ComputeUnits::gpuPreferred: c.computeUnits = ComputeUnits::cpuAndGPU; break;
    case RuntimeConfig::ComputeUnits::neuralEnginePreferred: c.computeUnits = ComputeUnits::cpuAndNeuralEngine; break;
    case RuntimeConfig::ComputeUnits::bestAvailable: c.computeUnits = ComputeUnits::all; break;
    }
    c.allowLowPrecisionAccumulationOnGPU = true;
    return c;
}

struct Model::Impl {
    torch::jit::Module module;
    std::vector<c10::Argument> arguments;  // forward's arguments without self
    std::vector<std::string> outputNames;  // from the metadata, for unnamed outputs
    QJsonObject metadata;
    ModelConfiguration configuration;
    c10::Device device{c10::kCPU};
    mutable Timing timing;
};

Model::Model() : d(std::make_unique<Impl>()) {}
Model::~Model() = default;

std::shared_ptr<Model> Model::load(const QString& path, const ModelConfiguration& configuration) {
    setUpThreadsOnce();
    std::shared_ptr<Model> model(new Model());
    Impl& d = *model->d;
    d.configuration = configuration;
    torch::jit::ExtraFilesMap extra{{kMetadataFile, ""}};
    runtimeCall([&] {
        // Every choice but CPU-only may use a GPU when the runtime has one (the Debian build has
        // none, so models run on the CPU here).
        if (configuration.computeUnits != ModelConfiguration::ComputeUnits::cpuOnly && torch::cuda::is_available())
            d.device = c10::Device(c10::kCUDA);
        d.module = torch::jit::load(path.toStdString(), d.device, extra);
        d.module.eval();
        const auto& schema = d.module.get_method("forward").function().getSchema();
        const auto& args = schema.arguments();
        d.arguments.assign(args.begin() + (args.empty() ? 0 : 1), args.end());
        return 0;
    });
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(extra[kMetadataFile]));
    if (doc.isObject()) d.metadata = doc.object();
    for (const auto& v : d.metadata.value("output_names").toArray()) d.outputNames.push_back(v.toString().toStdString());
    return model;
}

std::vector<std::string> Model::inputNames() const {
    std::vector<std::string> names;
    for (const auto& a : d->arguments) names.push_back(a.name());
    return names;
}

const QJsonObject& Model::metadata() const { return d->metadata; }

std::optional<InputDescription> Model::inputDescription(const std::string& name) const {
    const auto it = std::find_if(d->arguments.begin(), d->arguments.end(), [&](const auto& a) { return a.name() == name; });
    if (it == d->arguments.end()) return std::nullopt;
    InputDescription desc;
    const QJsonObject& meta = d->metadata;
    int size = meta.value("input_size").toInt(0);
    const QJsonArray imgsz = meta.value("imgsz").toArray();
    int height = size, width = size;
    if (imgsz.size() >= 2) {
        height = imgsz.at(0).toInt();
        width = imgsz.at(1).toInt();
    } else if (meta.value("imgsz").isDouble()) {
        height = width = meta.value("imgsz").toInt();
    }
    if (meta.value("input_kind").toString() == QLatin1String("image")) {
        desc.kind = InputDescription::Kind::image;
        desc.pixelWidth = width;
        desc.pixelHeight = height;
        return desc;
    }
    desc.kind = InputDescription::Kind::multiArray;
    const QJsonArray shape = meta.value("input_shape").toArray();
    if (!shape.isEmpty()) {
        for (const auto& v : shape) desc.shape.push_back(v.toInteger());
    } else if (width > 0 && height > 0) {
        desc.shape = {1, 3, height, width};
    }
    return desc;
}

FeatureMap Model::predict(const FeatureMap& inputs) const {
    QElapsedTimer clock;
    clock.start();
    return runtimeCall([&] {
        std::vector<c10::IValue> stack;
        stack.reserve(d->arguments.size());
        for (const auto& arg : d->arguments) {
            const auto it = inputs.find(arg.name());
            if (it == inputs.end() || !it->second.isValid()) {
                if (arg.default_value()) {
                    stack.push_back(*arg.default_value());
                    continue;
                }
                throw ModelRuntimeError("Missing input '" + arg.name() + "' for the model's forward method");
            }
            const MultiArray& array = it->second;
            const auto kind = arg.type()->kind();
            if (kind == c10::TypeKind::FloatType || kind == c10::TypeKind::IntType || kind == c10::TypeKind::BoolType) {
                if (array.count() != 1) throw ModelRuntimeError("Input '" + arg.name() + "' must hold one value");
                const float v = array.toFloatVector()[0];
                if (kind == c10::TypeKind::FloatType) stack.emplace_back(double(v));
                else if (kind == c10::TypeKind::IntType) stack.emplace_back(int64_t(v));
                else stack.emplace_back(v != 0);
            } else if (d->device.is_cpu()) {
                stack.emplace_back(toTensor(array));
            } else {
                stack.emplace_back(toTensor(array).to(d->device));
            }
        }
        d->timing.packMicros = clock.nsecsElapsed() / 1000.0;
        c10::IValue result;
        {
            c10::InferenceMode guard;
            result = d->module.forward(std::move(stack));
        }
        d->timing.forwardMicros = clock.nsecsElapsed() / 1000.0 - d->timing.packMicros;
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
                const std::string name = i < d->outputNames.size() ? d->outputNames[i] : "output_" + std::to_string(i);
                outputs.emplace(name, toMultiArray(tensors[i]));
            }
        }
        d->timing.unpackMicros = clock.nsecsElapsed() / 1000.0 - d->timing.packMicros - d->timing.forwardMicros;
        return outputs;
    });
}

Model::Timing Model::lastTiming() const { return d->timing; }

bool isModelRuntimeError(const std::exception& error) {
    return dynamic_cast<const ModelRuntimeError*>(&error) != nullptr || dynamic_cast<const c10::Error*>(&error) != nullptr;
}

int runtimeThreadCount() {
    setUpThreadsOnce();
    return at::get_num_threads();
}

void writeScriptModel(const QString& path, const std::string& source, const QJsonObject& metadata) {
    runtimeCall([&] {
        torch::jit::Module module("__torch__.SegmoraScriptModel");
        module.define(source);
        torch::jit::ExtraFilesMap extra;
        extra[kMetadataFile] = QJsonDocument(metadata).toJson(QJsonDocument::Compact).toStdString();
        module.save(path.toStdString(), extra);
        return 0;
    });
}

}  // namespace segmora
