#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Turning mask-decoder logits into SamMask values: upsampling to the model input, removing the
// centred padding, ordering by predicted IoU and building alpha planes and mask images.
#include "segmentation/segmora/multi_array.h"
#include "segmentation/segmora/sam_types.h"

#include <vector>

namespace segmora {

// A stack of float planes [count, channels, height, width], dense row-major.
struct MaskStack {
    std::vector<float> data;
    std::vector<int64_t> shape;  // 4 axes
};

class Postprocessor {
public:
    explicit Postprocessor(int modelSize, bool isHuggingFaceModel = false)
        : modelSize(modelSize), isHuggingFaceModel(isHuggingFaceModel) {}

    int modelSize;
    bool isHuggingFaceModel;  // masks stored as a 2×2 grid of 128×128 quadrants

    // Throws SamError::postprocessingFailed.
    SamResult process(const MultiArray& masks, const MultiArray& iouPredictions, const TransformParams& params,
                      const SamOptions& options) const;

    // The building blocks, usable on their own.
    MaskStack upsampleMasks(const std::vector<float>& data, const std::vector<int64_t>& shape) const;
    MaskStack extractGridMasks(const std::vector<float>& data) const;
    MaskStack removePadding(const MaskStack& masks, const TransformParams& params) const;
    SamResult extractMasks(const MaskStack& masks, const std::vector<float>& scores, const std::vector<int64_t>& scoreShape,
                           const SamOptions& options) const;

    // Score order of extractMasks: indices 0…min(k, N)−1 by descending score, stable.
    static std::vector<int> sortedIndices(const std::vector<float>& scores, int count);
    // Alpha of one logit: hard above a positive threshold, else the truncated sigmoid ramp.
    static uint8_t alphaOf(float logit, float maskThreshold);
    // The premultiplied RGBA image of an alpha plane in colour (r, g, b).
    static QImage maskImage(const uint8_t* alpha, int width, int height, uint8_t r, uint8_t g, uint8_t b);
    static void computeAlpha(const float* logits, size_t count, float maskThreshold, uint8_t* alpha);
};

}  // namespace segmora
