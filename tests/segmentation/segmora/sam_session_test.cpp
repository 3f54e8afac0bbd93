// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the MobileSAM session on scripted models: end to end, raw prompt inputs, the embedded
// prompt path and errors.
#include "fixture_models.h"
#include "segmentation/segmora/sam_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace segmora;
using segmora::test::FixtureFolder;

// Drives SamSession through scripted encoder and decoder models. rawRef pairs the encoder with a
// decoder that takes raw point coordinates. embeddedRef adds a prompt-encoder weights file and a
// decoder that takes sparse and dense embeddings, so the session encodes prompts itself. setImage
// must run first: it caches the embedding and transform that decoderInputs and predict rely on,
// until clearImage or a failed setImage drops them.
class SamSessionTest : public ::testing::Test {
protected:
    FixtureFolder folder;
    SamModelRef rawRef() {
        return SamModelRef(folder.model("mobile_sam_encoder.pt", test::samEncoderSource()),
                           folder.model("mobile_sam_decoder.pt", test::samRawDecoderSource()));
    }
    SamModelRef embeddedRef() {
        // The extra arguments are the model size 1024 and the weights file, whose presence
        // switches the session to the embedded prompt path.
        return SamModelRef(folder.model("mobile_sam_encoder.pt", test::samEncoderSource()),
                           folder.model("embedded_decoder.pt", test::samEmbeddedDecoderSource()), 1024,
                           folder.text("weights.json", test::promptEncoderWeightsJson()));
    }
};

TEST_F(SamSessionTest, PhotoSegmentsEndToEnd) {
    SamSession session(rawRef());
    EXPECT_FALSE(session.hasImage());
    session.setImage(tessivo::test::gradientPhoto(4032, 3024));
    ASSERT_TRUE(session.hasImage());
    EXPECT_EQ(session.cachedEmbedding->shape(), (std::vector<int64_t>{1, 3, 64, 64}));
    // 4032 × 3024 scales to 1024 × 768, leaving (1024 − 768)/2 = 128 rows of padding above and
    // below.
    EXPECT_EQ(session.transformParams->padY, 128);

    // A point at the photo centre maps to model (512, 512); the three best discs come back.
    const SamResult r = session.predict({{2016, 1512, SamPointLabel::positive}});
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_EQ(r.scores, (std::vector<float>{0.95f, 0.95f, 0.9f}));
    const SamMask& best = r.masks[0];  // radius 200 model pixels
    // 3024 · 1024/4032 = 768: the mask is cropped to the image, not the padded canvas.
    EXPECT_EQ(best.width, 1024);
    EXPECT_EQ(best.height, 768);
    auto alphaAt = [&](const SamMask& m, int x, int y) { return int(m.alpha[size_t(y) * m.width + x]); };
    EXPECT_EQ(alphaAt(best, 512, 384), 255);
    // 260 pixels right of the centre lies outside the radius-200 disc but inside the radius-300
    // one. 150 pixels lies outside the radius-100 disc.
    EXPECT_EQ(alphaAt(best, 512 + 260, 384), 0);
    EXPECT_GE(alphaAt(r.masks[1], 512 + 260, 384), 128);  // radius 300
    EXPECT_LT(alphaAt(r.masks[2], 512 + 150, 384), 128);  // radius 100
    // The best mask's image is written into the fixture folder; nothing reads it back.
    best.cgImage.save(folder.file("best.png"));
}

TEST_F(SamSessionTest, RawPromptInputs) {
    SamSession session(rawRef());
    session.setImage(tessivo::test::gradientPhoto(1000, 333));
    // The raw path with no prompt sends the centre labelled −1. has_mask_input is 0 and mask_input
    // is a 1 × 1 × 256 × 256 tensor.
    FeatureMap in = session.decoderInputs({}, std::nullopt, std::nullopt);
    EXPECT_EQ(in.at("point_coords").toFloatVector(), (std::vector<float>{512, 512}));
    EXPECT_EQ(in.at("point_labels").toFloatVector(), (std::vector<float>{-1}));
    EXPECT_EQ(in.at("has_mask_input").toFloatVector(), (std::vector<float>{0}));
    EXPECT_EQ(in.at("mask_input").shape(), (std::vector<int64_t>{1, 1, 256, 256}));

    SamMask previous;
    previous.width = previous.height = 4;
    previous.alpha.assign(16, 255);
    in = session.decoderInputs({{10, 20, SamPointLabel::negative}}, SamBox{0, 0, 1000, 333}, previous);
    EXPECT_EQ(in.at("point_labels").toFloatVector(), (std::vector<float>{0, 2, 3}));
    // Index 5 is the y of the third coordinate, the box's bottom-right corner: 333 · 1.024 + 342.
    EXPECT_EQ(in.at("point_coords").toFloatVector()[5], float(333 * double(1.024f) + 342));
    // A previous mask sets has_mask_input to 1, and its alpha 255 arrives in mask_input as 1.0.
    EXPECT_EQ(in.at("has_mask_input").toFloatVector(), (std::vector<float>{1}));
    EXPECT_EQ(in.at("mask_input").toFloatVector()[0], 1.0f);
    // A mask input goes through the decoder like any prompt.
    EXPECT_EQ(session.predict({{500, 166, SamPointLabel::positive}}, std::nullopt, previous).masks.size(), 3u);
}

TEST_F(SamSessionTest, EmbeddedPromptPath) {
    SamSession session(embeddedRef());
    // A weights URL in the ref loads a prompt encoder at construction.
    ASSERT_TRUE(session.promptEncoder.has_value());
    session.setImage(tessivo::test::gradientPhoto(400, 300));
    std::vector<SamPoint> twelve(12, SamPoint{200, 150, SamPointLabel::positive});
    const FeatureMap in = session.decoderInputs(twelve, std::nullopt, std::nullopt);
    // Twelve points are cut to the 10-token limit, with 8 features each. The dense input is the 1
    // × 8 × 4 × 4 no-mask embedding. No raw point inputs are sent on this path.
    EXPECT_EQ(in.at("sparse_embeddings").shape(), (std::vector<int64_t>{1, 10, 8}));
    EXPECT_EQ(in.at("dense_embeddings").shape(), (std::vector<int64_t>{1, 8, 4, 4}));
    EXPECT_EQ(in.count("point_coords"), 0u);
    const SamResult r = session.predict(twelve);
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_EQ(r.masks[0].width, 1024);
    EXPECT_EQ(r.masks[0].height, 768);
}

TEST_F(SamSessionTest, Errors) {
    auto expectSamError = [](const std::function<void()>& call, const QString& text) {
        try {
            call();
            ADD_FAILURE() << "expected " << text.toStdString();
        } catch (const SamError& e) {
            EXPECT_EQ(e.description(), text);
        }
    };
    SamSession session(rawRef());
    expectSamError([&] { session.predict({}); }, "Image not set. Call setImage() first.");
    session.setImage(tessivo::test::gradientPhoto(64, 64));
    session.clearImage();
    expectSamError([&] { session.predict({}); }, "Image not set. Call setImage() first.");
    session.setImage(tessivo::test::gradientPhoto(64, 64));
    // A setImage that fails after a successful one clears the earlier image, as hasImage then
    // confirms.
    expectSamError([&] { session.setImage(QImage()); }, "Preprocessing failed: Failed to resize and pad image");
    EXPECT_FALSE(session.hasImage());  // a failed setImage leaves no image

    const QString encoderWithoutEmbeddings =
        folder.model("bad_encoder.pt", "def forward(self, image):\n    return {\"features\": image}\n");
    SamSession noEmbedding(SamModelRef(encoderWithoutEmbeddings, rawRef().decoderURL));
    expectSamError([&] { noEmbedding.setImage(tessivo::test::gradientPhoto(64, 64)); },
                   "Invalid model output: Missing image_embeddings from encoder");
    EXPECT_FALSE(noEmbedding.hasImage());

    const QString decoderWithoutScores = folder.model("bad_decoder.pt", R"(
def forward(self, image_embeddings, point_coords, point_labels, mask_input, has_mask_input):
    return {"masks": mask_input}
)");
    SamSession noScores(SamModelRef(rawRef().encoderURL, decoderWithoutScores));
    noScores.setImage(tessivo::test::gradientPhoto(64, 64));
    // Unlike the SAM 2 message, this one does not list the keys that were returned.
    expectSamError([&] { noScores.predict({}); }, "Invalid model output: Missing masks or iou_predictions from decoder");

    // Loading failures are the runtime's or the weights file's own errors.
    EXPECT_THROW(SamSession(SamModelRef(folder.file("absent.pt"), rawRef().decoderURL)), ModelRuntimeError);
    SamModelRef badWeights = rawRef();
    // The weights file is parsed at construction, so broken JSON fails there with
    // PromptEncoderWeightsError.
    badWeights.promptEncoderWeightsURL = folder.text("broken.json", "{");
    EXPECT_THROW(SamSession{badWeights}, PromptEncoderWeightsError);
}
