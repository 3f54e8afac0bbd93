// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the model runtime: strided reads, named inputs and outputs, input descriptions from
// metadata, and runtime errors.
#include "fixture_models.h"
#include "segmentation/segmora/model_runtime.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace segmora;
using segmora::test::FixtureFolder;

// Strides count elements, so view index (i, j) reads buffer[i·1 + j·2]: row 0 is 0, 2, 4 and row 1
// is 1, 3, 5. Reads of float64 and float16 sources are converted to float.
TEST(MultiArray, DenseReadFollowsStridesAndConvertsTypes) {
    // A [2, 3] view of a [3, 2] buffer (transposed): strides (1, 2).
    float buffer[6] = {0, 1, 2, 3, 4, 5};
    const MultiArray view = MultiArray::wrap({2, 3}, {1, 2}, ElementType::float32, buffer, nullptr);
    EXPECT_EQ(view.toFloatVector(), (std::vector<float>{0, 2, 4, 1, 3, 5}));
    double doubles[3] = {0.5, -1.25, 3};
    EXPECT_EQ(MultiArray::wrap({3}, {1}, ElementType::float64, doubles, nullptr).toFloatVector(),
              (std::vector<float>{0.5f, -1.25f, 3.0f}));
    uint16_t halves[2] = {0x3C00, 0xC000};  // 1.0, −2.0
    EXPECT_EQ(MultiArray::wrap({2}, {1}, ElementType::float16, halves, nullptr).toFloatVector(), (std::vector<float>{1, -2}));
    // zeros is dense and row-major, so (1, 0) on a 2×2 array lands at flat index 2. A negative
    // dimension throws invalid_argument.
    MultiArray a = MultiArray::zeros({2, 2});
    a.setValue({1, 0}, 7);
    EXPECT_EQ(a.toFloatVector(), (std::vector<float>{0, 0, 7, 0}));
    EXPECT_THROW(MultiArray::zeros({-1}), std::invalid_argument);
    EXPECT_EQ(shapeText({1, 4, 256}), "[1, 4, 256]");
}

TEST(ModelRuntime, NamedInputsAndOutputsInEveryForm) {
    FixtureFolder folder;
    const ModelConfiguration config;
    // Dictionary outputs are named by key; extra inputs are ignored; defaults fill missing ones.
    auto dict = Model::load(folder.model("dict.pt", R"(
def forward(self, b, a, scale: float = 2.0):
    return {"sum": a + b * scale, "t": a.t().contiguous().t(), "h": a.half(), "d": b.double()}
)"), config);
    // The names follow the forward parameters in declaration order, and scale is listed even
    // though it has a default.
    EXPECT_EQ(dict->inputNames(), (std::vector<std::string>{"b", "a", "scale"}));
    // With the default scale, sum = a + 2·b gives 3 to 6. The input "unused" matches no parameter
    // and is dropped. "t" is a non-contiguous view that still reads back in logical order, while
    // "h" and "d" keep half and double element types.
    const FeatureMap out = dict->predict({{"a", MultiArray::fromFloats({2, 2}, {1, 2, 3, 4})},
                                          {"b", MultiArray::fromFloats({2, 2}, {1, 1, 1, 1})},
                                          {"unused", MultiArray::zeros({1})}});
    EXPECT_EQ(out.at("sum").toFloatVector(), (std::vector<float>{3, 4, 5, 6}));
    EXPECT_EQ(out.at("t").toFloatVector(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FALSE(out.at("t").isDense());
    EXPECT_EQ(out.at("h").elementType(), ElementType::float16);
    EXPECT_EQ(out.at("h").toFloatVector(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(out.at("d").elementType(), ElementType::float64);

    // Scalars given as one-element arrays.
    EXPECT_EQ(dict->predict({{"a", MultiArray::zeros({1})}, {"b", MultiArray::filled({1}, 1)}, {"scale", MultiArray::filled({1}, 5)}})
                  .at("sum").toFloatVector(), (std::vector<float>{5}));

    // Tuples are named "output_i", or by the archive's "output_names".
    const std::string tupleSource = R"(
def forward(self, x):
    return (x + 1.0, (x * 2.0, x))
)";
    // Nested tuples are flattened in order, so x = 3 gives output_0 = 4, output_1 = 6 and output_2
    // = 3.
    auto tuple = Model::load(folder.model("tuple.pt", tupleSource), config);
    FeatureMap t = tuple->predict({{"x", MultiArray::filled({1}, 3)}});
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t.at("output_0").toFloatVector()[0], 4);
    EXPECT_EQ(t.at("output_1").toFloatVector()[0], 6);
    EXPECT_EQ(t.at("output_2").toFloatVector()[0], 3);
    // output_names renames only as many outputs as it lists; the third output keeps its positional
    // name output_2.
    auto named = Model::load(folder.model("named.pt", tupleSource, {{"output_names", QJsonArray{"masks", "scores"}}}), config);
    t = named->predict({{"x", MultiArray::filled({1}, 3)}});
    EXPECT_TRUE(t.count("masks") && t.count("scores") && t.count("output_2"));
}

TEST(ModelRuntime, InputDescriptionFromMetadata) {
    FixtureFolder folder;
    const std::string source = "def forward(self, image):\n    return image\n";
    // Without metadata, each forward parameter is still described as a multi-array of unknown
    // shape. A name that is not a parameter gets no description.
    auto bare = Model::load(folder.model("bare.pt", source), {});
    ASSERT_TRUE(bare->inputDescription("image").has_value());
    EXPECT_EQ(bare->inputDescription("image")->kind, InputDescription::Kind::multiArray);
    EXPECT_TRUE(bare->inputDescription("image")->shape.empty());
    EXPECT_FALSE(bare->inputDescription("pixels").has_value());

    // imgsz of 640×640 yields the full [1, 3, 640, 640] shape, and other keys such as task stay
    // readable through metadata().
    auto yolo = Model::load(folder.model("yolo.pt", source, {{"imgsz", QJsonArray{640, 640}}, {"task", "segment"}}), {});
    EXPECT_EQ(yolo->inputDescription("image")->shape, (std::vector<int64_t>{1, 3, 640, 640}));
    EXPECT_EQ(yolo->metadata().value("task").toString(), "segment");

    // input_kind "image" with input_size 320 turns the description into an image whose pixel width
    // is 320.
    auto image = Model::load(folder.model("img.pt", source, {{"input_size", 320}, {"input_kind", "image"}}), {});
    EXPECT_EQ(image->inputDescription("image")->kind, InputDescription::Kind::image);
    EXPECT_EQ(image->inputDescription("image")->pixelWidth, 320);
}

TEST(ModelRuntime, ErrorsAreTheRuntimesOwn) {
    FixtureFolder folder;
    // Each case must throw ModelRuntimeError with text containing its fragment. An empty fragment
    // accepts any message, since find of an empty string returns 0.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { Model::load(folder.file("absent.pt"), {}); }, "open file failed"},
        {[&] { Model::load(folder.text("junk.pt", "not a model"), {}); }, ""},
        {[&] {
             Model::load(folder.model("two.pt", "def forward(self, a, b):\n    return a + b\n"), {})
                 ->predict({{"a", MultiArray::zeros({1})}});
         },
         "Missing input 'b' for the model's forward method"},
        {[&] {
             // Lengths 2 and 3 cannot be added, so the error comes from predict rather than from
             // load.
             Model::load(folder.model("shape.pt", "def forward(self, a, b):\n    return a + b\n"), {})
                 ->predict({{"a", MultiArray::zeros({2})}, {"b", MultiArray::zeros({3})}});
         },
         "size of tensor a (2) must match"},
        {[&] { writeScriptModel(folder.file("bad.pt"), "def forward(self, x):\n    return undefined_name\n"); }, "undefined"},
    };
    for (const auto& [call, text] : cases) {
        try {
            call();
            // Reached only when the call returns normally. This records a failure but lets the
            // loop continue with the next case.
            ADD_FAILURE() << "expected an error containing " << text;
        } catch (const ModelRuntimeError& e) {
            EXPECT_TRUE(isModelRuntimeError(e));
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
    // An ordinary runtime_error is not treated as a runtime error, and the runtime reports at
    // least one thread.
    EXPECT_FALSE(isModelRuntimeError(std::runtime_error("other")));
    EXPECT_GE(runtimeThreadCount(), 1);
}
