#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Where Segmora's model files live. Models are TorchScript archives found by resource name in the
// models folders: $TESSIVO_MODELS_DIR when set, else the app data folder's "models"; then the
// install's share folder (<prefix>/share/tessivo/models next to the executable's bin folder).
// Compiled models use the extension ".pt"; FastSAM may also come in its package form ".torchscript".
#include "segmentation/segmora/sam_types.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace segmora {

inline constexpr const char* kCompiledModelExtension = "pt";
inline constexpr const char* kPackageModelExtension = "torchscript";

// The folders searched for model resources, in order.
QStringList defaultModelDirectories();

// Path of resource `name` with extension `extension` in the first folder that holds it, if any.
std::optional<QString> findModelResource(const QString& name, const QString& extension, const QStringList& directories);

struct SamModelRef {
    QString encoderURL;
    QString decoderURL;
    int inputSize = 1024;
    ModelType modelType = ModelType::mobileSam;
    std::optional<QString> promptEncoderWeightsURL;  // absent: the decoder takes raw point prompts

    SamModelRef() = default;
    SamModelRef(QString encoderURL, QString decoderURL, int inputSize = 1024,
                std::optional<QString> promptEncoderWeightsURL = std::nullopt);

    // "mobile_sam_encoder.pt" and "mobile_sam_decoder.pt" (required), "mobile_sam_prompt_encoder_weights.json"
    // (optional). Throws SamError::modelNotFound.
    static SamModelRef fromResources(const QStringList& directories = defaultModelDirectories());
};

struct Sam2ModelRef {
    QString imageEncoderURL;
    QString promptEncoderURL;
    QString maskDecoderURL;
    int inputSize = 1024;
    Sam2ModelType modelType = Sam2ModelType::tiny;

    // prefix + "ImageEncoderFLOAT16", "PromptEncoderFLOAT16", "MaskDecoderFLOAT16", all ".pt" and required.
    static Sam2ModelRef fromPrefix(const QString& prefix, const QStringList& directories = defaultModelDirectories());
    // fromPrefix("SAM2Tiny").
    static Sam2ModelRef fromResources(const QStringList& directories = defaultModelDirectories());
};

// FastSamSession::ModelRef.
struct FastSamModelRef {
    QString detectorURL;

    // name + ".pt", else name + ".torchscript". Throws SamError::modelNotFound.
    static FastSamModelRef fromResource(const QString& name, const QStringList& directories = defaultModelDirectories());
};

}  // namespace segmora
