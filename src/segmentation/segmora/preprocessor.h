#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a source image into the square SAM model input, and turning prompts into model arrays.
#include "segmentation/segmora/multi_array.h"
#include "segmentation/segmora/sam_types.h"

#include <QImage>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace segmora {

class Preprocessor {
public:
    static constexpr std::array<float, 3> kMean{123.675f, 116.28f, 103.53f};
    static constexpr std::array<float, 3> kStd{58.395f, 57.12f, 57.375f};

    explicit Preprocessor(int modelSize, std::array<float, 3> mean = kMean, std::array<float, 3> std = kStd)
        : modelSize(modelSize), mean(mean), std(std) {}

    int modelSize;
    std::array<float, 3> mean;
    std::array<float, 3> std;

    // Centred fit of a w×h source into the S×S input.
    TransformParams computeTransform(int width, int height) const;
    // S×S opaque RGB canvas (black) with the source scaled into the fit; a null image when there is nothing to draw.
    QImage resizeAndPad(const QImage& image, const TransformParams& params) const;
    // [3, S, S] float32, planes R, G, B with the byte values 0…255. Throws preprocessingFailed("Failed to create bitmap context").
    MultiArray imageToArray(const QImage& image) const;
    // (v − mean[c]) × (1 / std[c]) for each plane c of a [3, S, S] or [1, 3, S, S] array, in place.
    void normalize(MultiArray& array) const;

    struct Prepared {
        MultiArray pixels;  // [3, S, S] normalised
        TransformParams params;
    };
    // computeTransform, resizeAndPad, imageToArray and normalize. Throws preprocessingFailed.
    Prepared preprocess(const QImage& image) const;

    // Coordinates [1, N, 2] and labels [1, N] (1 positive, 0 negative) in model pixels; with no point,
    // a single entry (⌊S/2⌋, ⌊S/2⌋) labelled −1.
    std::pair<MultiArray, MultiArray> transformPoints(const std::vector<SamPoint>& points, const TransformParams& params) const;
    // [1, 1, 256, 256] nearest-sampled from the mask's logits, else its alpha / 255, else 0.
    MultiArray maskToInput(const SamMask& mask) const;

    // Maps a source-pixel coordinate into the model input (double precision, stored as float32).
    static float mapX(double x, const TransformParams& p) { return float(x * double(p.scale) + double(p.padX)); }
    static float mapY(double y, const TransformParams& p) { return float(y * double(p.scale) + double(p.padY)); }
};

}  // namespace segmora
