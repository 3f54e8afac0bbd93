#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// MobileSAM: the image is encoded once (setImage), then any number of prompts are decoded against
// the cached embedding (predict).
#include "segmentation/segmora/model_refs.h"
#include "segmentation/segmora/model_runtime.h"
#include "segmentation/segmora/postprocessor.h"
#include "segmentation/segmora/preprocessor.h"
#include "segmentation/segmora/prompt_encoder.h"

#include <QImage>
#include <memory>
#include <optional>

namespace segmora {

class SamSession {
public:
    // Loads both models and the optional prompt encoder. Throws ModelRuntimeError or PromptEncoderWeightsError.
    SamSession(const SamModelRef& model, const RuntimeConfig& config = {});

    // Encodes an upright image and caches the embedding. Throws SamError or ModelRuntimeError;
    // a failed call leaves no image set.
    void setImage(const QImage& image);
    // Decodes prompts (source-image pixels) against the cached embedding. Throws SamError or ModelRuntimeError.
    SamResult predict(const std::vector<SamPoint>& points, const std::optional<SamBox>& box = std::nullopt,
                      const std::optional<SamMask>& maskInput = std::nullopt, const SamOptions& options = {}) const;
    void clearImage();
    bool hasImage() const { return cachedEmbedding.has_value() && transformParams.has_value(); }

    // The decoder inputs a prompt turns into (exposed for inspection).
    FeatureMap decoderInputs(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                             const std::optional<SamMask>& maskInput) const;

    std::shared_ptr<Model> encoder;
    std::shared_ptr<Model> decoder;
    RuntimeConfig config;
    Preprocessor preprocessor;
    Postprocessor postprocessor;
    std::optional<PromptEncoder> promptEncoder;
    ModelType modelType = ModelType::mobileSam;
    std::optional<MultiArray> cachedEmbedding;
    std::optional<TransformParams> transformParams;
    int modelSize;
};

}  // namespace segmora
