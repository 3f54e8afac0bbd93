// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the prompt encoder's JSON weights with strict checks, and computing point embeddings and
// the dense embedding the mask decoder takes.
#include "segmentation/segmora/prompt_encoder.h"

#include "segmentation/segmora/preprocessor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace segmora {

namespace {

// Every weight-format failure goes through here, so callers see one exception type,
// PromptEncoderWeightsError, with a common message prefix.
[[noreturn]] void reject(const QString& why) {
    throw PromptEncoderWeightsError(QStringLiteral("Invalid prompt encoder weights: %1").arg(why).toStdString());
}

// A JSON null counts as missing, the same as an absent key, so later conversions never see a null
// value.
QJsonValue required(const QJsonObject& object, const char* key) {
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) reject(QStringLiteral("missing key \"%1\"").arg(QLatin1String(key)));
    return v;
}

// Every element must be a JSON number, and there must be at least minimum values. Extra values are
// kept, and callers read only the prefix they need.
std::vector<float> floats(const QJsonValue& value, const char* key, size_t minimum) {
    if (!value.isArray()) reject(QStringLiteral("\"%1\" is not an array").arg(QLatin1String(key)));
    const QJsonArray array = value.toArray();
    std::vector<float> out;
    out.reserve(size_t(array.size()));
    for (const auto& v : array) {
        if (!v.isDouble()) reject(QStringLiteral("\"%1\" holds a non-number").arg(QLatin1String(key)));
        out.push_back(float(v.toDouble()));
    }
    if (out.size() < minimum)
        reject(QStringLiteral("\"%1\" has %2 values, needs %3").arg(QLatin1String(key)).arg(out.size()).arg(minimum));
    return out;
}

// Reads the first two entries as (h, w), each limited to 1…4096. This keeps the later product
// embedDim·h·w within int64 range. Any entries after the second are ignored.
std::pair<int, int> sizePair(const QJsonObject& object, const char* key) {
    const QJsonValue v = required(object, key);
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() < 2 || !a.at(0).isDouble() || !a.at(1).isDouble())
        reject(QStringLiteral("\"%1\" must hold at least two integers").arg(QLatin1String(key)));
    const int h = a.at(0).toInt(-1), w = a.at(1).toInt(-1);
    if (h <= 0 || w <= 0 || h > 4096 || w > 4096)
        reject(QStringLiteral("\"%1\" holds an unusable size").arg(QLatin1String(key)));
    return {h, w};
}

}  // namespace

PromptEncoder PromptEncoder::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PromptEncoderWeightsError(
            QStringLiteral("Cannot read prompt encoder weights %1: %2").arg(path, file.errorString()).toStdString());
    return fromJson(file.readAll());
}

// embed_dim is read first because the gaussian width and every embedding length are checked
// against it.
PromptEncoder PromptEncoder::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw PromptEncoderWeightsError(
            QStringLiteral("Prompt encoder weights are not JSON: %1").arg(error.errorString()).toStdString());
    if (!doc.isObject()) reject(QStringLiteral("not a JSON object"));
    const QJsonObject o = doc.object();

    PromptEncoder e;
    const QJsonValue dim = required(o, "embed_dim");
    e.embedDim = dim.toInt(-1);
    if (!dim.isDouble() || e.embedDim <= 0 || e.embedDim > 65536) reject(QStringLiteral("\"embed_dim\" is not a positive integer"));
    e.imageEmbeddingSize = sizePair(o, "image_embedding_size");
    e.inputImageSize = sizePair(o, "input_image_size");

    // The matrix is stored flat as 2·F floats, x coefficients then y, where F is the length of row
    // 0. Row 1 must be at least as long, and only its first F values are kept.
    const QJsonValue gaussian = required(o, "gaussian_matrix");
    const QJsonArray rows = gaussian.toArray();
    if (!gaussian.isArray() || rows.size() < 2 || !rows.at(0).isArray())
        reject(QStringLiteral("\"gaussian_matrix\" must hold two rows"));
    const std::vector<float> rowX = floats(rows.at(0), "gaussian_matrix", 1);
    e.numPosFeats = int(rowX.size());
    const std::vector<float> rowY = floats(rows.at(1), "gaussian_matrix", rowX.size());
    // The check 2F ≤ embedDim keeps positionalEncoding's sin and cos halves inside its
    // embedDim-long vector. For example, F = 128 needs embedDim ≥ 256.
    if (2 * e.numPosFeats > e.embedDim) reject(QStringLiteral("\"gaussian_matrix\" is wider than \"embed_dim\" allows"));
    e.gaussianMatrix = rowX;
    e.gaussianMatrix.insert(e.gaussianMatrix.end(), rowY.begin(), rowY.begin() + e.numPosFeats);

    const QJsonValue points = required(o, "point_embeddings");
    const QJsonArray pointRows = points.toArray();
    // Only the first four rows are read, indexed by token label 0…3. Each needs at least embedDim
    // values because encode reads that many.
    if (!points.isArray() || pointRows.size() < 4) reject(QStringLiteral("\"point_embeddings\" must hold four embeddings"));
    for (int i = 0; i < 4; ++i) e.pointEmbeddings.push_back(floats(pointRows.at(i), "point_embeddings", size_t(e.embedDim)));
    e.notAPointEmbed = floats(required(o, "not_a_point_embed"), "not_a_point_embed", size_t(e.embedDim));
    e.noMaskEmbed = floats(required(o, "no_mask_embed"), "no_mask_embed", size_t(e.embedDim));

    const auto [h, w] = e.imageEmbeddingSize;
    // Caps the dense embedding at 2^26 floats. For example, embedDim 256 with a 64×64 grid gives
    // 1,048,576.
    if (int64_t(e.embedDim) * h * w > (int64_t(1) << 26)) reject(QStringLiteral("the dense embedding would be too large"));
    // Built once here, because it depends only on the weights; every encode call returns it
    // unchanged.
    e.cachedDenseEmbedding = MultiArray::zeros({1, e.embedDim, h, w});
    float* dense = e.cachedDenseEmbedding.floatData();
    const size_t plane = size_t(h) * size_t(w);
    for (int c = 0; c < e.embedDim; ++c) std::fill(dense + c * plane, dense + (c + 1) * plane, e.noMaskEmbed[c]);
    return e;
}

std::vector<PromptEncoder::Token> PromptEncoder::tokens(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                                                        const TransformParams& params) const {
    // Keeps the total at kMaxTokens: with a box, 7 points + 2 corners + 1 padding = 10; without, 9
    // points + 1 padding. Extra points drop from the front, so 12 points and no box keep indices
    // 3…11.
    const size_t limit = box ? 7 : 9;
    const size_t first = points.size() > limit ? points.size() - limit : 0;
    std::vector<Token> out;
    for (size_t i = first; i < points.size(); ++i)
        out.push_back({Preprocessor::mapX(points[i].x, params), Preprocessor::mapY(points[i].y, params),
                       points[i].label == SamPointLabel::positive ? 1 : 0});
    if (box) {
        out.push_back({Preprocessor::mapX(box->x0, params), Preprocessor::mapY(box->y0, params), 2});
        out.push_back({Preprocessor::mapX(box->x1, params), Preprocessor::mapY(box->y1, params), 3});
    }
    // An empty prompt still gets a label −1 token, then the padding token, so T is 2. encode
    // ignores the coordinates of any label −1 token.
    if (points.empty() && !box)
        out.push_back({float(inputImageSize.second / 2), float(inputImageSize.first / 2), -1});
    // The trailing padding token is always appended, so every prompt has at least one label −1
    // entry.
    out.push_back({0, 0, -1});
    return out;
}

// Scales px by the input width and py by the height to −1…1 (px 512 of 1024 gives 0). It projects
// onto each gaussian column and takes the sin and cos of 2π times the result. Entries past 2F stay
// 0.
std::vector<float> PromptEncoder::positionalEncoding(float px, float py) const {
    std::vector<float> v(size_t(embedDim), 0.0f);
    const int F = numPosFeats;
    const float xn = (px / float(inputImageSize.second)) * 2.0f - 1.0f;
    const float yn = (py / float(inputImageSize.first)) * 2.0f - 1.0f;
    for (int i = 0; i < F; ++i) {
        const float angle = ((xn * gaussianMatrix[i] + yn * gaussianMatrix[F + i]) * 2.0f) * kPi;
        v[i] = std::sin(angle);
        v[F + i] = std::cos(angle);
    }
    return v;
}

// Each sparse row is notAPointEmbed for label −1. For labels 0…3 it is the positional encoding
// plus that label's learned embedding. The dense part is the cached array.
PromptEncoder::Embeddings PromptEncoder::encode(const std::vector<SamPoint>& points, const std::optional<SamBox>& box,
                                                const TransformParams& params) const {
    const std::vector<Token> toks = tokens(points, box, params);
    MultiArray sparse = MultiArray::zeros({1, int64_t(toks.size()), embedDim});
    float* out = sparse.floatData();
    for (size_t t = 0; t < toks.size(); ++t) {
        float* row = out + t * size_t(embedDim);
        if (toks[t].label == -1) {
            std::copy_n(notAPointEmbed.begin(), embedDim, row);
            continue;
        }
        // The +0.5 moves a coordinate to the pixel centre before encoding, so x 0 is encoded as
        // 0.5.
        const std::vector<float> pe = positionalEncoding(toks[t].x + 0.5f, toks[t].y + 0.5f);
        const std::vector<float>& learned = pointEmbeddings[size_t(toks[t].label)];
        for (int i = 0; i < embedDim; ++i) row[i] = pe[i] + learned[i];
    }
    return {sparse, cachedDenseEmbedding};
}

}  // namespace segmora
