// SPDX-License-Identifier: GPL-3.0-or-later
// The MobileSAM session: loading encoder, decoder and optional prompt encoder weights, caching the
// image embedding, and decoding prompts into masks.
#include "segmentation/segmora/sam_session.h"

#include "segmentation/segmora/console.h"

namespace segmora {

// Encoder and decoder load first. The prompt encoder weights are read only when the model
// reference names a file; otherwise decoderInputs sends raw points to the decoder.
SamSession::SamSession(const SamModelRef& model, const RuntimeConfig& cfg)
    : config(cfg), preprocessor(model.inputSize), postprocessor(model.inputSize, false), modelSize(model.inputSize) {
    const ModelConfiguration configuration = ModelConfiguration::from(cfg);
    encoder = Model::load(model.encoderURL, configuration);
    decoder = Model::load(model.decoderURL, configuration);
    if (model.promptEncoderWeightsURL) promptEncoder = PromptEncoder::fromFile(*model.promptEncoderWeightsURL);
}

void SamSession::clearImage() {
    cachedEmbedding.reset();
    transformParams.reset();
}

// clearImage runs first, and both cached values are set only after the encoder succeeds, so a
// failed call leaves hasImage false.
void SamSession::setImage(const QImage& image) {
    const qint64 start = monotonicNanos();
    clearImage();
    Preprocessor::Prepared prepared = preprocessor.preprocess(image);
    const qint64 preprocessed = monotonicNanos();
    // Adds a batch axis only when preprocess returned three axes; any other rank passes through as
    // is.
    MultiArray pixels = prepared.pixels.rank() == 3
                            ? prepared.pixels.reshaped({1, prepared.pixels.dim(0), prepared.pixels.dim(1), prepared.pixels.dim(2)})
                            : prepared.pixels;
    const FeatureMap outputs = encoder->predict({{"image", pixels}});
    // Only this exact output name is accepted as the embedding.
    const auto it = outputs.find("image_embeddings");
    if (it == outputs.end() || !it->second.isValid())
        throw SamError::invalidModelOutput(QStringLiteral("Missing image_embeddings from encoder"));
    cachedEmbedding = it->second;
    transformParams = prepared.params;
    const qint64 encoded = monotonicNanos();
    consoleLine(QStringLiteral("[Segmora] setImage: preprocess=%1ms encoder=%2ms")
                    .arg(elapsedMs(start, preprocessed))
                    .arg(elapsedMs(preprocessed, encoded)));
}

FeatureMap SamSession::decoderInputs(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                                     const std::optional<SamMask>& maskInput) const {
    if (!hasImage()) throw SamError::imageNotSet();
    const TransformParams& params = *transformParams;
    // With weights loaded, sparse and dense embeddings are computed in code and sent in place of
    // points, labels and mask; maskInput is not used on this path.
    if (promptEncoder) {
        const PromptEncoder::Embeddings e = promptEncoder->encode(points, box, params);
        return {{"image_embeddings", *cachedEmbedding}, {"sparse_embeddings", e.sparse}, {"dense_embeddings", e.dense}};
    }
    std::vector<SamPoint> all = points;
    // Box corners go in as two extra points and are relabelled 2 and 3 after mapping. For example,
    // two clicks plus a box give labels [l0, l1, 2, 3]. Because the list is then non-empty, the
    // corners are the last two entries.
    if (box) {
        all.push_back({box->x0, box->y0, SamPointLabel::positive});
        all.push_back({box->x1, box->y1, SamPointLabel::positive});
    }
    auto [coords, labels] = preprocessor.transformPoints(all, params);
    if (box) {
        float* l = labels.floatData();
        const int64_t n = labels.count();
        l[n - 2] = 2;
        l[n - 1] = 3;
    }
    MultiArray maskArray = maskInput ? preprocessor.maskToInput(*maskInput) : MultiArray::zeros({1, 1, 256, 256});
    MultiArray hasMask = MultiArray::filled({1}, maskInput ? 1.0f : 0.0f);
    return {{"image_embeddings", *cachedEmbedding},
            {"point_coords", coords},
            {"point_labels", labels},
            {"has_mask_input", hasMask},
            {"mask_input", maskArray}};
}

// Requires both masks and iou_predictions by exact name; the timing log splits prompt, decoder and
// postprocess time.
SamResult SamSession::predict(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                              const std::optional<SamMask>& maskInput, const SamOptions& options) const {
    const qint64 start = monotonicNanos();
    if (!hasImage()) throw SamError::imageNotSet();
    const FeatureMap inputs = decoderInputs(points, box, maskInput);
    const qint64 prompted = monotonicNanos();
    const FeatureMap outputs = decoder->predict(inputs);
    const auto masks = outputs.find("masks");
    const auto scores = outputs.find("iou_predictions");
    if (masks == outputs.end() || scores == outputs.end())
        throw SamError::invalidModelOutput(QStringLiteral("Missing masks or iou_predictions from decoder"));
    const qint64 decoded = monotonicNanos();
    SamResult result = postprocessor.process(masks->second, scores->second, *transformParams, options);
    const qint64 end = monotonicNanos();
    consoleLine(QStringLiteral("[Segmora] prompt=%1ms decoder=%2ms postprocess=%3ms total=%4ms")
                    .arg(elapsedMs(start, prompted))
                    .arg(elapsedMs(prompted, decoded))
                    .arg(elapsedMs(decoded, end))
                    .arg(elapsedMs(start, end)));
    return result;
}

}  // namespace segmora
