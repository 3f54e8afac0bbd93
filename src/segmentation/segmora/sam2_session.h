#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SAM 2 tiny as three models: image encoder (run once per image, every output kept), prompt encoder
// and mask decoder (run per prompt). Output names are looked up tolerantly, as exports differ.
#include "segmentation/segmora/model_refs.h"
#include "segmentation/segmora/model_runtime.h"
#include "segmentation/segmora/postprocessor.h"
#include "segmentation/segmora/preprocessor.h"

#include <QImage>
#include <map>
#include <memory>
#include <optional>

namespace segmora {

class Sam2Session {
public:
    // Loads the three models in order. Throws ModelRuntimeError.
    Sam2Session(const Sam2ModelRef& model, const RuntimeConfig& config = {});
    // Looks the models up under the prefix (Sam2ModelRef::fromPrefix). Throws SamError::modelNotFound.
    static std::unique_ptr<Sam2Session> fromResources(const QString& prefix = QStringLiteral("SAM2Tiny"),
                                                      const RuntimeConfig& config = {},
                                                      const QStringList& directories = defaultModelDirectories());

    void setImage(const QImage& image);
    SamResult predict(const std::vector<SamPoint>& points, const std::optional<SamBox>& box = std::nullopt,
                      const std::optional<SamMask>& maskInput = std::nullopt, const SamOptions& options = {}) const;
    void clearImage();
    bool hasImage() const { return cachedEmbedding && cachedEncoderOutputs && transformParams; }

    // The prompt encoder's inputs for a prompt (exposed for inspection).
    FeatureMap promptInputs(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                            const std::optional<SamMask>& maskInput) const;

    std::shared_ptr<Model> imageEncoder;
    std::shared_ptr<Model> promptEncoder;
    std::shared_ptr<Model> maskDecoder;
    RuntimeConfig config;
    Preprocessor preprocessor;
    Postprocessor postprocessor;
    std::optional<MultiArray> cachedEmbedding;
    std::optional<FeatureMap> cachedEncoderOutputs;
    std::optional<TransformParams> transformParams;
    int modelSize;
};

}  // namespace segmora
