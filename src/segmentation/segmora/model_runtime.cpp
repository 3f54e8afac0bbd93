// SPDX-License-Identifier: GPL-3.0-or-later
// Segmora's side of the model runtime: finds and loads the runtime module (libtorch lives there,
// see model_backend.h) the first time a model is used, and reads the archive metadata.
#include "segmentation/segmora/model_runtime.h"

#include "segmentation/segmora/model_backend.h"
#include "segmentation/segmora/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace segmora {

namespace {

constexpr const char* kModuleFileName = "libsegmora_torch.so";

#ifdef SEGMORA_RUNTIME_MODULE_PATH
const QString kBuiltModulePath = QStringLiteral(SEGMORA_RUNTIME_MODULE_PATH);
#else
const QString kBuiltModulePath;
#endif

struct LoadedModule {
    const RuntimeModuleInterface* interface = nullptr;
    std::string error;
};

LoadedModule loadModule() {
    LoadedModule result;
    using Entry = const RuntimeModuleInterface* (*)();
    // The callback accepts the module only when its entry function returns an interface whose
    // version equals this build's kVersion; a null or mismatched interface is rejected and leaves
    // result.interface null.
    const LoadedModuleEntry loaded = loadModuleEntry(QLatin1String(kModuleFileName), kRuntimeModuleEntry, kBuiltModulePath,
                                                     [&result](QFunctionPointer entry) {
                                                         const RuntimeModuleInterface* interface = reinterpret_cast<Entry>(entry)();
                                                         if (!interface || interface->version != RuntimeModuleInterface::kVersion) return false;
                                                         result.interface = interface;
                                                         return true;
                                                     });
    // The loader's own message is kept so that every later model load can report why the module is
    // missing.
    if (!loaded.entry) result.error = "The model runtime could not be loaded: " + loaded.error.toStdString();
    return result;
}

// The module, loaded once per process on first use. Throws ModelRuntimeError when it is missing.
const RuntimeModuleInterface& runtimeModule() {
    static std::once_flag once;
    static LoadedModule module;
    // The load runs once per process, even when several threads ask at the same time; a load that
    // found no module is not tried again, and each later call throws the same stored message.
    std::call_once(once, [] { module = loadModule(); });
    if (!module.interface) throw ModelRuntimeError(module.error);
    return *module.interface;
}

}  // namespace

// Each runtime preference maps to the matching set of compute units.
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
    std::unique_ptr<ModelBackend> backend;
    std::vector<std::string> outputNames;  // from the metadata, for unnamed outputs
    QJsonObject metadata;
    ModelConfiguration configuration;
    mutable Timing timing;
};

Model::Model() : d(std::make_unique<Impl>()) {}
Model::~Model() = default;

std::shared_ptr<Model> Model::load(const QString& path, const ModelConfiguration& configuration) {
    const RuntimeModuleInterface& runtime = runtimeModule();
    std::shared_ptr<Model> model(new Model());
    Impl& d = *model->d;
    d.configuration = configuration;
    // The backend may use the GPU for every setting except cpuOnly, so a preference for the neural
    // engine also allows the GPU.
    d.backend = runtime.load(path.toStdString(), configuration.computeUnits != ModelConfiguration::ComputeUnits::cpuOnly);
    // Metadata that is missing, not valid JSON, or not a JSON object leaves the metadata empty and
    // raises no error, so the model then has no output names.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(d.backend->metadataJson()));
    if (doc.isObject()) d.metadata = doc.object();
    // Entries that are not strings become empty names.
    for (const auto& v : d.metadata.value("output_names").toArray()) d.outputNames.push_back(v.toString().toStdString());
    return model;
}

std::vector<std::string> Model::inputNames() const {
    std::vector<std::string> names;
    for (const auto& a : d->backend->arguments()) names.push_back(a.name);
    return names;
}

const QJsonObject& Model::metadata() const { return d->metadata; }

// Returns nothing for a name that is not an argument of forward. The size comes from "input_size"
// unless "imgsz" overrides it: "imgsz" [480, 640] gives height 480 and width 640, and "imgsz" 640
// gives 640 by 640.
std::optional<InputDescription> Model::inputDescription(const std::string& name) const {
    const auto& args = d->backend->arguments();
    if (std::none_of(args.begin(), args.end(), [&](const BackendArgument& a) { return a.name == name; })) return std::nullopt;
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
    // A multi-array takes an explicit "input_shape" first; otherwise a known size gives {1, 3,
    // height, width}, for example {1, 3, 480, 640}. With neither, the shape stays empty, meaning
    // unknown.
    desc.kind = InputDescription::Kind::multiArray;
    const QJsonArray shape = meta.value("input_shape").toArray();
    if (!shape.isEmpty()) {
        for (const auto& v : shape) desc.shape.push_back(v.toInteger());
    } else if (width > 0 && height > 0) {
        desc.shape = {1, 3, height, width};
    }
    return desc;
}

// The backend writes the timing into the mutable Impl field, so lastTiming reports the most recent
// call on this model.
FeatureMap Model::predict(const FeatureMap& inputs) const { return d->backend->predict(inputs, d->outputNames, d->timing); }

Model::Timing Model::lastTiming() const { return d->timing; }

// The check matches ModelRuntimeError and any class derived from it.
bool isModelRuntimeError(const std::exception& error) { return dynamic_cast<const ModelRuntimeError*>(&error) != nullptr; }

int runtimeThreadCount() { return runtimeModule().threadCount(); }

void writeScriptModel(const QString& path, const std::string& source, const QJsonObject& metadata) {
    runtimeModule().writeScriptModel(path.toStdString(), source, QJsonDocument(metadata).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace segmora
