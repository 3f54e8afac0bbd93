// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the prompt encoder: loading weights, the positional encoding, point tokens and broken
// weights.
#include "fixture_models.h"
#include "segmentation/segmora/preprocessor.h"
#include "segmentation/segmora/prompt_encoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace segmora;

namespace {
// Exercises PromptEncoder loaded from the fixture JSON weights. It checks the stored sizes and
// cached dense embedding, and the sinusoidal positional encoding. It checks the fixed-length token
// list built from points and an optional box, and the sparse embedding built from those tokens. It
// also checks the exact messages for malformed weights. Each test parses the fixture afresh
// through fixtureEncoder, so no encoder is shared.
PromptEncoder fixtureEncoder() { return PromptEncoder::fromJson(segmora::test::promptEncoderWeightsJson()); }
}  // namespace

TEST(PromptEncoder, LoadsWeightsAndDenseEmbedding) {
    const PromptEncoder e = fixtureEncoder();
    EXPECT_EQ(e.embedDim, 8);
    EXPECT_EQ(e.numPosFeats, 2);
    EXPECT_EQ(e.imageEmbeddingSize, std::make_pair(4, 4));
    EXPECT_EQ(e.cachedDenseEmbedding.shape(), (std::vector<int64_t>{1, 8, 4, 4}));
    const std::vector<float> dense = e.cachedDenseEmbedding.toFloatVector();
    // Offset 5 is row 1, column 1 of the 4 × 4 grid in each 16-value channel plane. Channel c is
    // expected to hold c there.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(dense[size_t(c) * 16 + 5], float(c));
}

TEST(PromptEncoder, PositionalEncodingUsesTheSinglePrecisionConstant) {
    const PromptEncoder e = fixtureEncoder();
    // (512, 256) → xn = 0, yn = −0.5.
    std::vector<float> v = e.positionalEncoding(512, 256);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    // The 1e-12 tolerance only passes if the angle uses the float constant 3.1415925, not a more
    // exact π.
    EXPECT_NEAR(v[1], std::sin(-3.1415925f), 1e-12);
    EXPECT_EQ(v[4] + v[5] + v[6] + v[7], 0.0f);
    // At xn = 0.5 the angle is the constant itself: sin is +1.5e-7, where float π would give −8.7e-8.
    v = e.positionalEncoding(768, 512);
    EXPECT_GT(v[0], 1.4e-7f);
    EXPECT_LT(v[0], 1.6e-7f);
}

TEST(PromptEncoder, TokensKeepTheLastPointsAndAlwaysPad) {
    const PromptEncoder e = fixtureEncoder();
    // Scale 1 and zero padding leave coordinates unchanged, so token positions equal the input
    // points.
    const TransformParams identity{1, 0, 0, 1024, 1024, 1024};
    std::vector<SamPoint> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({double(i), double(i), SamPointLabel::positive});
    // Tokens are capped at 10 and always end with a padding token labelled −1. With twelve points
    // and no box, only the last nine points fit, so the first token is point 3.
    auto tokens = e.tokens(twelve, std::nullopt, identity);
    ASSERT_EQ(tokens.size(), 10u);
    EXPECT_EQ(tokens.front().x, 3.0f);  // the last nine points
    EXPECT_EQ(tokens[8].x, 11.0f);
    EXPECT_EQ(tokens[9].label, -1);

    // A box takes two tokens, its corners labelled 2 and 3, placed after the points. That leaves
    // room for only the last seven points: 7 + 2 + 1 padding = 10.
    tokens = e.tokens(twelve, SamBox{1, 2, 3, 4}, identity);
    ASSERT_EQ(tokens.size(), 10u);
    EXPECT_EQ(tokens.front().x, 5.0f);  // the last seven points
    EXPECT_EQ(tokens[7].label, 2);
    EXPECT_EQ(tokens[8].label, 3);
    EXPECT_EQ(tokens[8].y, 4.0f);

    // With no points and no box, the centre (512, 512) is used with label −1, followed by the
    // padding token, giving 2 tokens.
    tokens = e.tokens({}, std::nullopt, identity);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].x, 512.0f);
    EXPECT_EQ(tokens[0].label, -1);

    const auto embedded = e.encode(twelve, std::nullopt, identity);
    EXPECT_EQ(embedded.sparse.shape(), (std::vector<int64_t>{1, 10, 8}));
    const std::vector<float> sparse = embedded.sparse.toFloatVector();
    // Positive point: encoding + 20; padding token: not-a-point.
    const std::vector<float> pe = e.positionalEncoding(3.5f, 3.5f);
    EXPECT_FLOAT_EQ(sparse[0], pe[0] + 20);
    EXPECT_FLOAT_EQ(sparse[7], 20);
    // Token 9 is the padding token, so its features come from the not-a-point embedding.
    EXPECT_EQ(sparse[9 * 8 + 3], -1.0f);
}

TEST(PromptEncoder, RejectsBrokenWeights) {
    const QJsonObject good = QJsonDocument::fromJson(segmora::test::promptEncoderWeightsJson()).object();
    // Both lambdas copy the good object, so each case breaks exactly one key.
    auto without = [&](const char* key) {
        QJsonObject o = good;
        o.remove(QLatin1String(key));
        return QJsonDocument(o).toJson();
    };
    auto with = [&](const char* key, QJsonValue v) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), v);
        return QJsonDocument(o).toJson();
    };
    // Parse failures and structural failures both raise PromptEncoderWeightsError. Each one is
    // matched on its full what() text.
    const std::pair<QByteArray, std::string> cases[] = {
        {without("embed_dim"), "Invalid prompt encoder weights: missing key \"embed_dim\""},
        {without("no_mask_embed"), "Invalid prompt encoder weights: missing key \"no_mask_embed\""},
        {with("image_embedding_size", QJsonArray{64}), "Invalid prompt encoder weights: \"image_embedding_size\" must hold at least two integers"},
        {with("not_a_point_embed", QJsonArray{1, 2}), "Invalid prompt encoder weights: \"not_a_point_embed\" has 2 values, needs 8"},
        {with("point_embeddings", QJsonArray{QJsonArray{1}}), "Invalid prompt encoder weights: \"point_embeddings\" must hold four embeddings"},
        {"{\"embed_dim\": ", "Prompt encoder weights are not JSON: unterminated object"},
        {"[1, 2]", "Invalid prompt encoder weights: not a JSON object"},
    };
    for (const auto& [json, text] : cases) {
        try {
            PromptEncoder::fromJson(json);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const PromptEncoderWeightsError& e) {
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
    // An unreadable weights file raises the same error type as malformed content.
    EXPECT_THROW(PromptEncoder::fromFile("/nonexistent/weights.json"), PromptEncoderWeightsError);
}
