// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the SAM 2 session on scripted models: encoder outputs forwarded, the default centre
// prompt, tolerant names and errors.
#include "fixture_models.h"
#include "segmentation/segmora/sam2_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace segmora;
using segmora::test::FixtureFolder;

namespace {

// Runs Sam2Session against tiny TorchScript models written into the fixture folder. The encoder
// average-pools the image, the prompt encoders pass point coordinates through, and the decoder
// draws discs around the first sparse coordinate with fixed scores. This lets the path from image
// to encoder outputs, prompt inputs, decoder and ranked masks be checked by numbers. Variants with
// renamed, unnamed or missing outputs check how the session matches names and reports errors.
// ref() writes each encoder, prompt encoder and decoder trio under fresh serial-numbered file
// names.
const char* kEncoder = R"(
def forward(self, image):
    e = torch.avg_pool2d(image, [16, 16])
    return {"image_embedding": e, "high_res_feats_0": torch.avg_pool2d(image, [4, 4]), "high_res_feats_1": e * 2.0}
)";
// The only output is named "features", so no output carries the name image_embedding.
const char* kOddEncoder = R"(
def forward(self, image):
    return {"features": torch.avg_pool2d(image, [16, 16])}
)";
// An empty output dictionary leaves nothing to extract as the image embedding.
const char* kEmptyEncoder = R"(
def forward(self, image):
    out: Dict[str, Tensor] = {}
    return out
)";
// The sparse embedding carries the point coordinates through to the decoder.
const char* kPromptEncoder = R"(
def forward(self, points, labels, boxes, mask_input):
    return {"sparse_embeddings": points, "dense_embeddings": mask_input}
)";
// These input names differ from kPromptEncoder's, and the output is an unnamed pair rather than a
// dictionary.
const char* kTuplePromptEncoder = R"(
def forward(self, point_coords, point_labels, boxes, masks, has_mask_input):
    return (point_coords, masks)
)";
// It returns neither embedding, so the decoder is left without its sparse input.
const char* kSilentPromptEncoder = R"(
def forward(self, points, labels):
    return {"something": points}
)";

// Four scores are returned. The session is expected to keep the best three in descending order
// (0.95, 0.95, 0.9) and drop 0.5. namedOutputs selects a dictionary or a positional pair.
std::string decoder(bool namedOutputs) {
    return segmora::test::discsHelperSource() + R"(
def forward(self, image_embedding, high_res_feats_0, sparse_embedding, dense_embedding):
    m = self.discs(float(sparse_embedding[0, 0, 0]), float(sparse_embedding[0, 0, 1]))
    s = torch.tensor([[0.5, 0.9, 0.95, 0.95]])
)" + (namedOutputs ? "    return {\"low_res_masks\": m, \"scores\": s}\n" : "    return (m, s)\n");
}

}  // namespace

class Sam2Test : public ::testing::Test {
protected:
    FixtureFolder folder;
    Sam2ModelRef ref(const char* encoder = kEncoder, const char* prompt = kPromptEncoder, bool namedOutputs = true) {
        // The counter is static, so every call within the process gets distinct file names.
        static int serial = 0;
        const QString n = QString::number(serial++);
        Sam2ModelRef r;
        r.imageEncoderURL = folder.model("enc" + n + ".pt", encoder);
        r.promptEncoderURL = folder.model("prompt" + n + ".pt", prompt);
        r.maskDecoderURL = folder.model("dec" + n + ".pt", decoder(namedOutputs));
        return r;
    }
};

TEST_F(Sam2Test, EncoderOutputsAreForwardedToTheDecoder) {
    Sam2Session session(ref());
    session.setImage(tessivo::test::gradientPhoto(400, 300));
    ASSERT_TRUE(session.hasImage());
    EXPECT_EQ(session.cachedEncoderOutputs->size(), 3u);
    // 16 × 16 pooling of the 1024 canvas gives a 64 × 64 grid with the image's three channels.
    EXPECT_EQ(session.cachedEmbedding->shape(), (std::vector<int64_t>{1, 3, 64, 64}));
    // On 400 × 300 the scale is 2.56 and padY is 128. So (200, 150) maps to (512, 384 + 128) =
    // (512, 512), the canvas centre.
    const SamResult r = session.predict({{200, 150, SamPointLabel::positive}});
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_EQ(r.scores, (std::vector<float>{0.95f, 0.95f, 0.9f}));
    // Masks come back at the scaled image size, 400 · 2.56 by 300 · 2.56 = 1024 × 768, without the
    // padding.
    EXPECT_EQ(r.masks[0].width, 1024);
    EXPECT_EQ(r.masks[0].height, 768);
    EXPECT_GE(r.masks[0].alpha[size_t(384) * 1024 + 512], 128);
    EXPECT_LT(r.masks[0].alpha[size_t(384) * 1024 + 512 + 260], 128);
}

TEST_F(Sam2Test, PromptWithoutPointsUsesTheCentre) {
    Sam2Session session(ref());
    session.setImage(tessivo::test::gradientPhoto(400, 300));
    // Without points the SAM 2 prompt is the centre (512, 512) labelled 1 with an all-zero box,
    // unlike the −1 label of the MobileSAM path.
    const FeatureMap in = session.promptInputs({}, std::nullopt, std::nullopt);
    EXPECT_EQ(in.at("points").toFloatVector(), (std::vector<float>{512, 512}));
    EXPECT_EQ(in.at("point_labels").toFloatVector(), (std::vector<float>{1}));
    EXPECT_EQ(in.at("boxes").toFloatVector(), (std::vector<float>{0, 0, 0, 0}));
    // The box maps through the same transform: (0, 0, 400, 300) becomes (0, 0 + 128, 1024, 768 +
    // 128).
    const FeatureMap boxed = session.promptInputs({}, SamBox{0, 0, 400, 300}, std::nullopt);
    EXPECT_EQ(boxed.at("boxes").toFloatVector(), (std::vector<float>{0, 128, 1024, 896}));
    EXPECT_EQ(session.predict({}).masks.size(), 3u);
}

TEST_F(Sam2Test, TolerantNames) {
    // An encoder naming its output otherwise, a prompt encoder and decoder returning unnamed pairs.
    Sam2Session session(ref(kOddEncoder, kTuplePromptEncoder, false));
    session.setImage(tessivo::test::gradientPhoto(400, 300));
    // An output with an unexpected name is still cached under its own name.
    EXPECT_EQ(session.cachedEncoderOutputs->count("features"), 1u);
    // The decoder needs high_res_feats_0, which this encoder lacks: the decoder's own error.
    EXPECT_THROW(session.predict({}), ModelRuntimeError);

    const std::string decoderWithoutFeats = segmora::test::discsHelperSource() + R"(
def forward(self, features, sparse_embedding, dense_embedding):
    return (self.discs(float(sparse_embedding[0, 0, 0]), 512.0), torch.tensor([[0.1, 0.2, 0.3, 0.4]]))
)";
    // This decoder asks for "features" by name and returns an unnamed pair. The scores 0.1 to 0.4
    // come back as the top three, 0.4, 0.3, 0.2, so the second element is read as scores.
    Sam2ModelRef r = ref(kOddEncoder, kTuplePromptEncoder, false);
    r.maskDecoderURL = folder.model("unnamed.pt", decoderWithoutFeats);
    Sam2Session unnamed(r);
    unnamed.setImage(tessivo::test::gradientPhoto(400, 300));
    EXPECT_EQ(unnamed.predict({}).scores, (std::vector<float>{0.4f, 0.3f, 0.2f}));
}

TEST_F(Sam2Test, Errors) {
    auto expectSamError = [](const std::function<void()>& call, const QString& text) {
        try {
            call();
            ADD_FAILURE() << "expected " << text.toStdString();
        } catch (const SamError& e) {
            EXPECT_EQ(e.description(), text);
        }
    };
    Sam2Session session(ref());
    expectSamError([&] { session.predict({}); }, "Image not set. Call setImage() first.");
    session.setImage(tessivo::test::gradientPhoto(64, 64));
    // clearImage drops the cached embedding, so predict fails as if no image had ever been set.
    session.clearImage();
    expectSamError([&] { session.predict({}); }, "Image not set. Call setImage() first.");
    expectSamError([&] { session.setImage(QImage()); }, "Preprocessing failed: Failed to resize and pad image");

    Sam2Session empty(ref(kEmptyEncoder));
    expectSamError([&] { empty.setImage(tessivo::test::gradientPhoto(64, 64)); },
                   "Invalid model output: Could not extract image embeddings");
    // The transform is stored before the encoder output is read, so it survives the failed
    // extraction while hasImage stays false.
    EXPECT_TRUE(empty.transformParams.has_value());
    EXPECT_FALSE(empty.hasImage());

    // No embeddings from the prompt encoder: a warning, then the decoder fails for want of them.
    Sam2Session silent(ref(kEncoder, kSilentPromptEncoder));
    silent.setImage(tessivo::test::gradientPhoto(64, 64));
    try {
        silent.predict({});
        ADD_FAILURE();
    } catch (const ModelRuntimeError& e) {
        // The decoder's own runtime error names the input it lacks.
        EXPECT_NE(std::string(e.what()).find("sparse_embedding"), std::string::npos);
    }

    Sam2ModelRef r = ref();
    r.maskDecoderURL = folder.model("nomasks.pt", R"(
def forward(self, image_embedding):
    return {"b": image_embedding, "a": image_embedding}
)");
    Sam2Session noMasks(r);
    noMasks.setImage(tessivo::test::gradientPhoto(64, 64));
    // The decoder emits "b" then "a", but the message lists the available keys as "a, b".
    expectSamError([&] { noMasks.predict({}); },
                   "Invalid model output: Missing masks or iou_predictions from decoder. Available keys: a, b");

    // A search folder without the model's files gives a SamError, not a runtime error.
    expectSamError([&] { Sam2Session::fromResources("SAM2Tiny", {}, {folder.path()}); }, "Model files not found in bundle");
    // A missing encoder file fails at construction, with the runtime's own error.
    EXPECT_THROW(Sam2Session(Sam2ModelRef{folder.file("x.pt"), r.promptEncoderURL, r.maskDecoderURL}), ModelRuntimeError);
}
