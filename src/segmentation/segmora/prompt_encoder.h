#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SAM's prompt encoder computed in code from its JSON weights: random Fourier positional encoding
// of each prompt point plus the learned per-label embeddings.
#include "segmentation/segmora/multi_array.h"
#include "segmentation/segmora/sam_types.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace segmora {

// The weights file cannot be read, is not JSON, or lacks a key or values its sizes need.
class PromptEncoderWeightsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PromptEncoder {
public:
    // Reads the weights file. Throws PromptEncoderWeightsError.
    static PromptEncoder fromFile(const QString& path);
    // Parses weights from JSON text. Throws PromptEncoderWeightsError.
    static PromptEncoder fromJson(const QByteArray& json);

    static constexpr int kMaxTokens = 10;
    static constexpr float kPi = 3.1415925f;  // one unit in the last place below float(π)

    int embedDim = 0;
    std::pair<int, int> imageEmbeddingSize;  // (h, w)
    std::pair<int, int> inputImageSize;      // (h, w)
    std::vector<float> gaussianMatrix;       // row 0: x coefficients, row 1: y coefficients
    int numPosFeats = 0;
    std::vector<std::vector<float>> pointEmbeddings;  // 0 negative, 1 positive, 2 box top-left, 3 box bottom-right
    std::vector<float> notAPointEmbed;
    std::vector<float> noMaskEmbed;
    MultiArray cachedDenseEmbedding;  // [1, embedDim, h, w], channel c = noMaskEmbed[c]

    struct Token {
        float x = 0, y = 0;
        int label = -1;
    };
    // The tokens of a prompt, padding token included (at most 10).
    std::vector<Token> tokens(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                              const TransformParams& params) const;
    // Entries 0…F−1 sin, F…2F−1 cos, the rest 0; length embedDim.
    std::vector<float> positionalEncoding(float px, float py) const;

    struct Embeddings {
        MultiArray sparse;  // [1, T, embedDim]
        MultiArray dense;   // cachedDenseEmbedding
    };
    Embeddings encode(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                      const TransformParams& params) const;
};

}  // namespace segmora
