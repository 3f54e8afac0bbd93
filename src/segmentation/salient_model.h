#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object network behind the learned subject engine: an ONNX graph (converted once by
// tools/subject_model/) run by OpenCV's DNN module, or by libtorch (the network written out in
// salient_model/isnet_torch.cpp, its weights read from the file) when OpenCV's module cannot load it.
// Both draw the same map; libtorch's runs about a fifth faster but takes 100-200 MB more at its peak,
// which would take the app past its memory budget.
// Each runtime lives in a module loaded on first use (salient_model/), like the extended image
// processing: they bring in libtorch, protobuf, LAPACK and more, which programs that never find
// subjects should not load at start.
#include <opencv2/core.hpp>

#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessivo {

// The module's interface: plain functions over OpenCV matrices.
struct SalientModelInterface {
    static constexpr int kVersion = 1;
    int version = kVersion;
    // Reads the network from an ONNX file; null with the reason in `error` when it cannot.
    void* (*load)(const std::string& path, std::string& error) = nullptr;
    // Runs the network on a BGR photo scaled to `input` (each side a multiple of 64) and writes the
    // foreground probability (CV_32F, 0…1) at the input size; false with the reason otherwise.
    bool (*run)(void* network, const cv::Mat& bgr, cv::Size input, cv::Mat& probability, std::string& error) = nullptr;
    void (*release)(void* network) = nullptr;
};

// What each runtime's `run` checks first: a network, a BGR photo and an input of whole multiples of
// 64 on each side; false with the reason otherwise.
inline bool salientRunInputIsValid(const void* network, const cv::Mat& bgr, cv::Size input, std::string& error) {
    if (network && !bgr.empty() && bgr.type() == CV_8UC3 && input.width > 0 && input.height > 0 && input.width % 64 == 0 &&
        input.height % 64 == 0)
        return true;
    error = "no network, no photo or an input size that is not a multiple of 64";
    return false;
}

inline constexpr const char* kSalientModelEntry = "tessivo_salient_model_module";
inline constexpr const char* kSalientTorchEntry = "tessivo_salient_torch_module";

// What runs the network. `automatic` is OpenCV's DNN module, else libtorch when OpenCV cannot load
// the file; TESSIVO_SALIENT_RUNTIME=torch or =opencv asks for one of them (for comparisons).
enum class SalientModelRuntime { automatic, torch, opencv };

class SalientModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The model file the learned engine uses: TESSIVO_SUBJECT_MODEL when set, else the converted model in
// the user's cache folder ("<cache>/Tessivo/models/salient_isnet_fp32.onnx"), with the sha256 it must
// have before it is loaded: the pinned one for the installed model; for TESSIVO_SUBJECT_MODEL's file
// (the user's own choice) only when TESSIVO_SUBJECT_MODEL_PINS is set. None when the file is missing
// or TESSIVO_NO_MODELS=1.
struct SalientModelFile {
    QString path;
    std::optional<QString> expectedSha256;
};
std::optional<SalientModelFile> installedSalientModel();
// Why installedSalientModel() has none, in words naming the file looked for ("TESSIVO_SUBJECT_MODEL
// names /x.onnx: no such file"); empty when it has one.
QString missingSalientModelReason();
// Where tools/subject_model/install.sh puts the model.
QString defaultSalientModelPath();
// The file the learned engine reads: TESSIVO_SUBJECT_MODEL when set, else defaultSalientModelPath()
// (whether or not it exists).
QString salientModelPathInUse();

// One loaded network. Loading and running are serialised; a failed load is remembered and said once.
class SalientObjectModel {
public:
    // Side of the square input the network runs at: a multiple of 64 (the network halves its input
    // six times). The network learned at 1024; at 512 it loses large dark parts of a subject (a
    // helmet held in the arms) that it keeps at 768, which still runs in about a second on two cores.
    static constexpr int kInputSide = 768;
    // The network's input for a photo of this size: kInputSide on the long side and the photo's
    // proportions on the other, in multiples of 64 (at least 64), so nothing is squashed and a
    // landscape photo costs less than a square one.
    static cv::Size inputSize(cv::Size photo);

    // With an expected sha256, a file without it is refused before either runtime reads it.
    explicit SalientObjectModel(QString path, SalientModelRuntime runtime = SalientModelRuntime::automatic,
                                std::optional<QString> expectedSha256 = std::nullopt);
    ~SalientObjectModel();
    SalientObjectModel(const SalientObjectModel&) = delete;
    SalientObjectModel& operator=(const SalientObjectModel&) = delete;

    const QString& path() const { return path_; }
    // The runtime that loaded the network (`automatic` until one has).
    SalientModelRuntime runtime() const;
    // Loads the network now if it is not loaded; throws SalientModelError when it cannot be (the
    // same error on every later call, without trying again).
    void load();
    // Foreground probability of the photo (CV_32F, 0…1) at inputSize(); loads first.
    // Throws SalientModelError; a network that fails to run is not used again (the same error).
    cv::Mat probability(const cv::Mat& bgr);
    // The same at another input size (each side a multiple of 64).
    cv::Mat probability(const cv::Mat& bgr, cv::Size input);

private:
    QString path_;
    SalientModelRuntime requested_;
    std::optional<QString> expectedSha256_;
    SalientModelRuntime loadedBy_ = SalientModelRuntime::automatic;
    mutable std::mutex mutex_;
    void* network_ = nullptr;
    std::optional<std::string> loadError_;
};

}  // namespace tessivo
