// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the installed salient-object model, loads the DNN module on first use and runs the network.
#include "salient_model.h"

#include "core/stored_files.h"
#include "salient_model_check.h"
#include "segmentation/segmora/module_loader.h"

#include <QStandardPaths>
#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessivo {

namespace {

struct ModuleFile {
    const char* fileName;
    const char* entry;
    const char* builtPath;
    const char* what;
};

#ifndef TESSIVO_SALIENT_MODEL_MODULE_PATH
#define TESSIVO_SALIENT_MODEL_MODULE_PATH ""
#endif
#ifndef TESSIVO_SALIENT_TORCH_MODULE_PATH
#define TESSIVO_SALIENT_TORCH_MODULE_PATH ""
#endif

// The module of one runtime, loaded the first time it is asked for; throws when it cannot be.
const SalientModelInterface& salientModelModule(SalientModelRuntime runtime) {
    struct Loaded {
        std::once_flag once;
        const SalientModelInterface* module = nullptr;
        std::string error;
    };
    static Loaded loaded[2];
    static const ModuleFile files[2] = {
        {"libtessivo_salient_torch.so", kSalientTorchEntry, TESSIVO_SALIENT_TORCH_MODULE_PATH, "libtorch"},
        {"libtessivo_salient_model.so", kSalientModelEntry, TESSIVO_SALIENT_MODEL_MODULE_PATH, "OpenCV's DNN module"}};
    const int index = runtime == SalientModelRuntime::opencv ? 1 : 0;
    Loaded& slot = loaded[index];
    const ModuleFile& file = files[index];
    std::call_once(slot.once, [&] {
        using Entry = const SalientModelInterface* (*)();
        const auto found = segmora::loadModuleEntry(QLatin1String(file.fileName), file.entry, QString::fromUtf8(file.builtPath),
                                                    [&](QFunctionPointer entry) {
                                                        const SalientModelInterface* interface = reinterpret_cast<Entry>(entry)();
                                                        if (!interface || interface->version != SalientModelInterface::kVersion) return false;
                                                        slot.module = interface;
                                                        return true;
                                                    });
        if (!found.entry) slot.error = std::string(file.what) + " could not be loaded: " + found.error.toStdString();
    });
    if (!slot.module) throw SalientModelError(slot.error);
    return *slot.module;
}

// The runtimes to try, in order.
std::vector<SalientModelRuntime> runtimesToTry(SalientModelRuntime requested) {
    if (requested == SalientModelRuntime::automatic) {
        const QString asked = qEnvironmentVariable("TESSIVO_SALIENT_RUNTIME");
        if (asked == QLatin1String("torch")) requested = SalientModelRuntime::torch;
        else if (asked == QLatin1String("opencv")) requested = SalientModelRuntime::opencv;
    }
    if (requested == SalientModelRuntime::automatic) return {SalientModelRuntime::opencv, SalientModelRuntime::torch};
    return {requested};
}

// glibc keeps what a thread's arena freed for that thread's later use: the copy of the weights the
// file's parse made and a run's temporaries would stay resident beside everything after them.
void returnFreedMemory() { malloc_trim(0); }

}  // namespace

QString defaultSalientModelPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Tessivo/models/salient_isnet_fp32.onnx");
}

QString salientModelPathInUse() {
    const QString overridden = qEnvironmentVariable("TESSIVO_SUBJECT_MODEL");
    return overridden.isEmpty() ? defaultSalientModelPath() : overridden;
}

std::optional<SalientModelFile> installedSalientModel() {
    if (qEnvironmentVariable("TESSIVO_NO_MODELS") == QLatin1String("1")) return std::nullopt;
    const QString path = salientModelPathInUse();
    if (!userFileProblem(path).isEmpty()) return std::nullopt;
    if (qEnvironmentVariableIsSet("TESSIVO_SUBJECT_MODEL") && !qEnvironmentVariableIsSet("TESSIVO_SUBJECT_MODEL_PINS"))
        return SalientModelFile{path, std::nullopt};
    // A pins file without a model sha256 pins nothing any file has: the model is refused, said why.
    return SalientModelFile{path, pinnedSalientModelSha256().value_or(QString())};
}

QString missingSalientModelReason() {
    if (qEnvironmentVariable("TESSIVO_NO_MODELS") == QLatin1String("1")) return QStringLiteral("TESSIVO_NO_MODELS=1");
    const QString overridden = qEnvironmentVariable("TESSIVO_SUBJECT_MODEL");
    const QString path = salientModelPathInUse();
    const QString problem = userFileProblem(path);
    if (problem.isEmpty()) return {};
    if (!overridden.isEmpty()) return QStringLiteral("TESSIVO_SUBJECT_MODEL names %1: %2").arg(path, problem);
    return QStringLiteral("no subject model is installed at %1").arg(path);
}

cv::Size SalientObjectModel::inputSize(cv::Size photo) {
    if (photo.width <= 0 || photo.height <= 0) return {kInputSide, kInputSide};
    const double shortSide = double(kInputSide) * std::min(photo.width, photo.height) / std::max(photo.width, photo.height);
    const int rounded = std::clamp(int(std::lround(shortSide / 64)) * 64, 64, kInputSide);
    return photo.width >= photo.height ? cv::Size(kInputSide, rounded) : cv::Size(rounded, kInputSide);
}

SalientObjectModel::SalientObjectModel(QString path, SalientModelRuntime runtime, std::optional<QString> expectedSha256)
    : path_(std::move(path)), requested_(runtime), expectedSha256_(std::move(expectedSha256)) {}

SalientObjectModel::~SalientObjectModel() {
    if (network_) salientModelModule(loadedBy_).release(network_);
}

SalientModelRuntime SalientObjectModel::runtime() const {
    std::lock_guard lock(mutex_);
    return loadedBy_;
}

void SalientObjectModel::load() {
    std::lock_guard lock(mutex_);
    if (network_) return;
    if (loadError_) throw SalientModelError(*loadError_);
    // A damaged or substituted file runs in both runtimes and draws nonsense: it is refused first.
    if (expectedSha256_) {
        const QString problem = expectedSha256_->isEmpty() ? QStringLiteral("no sha256 is pinned for it (TESSIVO_SUBJECT_MODEL_PINS)")
                                                           : salientModelIntegrityProblem(path_, *expectedSha256_);
        if (!problem.isEmpty()) {
            loadError_ = "the subject model " + path_.toStdString() + " cannot be used: " + problem.toStdString();
            throw SalientModelError(*loadError_);
        }
    }
    // The parse holds the weights twice for a moment: what other work let go of is given back first.
    returnFreedMemory();
    // Each runtime in turn; the reasons of all that failed are said together.
    std::string errors;
    for (const SalientModelRuntime runtime : runtimesToTry(requested_)) {
        std::string error;
        try {
            network_ = salientModelModule(runtime).load(path_.toStdString(), error);
        } catch (const SalientModelError& e) {
            error = e.what();
        }
        if (network_) {
            loadedBy_ = runtime;
            returnFreedMemory();
            return;
        }
        const char* name = runtime == SalientModelRuntime::torch ? "libtorch: " : "OpenCV DNN: ";
        errors += (errors.empty() ? "" : "; ") + std::string(name) + error;
    }
    loadError_ = "the subject model " + path_.toStdString() + " cannot be used: " + errors;
    throw SalientModelError(*loadError_);
}

cv::Mat SalientObjectModel::probability(const cv::Mat& bgr) { return probability(bgr, inputSize(bgr.size())); }

cv::Mat SalientObjectModel::probability(const cv::Mat& bgr, cv::Size input) {
    load();
    std::lock_guard lock(mutex_);
    if (loadError_) throw SalientModelError(*loadError_);
    cv::Mat out;
    std::string error;
    if (!salientModelModule(loadedBy_).run(network_, bgr, input, out, error)) {
        // A file that reads but is not this network fails on its first photo: it is not used again.
        loadError_ = "the subject model " + path_.toStdString() + " cannot be used: " + error;
        throw SalientModelError(*loadError_);
    }
    returnFreedMemory();
    return out;
}

}  // namespace tessivo
