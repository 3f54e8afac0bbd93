#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Segmora value types shared by the SAM, SAM 2 and FastSAM sessions and their callers.
// Geometry is in pixels of the upright source image: origin top left, x right, y down.
#include <QImage>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace segmora {

enum class SamPointLabel : int {
    positive = 1,  // the point lies on the wanted subject
    negative = 0,  // the point lies outside it
};

// 1 → positive, 0 → negative, anything else → no label.
std::optional<SamPointLabel> samPointLabelFromRawValue(int rawValue);
inline int rawValue(SamPointLabel label) { return static_cast<int>(label); }

struct SamPoint {
    double x = 0;
    double y = 0;
    SamPointLabel label = SamPointLabel::positive;
    bool operator==(const SamPoint&) const = default;
};

struct SamBox {
    float x0 = 0, y0 = 0;  // top-left corner
    float x1 = 0, y1 = 0;  // bottom-right corner
    bool operator==(const SamBox&) const = default;
};

struct SamOptions {
    bool multimaskOutput = true;
    bool returnLogits = false;
    float maskThreshold = 0;  // > 0: hard alpha; <= 0: sigmoid ramp
    int maxMasks = 3;
};

struct SamMask {
    int width = 0;
    int height = 0;
    std::optional<std::vector<float>> logits;  // width*height, row-major, only with returnLogits
    std::vector<uint8_t> alpha;                // width*height coverage 0…255, row-major
    float score = 0;                           // predicted IoU; non-finite stored as 0
    QImage cgImage;                            // RGBA8888 premultiplied, the mask in (30, 144, 255)
};

// The mask's alpha as an 8-bit grey image, stretched (bilinear) to `size` when one is given: masks
// live on the model's grid, a consumer over the source stretches them.
QImage alphaImage(const SamMask& mask, QSize size = {});

struct SamResult {
    std::vector<SamMask> masks;  // best score first
    std::vector<float> scores;   // the score of each mask, same order
};

// How the source was fitted into the square model input.
struct TransformParams {
    float scale = 1;
    float padX = 0;
    float padY = 0;
    int originalWidth = 0;
    int originalHeight = 0;
    int modelSize = 0;
};

class SamError : public std::exception {
public:
    enum class Kind { invalidModelOutput, preprocessingFailed, postprocessingFailed, imageNotSet, modelNotFound };

    static SamError invalidModelOutput(const QString& payload) { return {Kind::invalidModelOutput, payload}; }
    static SamError preprocessingFailed(const QString& payload) { return {Kind::preprocessingFailed, payload}; }
    static SamError postprocessingFailed(const QString& payload) { return {Kind::postprocessingFailed, payload}; }
    static SamError imageNotSet() { return {Kind::imageNotSet, {}}; }
    static SamError modelNotFound() { return {Kind::modelNotFound, {}}; }

    Kind kind() const { return kind_; }
    const QString& payload() const { return payload_; }
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    SamError(Kind kind, QString payload);
    Kind kind_;
    QString payload_;
    std::string what_;
};

struct RuntimeConfig {
    enum class ComputeUnits { cpuOnly, gpuPreferred, neuralEnginePreferred, bestAvailable };
    ComputeUnits computeUnits = ComputeUnits::bestAvailable;
    // Carried with the configuration; it changes no setting (low-precision GPU accumulation is always allowed).
    bool enableFP16 = true;
};

enum class ModelType { mobileSam };
inline QString rawValue(ModelType) { return QStringLiteral("mobile_sam"); }

enum class Sam2ModelType { tiny };
inline QString rawValue(Sam2ModelType) { return QStringLiteral("SAM2Tiny"); }

}  // namespace segmora

template <>
struct std::hash<segmora::SamPointLabel> {
    size_t operator()(segmora::SamPointLabel l) const noexcept { return std::hash<int>()(static_cast<int>(l)); }
};
