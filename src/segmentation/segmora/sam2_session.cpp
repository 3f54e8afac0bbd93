// SPDX-License-Identifier: GPL-3.0-or-later
// The SAM 2 session: encoder outputs kept per image and matched by tolerant names to the decoder's
// inputs, then one decoder run per prompt.
#include "segmentation/segmora/sam2_session.h"

#include "segmentation/segmora/console.h"

#include <QStringList>

namespace segmora {

namespace {

// Gives the comma-joined names of a map's entries, used only in log and error text.
QString joinedKeys(const FeatureMap& map) {
    QStringList names;
    for (const auto& entry : map) names << QString::fromStdString(entry.first);
    return names.join(QStringLiteral(", "));
}

// Returns the first listed name present with a valid array, so list order sets priority. The
// pointer refers into map and stays valid only while map is unchanged.
const MultiArray* firstOf(const FeatureMap& map, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto it = map.find(name);
        if (it != map.end() && it->second.isValid()) return &it->second;
    }
    return nullptr;
}

}  // namespace

// The three models load in order, and a load failure propagates out of the constructor.
Sam2Session::Sam2Session(const Sam2ModelRef& model, const RuntimeConfig& cfg)
    : config(cfg), preprocessor(model.inputSize), postprocessor(model.inputSize, false), modelSize(model.inputSize) {
    const ModelConfiguration configuration = ModelConfiguration::from(cfg);
    imageEncoder = Model::load(model.imageEncoderURL, configuration);
    promptEncoder = Model::load(model.promptEncoderURL, configuration);
    maskDecoder = Model::load(model.maskDecoderURL, configuration);
}

std::unique_ptr<Sam2Session> Sam2Session::fromResources(const QString& prefix, const RuntimeConfig& config,
                                                        const QStringList& directories) {
    return std::make_unique<Sam2Session>(Sam2ModelRef::fromPrefix(prefix, directories), config);
}

// Resetting all three makes hasImage false, since it needs every one.
void Sam2Session::clearImage() {
    cachedEmbedding.reset();
    cachedEncoderOutputs.reset();
    transformParams.reset();
}

void Sam2Session::setImage(const QImage& image) {
    const qint64 start = monotonicNanos();
    // Clearing first means a failure below leaves hasImage false. transformParams is set before
    // encoding, but both caches are filled only after the encoder succeeds.
    clearImage();
    const TransformParams params = preprocessor.computeTransform(image.width(), image.height());
    const QImage canvas = preprocessor.resizeAndPad(image, params);
    if (canvas.isNull()) throw SamError::preprocessingFailed(QStringLiteral("Failed to resize and pad image"));
    transformParams = params;
    MultiArray pixels = preprocessor.imageToArray(canvas);
    preprocessor.normalize(pixels);
    // Adds the batch axis, turning [3, S, S] into [1, 3, S, S].
    pixels = pixels.reshaped({1, pixels.dim(0), pixels.dim(1), pixels.dim(2)});
    const qint64 preprocessed = monotonicNanos();
    FeatureMap outputs = imageEncoder->predict({{"image", pixels}});
    const qint64 encoded = monotonicNanos();
    // Drops invalid outputs, so the fallback below and the decoder inputs built from this map only
    // see usable arrays.
    for (auto it = outputs.begin(); it != outputs.end();) it = it->second.isValid() ? std::next(it) : outputs.erase(it);
    const MultiArray* embedding = firstOf(outputs, {"image_embedding", "image_embeddings"});
    // When neither expected name is present, the first remaining entry in map order is taken as
    // the embedding.
    if (!embedding && !outputs.empty()) embedding = &outputs.begin()->second;
    if (!embedding) throw SamError::invalidModelOutput(QStringLiteral("Could not extract image embeddings"));
    cachedEmbedding = *embedding;
    // Every output is kept, not just the embedding, because predict builds the decoder inputs from
    // this whole map.
    cachedEncoderOutputs = std::move(outputs);
    consoleLine(QStringLiteral("[SAM2] setImage: preprocess=%1ms encoder=%2ms")
                    .arg(elapsedMs(start, preprocessed))
                    .arg(elapsedMs(preprocessed, encoded)));
}

// Each array goes in under two names (point_coords and points, for example) so the name the prompt
// encoder expects is present. The box is mapped into model pixels and stays all zero when absent.
// Without a mask, a zero [1, 1, 256, 256] array goes in with has_mask_input 0.
FeatureMap Sam2Session::promptInputs(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                                     const std::optional<SamMask>& maskInput) const {
    if (!hasImage()) throw SamError::imageNotSet();
    const TransformParams& p = *transformParams;
    MultiArray coords, labels;
    if (!points.empty()) {
        std::tie(coords, labels) = preprocessor.transformPoints(points, p);
    } else {
        coords = MultiArray::fromFloats({1, 1, 2}, {512, 512});
        labels = MultiArray::fromFloats({1, 1}, {1});
    }
    MultiArray boxes = MultiArray::zeros({1, 1, 4});
    if (box) {
        float* b = boxes.floatData();
        b[0] = Preprocessor::mapX(box->x0, p);
        b[1] = Preprocessor::mapY(box->y0, p);
        b[2] = Preprocessor::mapX(box->x1, p);
        b[3] = Preprocessor::mapY(box->y1, p);
    }
    const MultiArray mask = maskInput ? preprocessor.maskToInput(*maskInput) : MultiArray::zeros({1, 1, 256, 256});
    return {{"point_coords", coords}, {"points", coords},  {"point_labels", labels}, {"labels", labels},
            {"boxes", boxes},         {"mask_input", mask}, {"masks", mask},
            {"has_mask_input", MultiArray::filled({1}, maskInput ? 1.0f : 0.0f)}};
}

SamResult Sam2Session::predict(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                               const std::optional<SamMask>& maskInput, const SamOptions& options) const {
    const qint64 start = monotonicNanos();
    if (!hasImage()) throw SamError::imageNotSet();
    FeatureMap inputs;
    // Errors here are logged and then rethrown unchanged.
    try {
        inputs = promptInputs(points, box, maskInput);
    } catch (const std::exception& e) {
        consoleLine(QStringLiteral("Error creating prompt input: %1").arg(QString::fromUtf8(e.what())));
        consoleLine(QStringLiteral("Provided keys: %1").arg(joinedKeys(inputs)));
        throw;
    }
    FeatureMap prompt;
    try {
        prompt = promptEncoder->predict(inputs);
    } catch (const std::exception& e) {
        // Only model runtime errors get the extra log lines; other exceptions pass through without
        // them.
        if (isModelRuntimeError(e)) {
            consoleLine(QStringLiteral("PromptEncoder error: %1").arg(QString::fromUtf8(e.what())));
            consoleLine(QStringLiteral("Provided inputs: %1").arg(joinedKeys(inputs)));
        }
        throw;
    }
    const MultiArray* sparse = firstOf(prompt, {"sparse_embeddings", "output_0", "var_6995"});
    const MultiArray* dense = firstOf(prompt, {"dense_embeddings", "output_1", "var_6996"});
    // Missing embeddings only produce a warning; the decoder then runs on the encoder outputs
    // alone.
    if (!sparse && !dense)
        consoleLine(QStringLiteral("Warning: No prompt embeddings found. Available keys: %1").arg(joinedKeys(prompt)));
    const qint64 prompted = monotonicNanos();

    // Copied, so the cached encoder outputs stay unchanged from one prompt to the next, as predict
    // is const.
    FeatureMap decoderInputs = *cachedEncoderOutputs;
    if (sparse) {
        // Stored under singular and plural names to match either decoder; these replace any
        // encoder output of the same name.
        decoderInputs["sparse_embeddings"] = *sparse;
        decoderInputs["sparse_embedding"] = *sparse;
    }
    if (dense) {
        decoderInputs["dense_embeddings"] = *dense;
        decoderInputs["dense_embedding"] = *dense;
    }
    const FeatureMap outputs = maskDecoder->predict(decoderInputs);
    const qint64 decoded = monotonicNanos();
    const MultiArray* masks = firstOf(outputs, {"masks", "low_res_masks", "output_0"});
    const MultiArray* scores = firstOf(outputs, {"iou_predictions", "scores", "output_1"});
    // Both masks and scores are required; the error lists the names found, to help match a
    // different export.
    if (!masks || !scores)
        throw SamError::invalidModelOutput(
            QStringLiteral("Missing masks or iou_predictions from decoder. Available keys: %1").arg(joinedKeys(outputs)));
    // Postprocessing gets the transform recorded by setImage for this image.
    SamResult result = postprocessor.process(*masks, *scores, *transformParams, options);
    const qint64 end = monotonicNanos();
    consoleLine(QStringLiteral("[SAM2] prompt=%1ms decode=%2ms postprocess=%3ms total=%4ms")
                    .arg(elapsedMs(start, prompted))
                    .arg(elapsedMs(prompted, decoded))
                    .arg(elapsedMs(decoded, end))
                    .arg(elapsedMs(start, end)));
    return result;
}

}  // namespace segmora
