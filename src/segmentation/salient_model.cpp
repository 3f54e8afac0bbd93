// Finds the installed salient-object model, loads the DNN module on first use and runs the network.
#include "salient_model.h"

#include "segmentation/segmora/module_loader.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

const SalientModelInterface& salientModelModule() {
    static std::once_flag once;
    static const SalientModelInterface* module = nullptr;
    static std::string error;
    std::call_once(once, [] {
#ifdef TESSIVO_SALIENT_MODEL_MODULE_PATH
        const QString builtPath = QStringLiteral(TESSIVO_SALIENT_MODEL_MODULE_PATH);
#else
        const QString builtPath;
#endif
        using Entry = const SalientModelInterface* (*)();
        const auto loaded = segmora::loadModuleEntry(QStringLiteral("libtessivo_salient_model.so"), kSalientModelEntry, builtPath,
                                                     [](QFunctionPointer entry) {
                                                         const SalientModelInterface* interface = reinterpret_cast<Entry>(entry)();
                                                         if (!interface || interface->version != SalientModelInterface::kVersion) return false;
                                                         module = interface;
                                                         return true;
                                                     });
        if (!loaded.entry) error = "OpenCV's DNN module could not be loaded: " + loaded.error.toStdString();
    });
    if (!module) throw SalientModelError(error);
    return *module;
}

}  // namespace

QString defaultSalientModelPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tessivo/models/salient_isnet_fp32.onnx");
}

std::optional<QString> installedSalientModelPath() {
    if (qEnvironmentVariable("TESSIVO_NO_MODELS") == QLatin1String("1")) return std::nullopt;
    const QString overridden = qEnvironmentVariable("TESSIVO_SUBJECT_MODEL");
    const QString path = overridden.isEmpty() ? defaultSalientModelPath() : overridden;
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

cv::Size SalientObjectModel::inputSize(cv::Size photo) {
    if (photo.width <= 0 || photo.height <= 0) return {kInputSide, kInputSide};
    const double shortSide = double(kInputSide) * std::min(photo.width, photo.height) / std::max(photo.width, photo.height);
    const int rounded = std::clamp(int(std::lround(shortSide / 64)) * 64, 64, kInputSide);
    return photo.width >= photo.height ? cv::Size(kInputSide, rounded) : cv::Size(rounded, kInputSide);
}

SalientObjectModel::SalientObjectModel(QString path) : path_(std::move(path)) {}

SalientObjectModel::~SalientObjectModel() {
    if (network_) salientModelModule().release(network_);
}

void SalientObjectModel::load() {
    std::lock_guard lock(mutex_);
    if (network_) return;
    if (loadError_) throw SalientModelError(*loadError_);
    std::string error;
    try {
        const SalientModelInterface& module = salientModelModule();
        network_ = module.load(path_.toStdString(), error);
    } catch (const SalientModelError& e) {
        error = e.what();
    }
    if (!network_) {
        loadError_ = "the subject model " + path_.toStdString() + " cannot be used: " + error;
        throw SalientModelError(*loadError_);
    }
}

cv::Mat SalientObjectModel::probability(const cv::Mat& bgr) {
    load();
    std::lock_guard lock(mutex_);
    if (loadError_) throw SalientModelError(*loadError_);
    cv::Mat out;
    std::string error;
    if (!salientModelModule().run(network_, bgr, inputSize(bgr.size()), out, error)) {
        // A file that reads but is not this network fails on its first photo: it is not used again.
        loadError_ = "the subject model " + path_.toStdString() + " cannot be used: " + error;
        throw SalientModelError(*loadError_);
    }
    return out;
}

}  // namespace tessivo
