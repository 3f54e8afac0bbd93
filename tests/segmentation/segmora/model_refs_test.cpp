// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of point labels, error texts, runtime configuration and finding model files in the models
// folders.
#include "fixture_models.h"
#include "segmentation/segmora/model_refs.h"

#include <gtest/gtest.h>

using namespace segmora;

// Raw 1 and 0 map to the two labels, and any other value yields an empty optional. Hashing a label
// must equal hashing its raw int.
TEST(SamPointLabel, FromRawValue) {
    EXPECT_EQ(samPointLabelFromRawValue(1), SamPointLabel::positive);
    EXPECT_EQ(samPointLabelFromRawValue(0), SamPointLabel::negative);
    EXPECT_FALSE(samPointLabelFromRawValue(2).has_value());
    EXPECT_FALSE(samPointLabelFromRawValue(-1).has_value());
    EXPECT_EQ(std::hash<SamPointLabel>()(SamPointLabel::positive), std::hash<int>()(1));
}

// Each factory's text, with its argument appended where it takes one, must match description() and
// what() exactly.
TEST(SamError, Descriptions) {
    struct Case {
        SamError error;
        const char* text;
    } cases[] = {
        {SamError::invalidModelOutput("x"), "Invalid model output: x"},
        {SamError::preprocessingFailed("y"), "Preprocessing failed: y"},
        {SamError::postprocessingFailed("z"), "Postprocessing failed: z"},
        {SamError::imageNotSet(), "Image not set. Call setImage() first."},
        {SamError::modelNotFound(), "Model files not found in bundle"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

// Each compute-unit preference maps to one fixed configuration value whatever the fp16 flag is,
// and low-precision GPU accumulation stays enabled in both cases. A default RuntimeConfig prefers
// the best available units with FP16 on.
TEST(ModelConfiguration, ComputeUnitMapping) {
    using U = RuntimeConfig::ComputeUnits;
    using M = ModelConfiguration::ComputeUnits;
    const std::pair<U, M> cases[] = {{U::cpuOnly, M::cpuOnly}, {U::gpuPreferred, M::cpuAndGPU},
                                     {U::neuralEnginePreferred, M::cpuAndNeuralEngine}, {U::bestAvailable, M::all}};
    for (auto [units, expected] : cases) {
        for (bool fp16 : {true, false}) {
            const auto c = ModelConfiguration::from({units, fp16});
            EXPECT_EQ(c.computeUnits, expected);
            EXPECT_TRUE(c.allowLowPrecisionAccumulationOnGPU);
        }
    }
    const RuntimeConfig defaults;
    EXPECT_EQ(defaults.computeUnits, U::bestAvailable);
    EXPECT_TRUE(defaults.enableFP16);
}

// Every test gets its own temporary folder. touch writes a one-byte placeholder, since the tests
// expect lookup to accept any contents, and dirs makes that folder the only place searched.
class ModelRefs : public ::testing::Test {
protected:
    segmora::test::FixtureFolder folder;
    void touch(const QString& name) { folder.text(name, "x"); }
    QStringList dirs() const { return {folder.path()}; }
};

// Encoder and decoder alone are enough for MobileSAM. The optional weights path is reported only
// after a fresh lookup, once the file exists.
TEST_F(ModelRefs, MobileSamWithAndWithoutWeights) {
    touch("mobile_sam_encoder.pt");
    touch("mobile_sam_decoder.pt");
    SamModelRef ref = SamModelRef::fromResources(dirs());
    EXPECT_EQ(ref.encoderURL, folder.file("mobile_sam_encoder.pt"));
    EXPECT_EQ(ref.decoderURL, folder.file("mobile_sam_decoder.pt"));
    EXPECT_EQ(ref.inputSize, 1024);
    EXPECT_EQ(ref.modelType, ModelType::mobileSam);
    EXPECT_FALSE(ref.promptEncoderWeightsURL.has_value());

    touch("mobile_sam_prompt_encoder_weights.json");
    ref = SamModelRef::fromResources(dirs());
    ASSERT_TRUE(ref.promptEncoderWeightsURL.has_value());
    EXPECT_EQ(*ref.promptEncoderWeightsURL, folder.file("mobile_sam_prompt_encoder_weights.json"));
}

// An encoder plus weights but no decoder is not a complete set, so fromResources must throw with
// kind modelNotFound.
TEST_F(ModelRefs, MissingRequiredFileIsModelNotFound) {
    touch("mobile_sam_encoder.pt");
    touch("mobile_sam_prompt_encoder_weights.json");
    try {
        SamModelRef::fromResources(dirs());
        FAIL() << "expected modelNotFound";
    } catch (const SamError& e) {
        EXPECT_EQ(e.kind(), SamError::Kind::modelNotFound);
        EXPECT_EQ(e.description(), "Model files not found in bundle");
    }
    // Two of the three SAM2 parts are still not enough, and a FastSAM name with no file of its own
    // also throws.
    touch("SAM2TinyImageEncoderFLOAT16.pt");
    touch("SAM2TinyMaskDecoderFLOAT16.pt");
    EXPECT_THROW(Sam2ModelRef::fromResources(dirs()), SamError);
    EXPECT_THROW(FastSamModelRef::fromResource("FastSAM-s", dirs()), SamError);
}

// All three SAM2Tiny FLOAT16 parts are found from the prefix. Asking for SAM2Small, which has no
// files, throws.
TEST_F(ModelRefs, Sam2ByPrefix) {
    for (const char* part : {"ImageEncoderFLOAT16", "PromptEncoderFLOAT16", "MaskDecoderFLOAT16"})
        touch(QStringLiteral("SAM2Tiny%1.pt").arg(QLatin1String(part)));
    const Sam2ModelRef ref = Sam2ModelRef::fromResources(dirs());
    EXPECT_EQ(ref.promptEncoderURL, folder.file("SAM2TinyPromptEncoderFLOAT16.pt"));
    EXPECT_EQ(ref.inputSize, 1024);
    EXPECT_EQ(rawValue(ref.modelType), "SAM2Tiny");
    EXPECT_THROW(Sam2ModelRef::fromPrefix("SAM2Small", dirs()), SamError);
}

// The .torchscript file is used while it is the only one. Once a .pt of the same name exists, the
// .pt is chosen.
TEST_F(ModelRefs, FastSamPackageFormFoundWhenCompiledFormAbsent) {
    touch("FastSAM-s.torchscript");
    EXPECT_EQ(FastSamModelRef::fromResource("FastSAM-s", dirs()).detectorURL, folder.file("FastSAM-s.torchscript"));
    touch("FastSAM-s.pt");
    EXPECT_EQ(FastSamModelRef::fromResource("FastSAM-s", dirs()).detectorURL, folder.file("FastSAM-s.pt"));
}

TEST_F(ModelRefs, SearchOrderAndEnvironmentOverride) {
    segmora::test::FixtureFolder second;
    second.text("mobile_sam_encoder.pt", "x");
    second.text("mobile_sam_decoder.pt", "x");
    touch("mobile_sam_decoder.pt");
    // Files are looked up one by one, first folder first.
    const SamModelRef ref = SamModelRef::fromResources({folder.path(), second.path()});
    // Each file is resolved on its own: the encoder exists only in the second folder, while the
    // decoder is taken from the first folder even though the second also has one.
    EXPECT_EQ(ref.encoderURL, second.file("mobile_sam_encoder.pt"));
    EXPECT_EQ(ref.decoderURL, folder.file("mobile_sam_decoder.pt"));

    // TESSIVO_MODELS_DIR puts that folder first in the default search list, so a call to
    // fromResources with no argument finds the second folder's encoder. Unsetting it restores a
    // default list whose first entry ends in /models.
    qputenv("TESSIVO_MODELS_DIR", second.path().toUtf8());
    EXPECT_EQ(defaultModelDirectories().first(), second.path());
    EXPECT_EQ(SamModelRef::fromResources().encoderURL, second.file("mobile_sam_encoder.pt"));
    qunsetenv("TESSIVO_MODELS_DIR");
    EXPECT_TRUE(defaultModelDirectories().first().endsWith("/models"));
    // A name that is a path never escapes the models folders.
    EXPECT_FALSE(findModelResource("../x", "pt", dirs()).has_value());
}
