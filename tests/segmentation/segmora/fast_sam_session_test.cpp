// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the FastSAM session on small scripted models: letterboxing, candidates and suppression,
// class scores, output layouts and errors.
#include "fixture_models.h"
#include "segmentation/segmora/fast_sam_session.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace segmora;
using namespace segmora::test;
using Options = FastSamSession::Options;

namespace {

// Anchors (model pixels, S = 640, P = 160, a cell is 4 pixels):
//   0: (100,100)-(300,300) score 0.9, mask only its top-left quarter (100…200)
//   1: (120,120)-(280,280) score 0.8 (IoU with 0 exactly 0.64), mask 120…200
//   2: (400,400)-(600,600) score 0.5, full mask
//   3: (0,0)-(640,640)     score 0.39
//   4: (150,150)-(200,200) score 0.7, full mask
const std::vector<FixtureAnchor> kAnchors = {
    {200, 200, 200, 200, {"0.9"}, 0}, {200, 200, 160, 160, {"0.8"}, 1}, {500, 500, 200, 200, {"0.5"}, 2},
    {320, 320, 640, 640, {"0.39"}, 3}, {175, 175, 50, 50, {"0.7"}, 4},
};
const std::vector<ProtoRect> kRects = {{0, 25, 50, 25, 50}, {1, 30, 50, 30, 50}, {2, 100, 150, 100, 150}, {4, 37, 50, 37, 50}};

Options options(float confidence = 0.5f, float iou = 0.7f, int maxInstances = 10) {
    return Options{confidence, iou, maxInstances, 0.5f};
}

QJsonObject size640() { return {{"input_shape", QJsonArray{1, 3, 640, 640}}}; }

int alphaAt(const SamMask& m, int x, int y) { return m.alpha[size_t(y) * m.width + x]; }

void expectSamError(const std::function<void()>& call, const QString& text) {
    try {
        call();
        ADD_FAILURE() << "expected " << text.toStdString();
    } catch (const SamError& e) {
        EXPECT_EQ(e.description(), text);
    }
}

}  // namespace

class FastSamTest : public ::testing::Test {
protected:
    FixtureFolder folder;
    FastSamSession session() {
        return FastSamSession({folder.model("fastsam.pt", fastSamSource(kAnchors, kRects, DetectorLayout::namedOutputs), size640())});
    }
};

TEST_F(FastSamTest, LetterboxFigures) {
    const auto t = FastSamSession::letterbox(1920, 1080, 640);
    EXPECT_FLOAT_EQ(t.scale, 1.0f / 3.0f);
    EXPECT_EQ(t.scaledWidth, 640);
    EXPECT_EQ(t.scaledHeight, 360);
    EXPECT_EQ(t.padX, 0);
    EXPECT_EQ(t.padY, 140);

    FastSamSession s = session();
    EXPECT_EQ(s.inputSize(), 640);
    EXPECT_EQ(s.protoSize(), 160);
    EXPECT_FALSE(s.inputIsImage());
    s.detect(tessivo::test::gradientPhoto(1920, 1080));
    const auto crop = s.crop();
    EXPECT_EQ(crop.width, 160);
    EXPECT_EQ(crop.height, 90);
    EXPECT_EQ(crop.originX, 0);
    EXPECT_EQ(crop.originY, 35);
    EXPECT_EQ(s.numAnchors(), 5);
}

TEST_F(FastSamTest, CandidatesSuppressionAndInstances) {
    FastSamSession s = session();
    s.detect(tessivo::test::gradientPhoto(640, 640));
    const auto list = s.instances(options());
    ASSERT_EQ(list.size(), 4u);  // anchor 3 is below the confidence; anchor 2 scores exactly 0.5 and stays
    const float expectedScores[] = {0.9f, 0.8f, 0.7f, 0.5f};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(list[i].score, expectedScores[i]);
    EXPECT_EQ(list[0].box, (SamBox{100, 100, 300, 300}));
    const SamMask& m = list[0].mask;
    EXPECT_EQ(m.width, 160);
    EXPECT_EQ(m.height, 160);
    EXPECT_EQ(alphaAt(m, 30, 30), 255);
    EXPECT_EQ(alphaAt(m, 60, 60), 0);   // inside the box, outside the prototype
    EXPECT_EQ(alphaAt(m, 110, 110), 0);
    EXPECT_FALSE(m.logits.has_value());
    // Instance k is coloured with the golden-ratio hue of k.
    const auto c1 = FastSamSession::goldenRatioColor(1);
    const QRgb px = m.cgImage.pixel(30, 30);
    EXPECT_EQ(qAlpha(px), 255);
    const QRgb px1 = list[1].mask.cgImage.pixel(35, 35);
    EXPECT_EQ(qRed(px1), c1[0]);
    EXPECT_EQ(qGreen(px1), c1[1]);
    EXPECT_EQ(qBlue(px1), c1[2]);
    EXPECT_EQ(FastSamSession::goldenRatioColor(0), (std::array<uint8_t, 3>{255, 63, 63}));

    // An overlap exactly at the IoU threshold does not suppress; just above it does.
    EXPECT_EQ(s.candidates(options(0.5f, 0.64f)).size(), 4u);
    EXPECT_EQ(s.candidates(options(0.5f, 0.6399f)).size(), 3u);
    EXPECT_EQ(s.candidates(options(0.39f)).size(), 5u);
    EXPECT_TRUE(s.instances(options(0.5f, 0.7f, 0)).empty());
    EXPECT_EQ(s.instances(options(0.5f, 0.7f, 2)).size(), 2u);
    EXPECT_TRUE(s.instances(options(0.95f)).empty());
}

TEST_F(FastSamTest, BestClassScoreAndClampedBoxes) {
    // Two classes: the anchor's score is the best one, never below 0. A box reaching outside the image
    // is clamped, and its mask is cut to the crop.
    const std::vector<FixtureAnchor> anchors = {{600, 200, 200, 200, {"0.2", "0.6"}, 0}, {100, 100, 10, 10, {"-0.5", "-0.2"}, 1}};
    const std::vector<ProtoRect> rects = {{0, 0, 160, 0, 160}};
    FastSamSession s({folder.model("classes.pt", fastSamSource(anchors, rects, DetectorLayout::namedOutputs), size640())});
    s.detect(tessivo::test::gradientPhoto(640, 320));  // padY 160, crop 160×80 at (0, 40)
    auto list = s.candidates(options(0.0f));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FLOAT_EQ(list[0].score, 0.6f);
    EXPECT_EQ(list[1].score, 0.0f);
    EXPECT_EQ(list[0].imageBox, (SamBox{500, 0, 640, 140}));
    const auto inst = s.instances(options(0.5f));
    ASSERT_EQ(inst.size(), 1u);
    EXPECT_EQ(inst[0].mask.width, 160);
    EXPECT_EQ(inst[0].mask.height, 80);
    EXPECT_EQ(alphaAt(inst[0].mask, 159, 0), 255);   // crop row 0 is grid row 40, inside the box
    EXPECT_EQ(alphaAt(inst[0].mask, 159, 35), 0);    // below the box (model y 300 → row 75 − 40)
    EXPECT_EQ(alphaAt(inst[0].mask, 120, 10), 0);    // left of the box
}

TEST_F(FastSamTest, StandardExportLayoutMatchesNamedOutputs) {
    const QString path = folder.model("FastSAM-s.torchscript", fastSamSource(kAnchors, kRects, DetectorLayout::exportPair, "x"),
                                      {{"imgsz", QJsonArray{640, 640}}, {"task", "segment"}, {"stride", 32}});
    FastSamSession exported(FastSamModelRef::fromResource("FastSAM-s", {folder.path()}));
    FastSamSession named = session();
    const QImage photo = tessivo::test::gradientPhoto(800, 600);
    exported.detect(photo);
    named.detect(photo);
    const auto a = exported.instances(options());
    const auto b = named.instances(options());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].box, b[i].box);
        EXPECT_EQ(a[i].score, b[i].score);
        EXPECT_EQ(a[i].mask.alpha, b[i].mask.alpha);
    }
    EXPECT_TRUE(path.endsWith(".torchscript"));
}

TEST_F(FastSamTest, OverlayPaintsLaterCandidatesOnTop) {
    FastSamSession s = session();
    s.detect(tessivo::test::gradientPhoto(640, 640));
    const auto image = s.overlayImage(options());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(160, 160));
    // Anchors 0 (k=0) and 1 (k=1) overlap at cell (32, 32); the lower-scored one shows there.
    const auto c1 = FastSamSession::goldenRatioColor(1);
    const QRgb px = image->pixel(32, 32);
    EXPECT_EQ(qRed(px), c1[0]);
    EXPECT_EQ(qAlpha(px), 255);
    EXPECT_EQ(qAlpha(image->pixel(5, 5)), 0);
    EXPECT_FALSE(s.overlayImage(options(0.95f)).has_value());
    EXPECT_GE(s.lastPostMs(), 0.0);
}

TEST_F(FastSamTest, TracksKeepColoursThroughShortGaps) {
    // Anchor 1 is present only when the image centre is bright.
    const std::vector<FixtureAnchor> anchors = {{100, 100, 100, 100, {"0.9"}, 0},
                                                {500, 500, 100, 100, {"float(image[0, 0, 320, 320]) * 0.8"}, 1}};
    const std::vector<ProtoRect> rects = {{0, 0, 160, 0, 160}, {1, 0, 160, 0, 160}};
    FastSamSession s({folder.model("tracks.pt", fastSamSource(anchors, rects, DetectorLayout::namedOutputs), size640())});
    s.trackColors = true;
    const QImage bright = tessivo::test::solidImage(640, 640, Qt::white);
    const QImage dark = tessivo::test::solidImage(640, 640, Qt::black);

    auto trackFor = [&](float x0) -> const FastSamSession::Track* {
        for (const auto& t : s.tracks())
            if (t.box.x0 == x0) return &t;
        return nullptr;
    };
    for (int gap : {8, 9}) {
        s.resetTracks();
        s.detect(bright);
        ASSERT_TRUE(s.overlayImage(options()));
        ASSERT_EQ(s.tracks().size(), 2u);
        const int id = trackFor(450)->id;
        const auto color = trackFor(450)->color;
        s.detect(dark);
        for (int i = 0; i < gap; ++i) s.overlayImage(options());
        if (gap == 8) {
            ASSERT_NE(trackFor(450), nullptr);
            EXPECT_EQ(trackFor(450)->missed, 8);
        } else {
            EXPECT_EQ(trackFor(450), nullptr);
        }
        s.detect(bright);
        s.overlayImage(options());
        ASSERT_NE(trackFor(450), nullptr);
        EXPECT_EQ(trackFor(450)->missed, 0);
        if (gap == 8) {
            EXPECT_EQ(trackFor(450)->id, id);
            EXPECT_EQ(trackFor(450)->color, color);
        } else {
            EXPECT_EQ(trackFor(450)->id, 2);
            EXPECT_EQ(trackFor(450)->color, FastSamSession::goldenRatioColor(2));
        }
        EXPECT_EQ(trackFor(50)->id, 0);
    }
    // A call with no candidates leaves the tracks as they are.
    const auto before = s.tracks().size();
    EXPECT_FALSE(s.overlayImage(options(0.95f)).has_value());
    EXPECT_EQ(s.tracks().size(), before);
    s.resetTracks();
    EXPECT_TRUE(s.tracks().empty());
    EXPECT_EQ(s.nextTrackID(), 0);
}

TEST_F(FastSamTest, InstanceAtAndInstanceFor) {
    FastSamSession s = session();
    s.detect(tessivo::test::gradientPhoto(640, 640));
    // Inside nested boxes 0, 1, 4: the smallest (4) covers the point.
    auto hit = s.instanceAt(160, 160, options());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->score, 0.7f);
    const QRgb px = hit->mask.cgImage.pixel(40, 40);
    EXPECT_EQ(qRed(px), 30);
    EXPECT_EQ(qGreen(px), 144);
    EXPECT_EQ(qBlue(px), 255);
    // Inside boxes 0 and 1, whose masks both miss: the best-scored of them.
    hit = s.instanceAt(270, 270, options());
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->score, 0.9f);
    // A box edge counts as inside; a point outside every box gives nothing.
    EXPECT_TRUE(s.instanceAt(600, 600, options()).has_value());
    EXPECT_FALSE(s.instanceAt(620, 20, options()).has_value());

    auto best = s.instanceFor({390, 390, 610, 610}, options());
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->score, 0.5f);
    best = s.instanceFor({620, 0, 630, 10}, options());  // overlaps nothing: the first candidate
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->score, 0.9f);
}

TEST_F(FastSamTest, ImageInputModelsAndCameraFrames) {
    // An image input takes BGRA bytes; the score reads the top-left pixel (padding grey 128).
    const std::vector<FixtureAnchor> anchors = {{320, 320, 640, 640, {"float(image[0, 0, 0, 0]) / 256.0"}, 0}};
    FastSamSession s({folder.model("img.pt", fastSamSource(anchors, {{0, 0, 160, 0, 160}}, DetectorLayout::namedOutputs),
                                   {{"input_kind", "image"}, {"input_size", 640}})});
    EXPECT_TRUE(s.inputIsImage());
    const QImage frame = tessivo::test::solidImage(1920, 1080, Qt::black).convertToFormat(QImage::Format_ARGB32);
    FastSamSession::timingLogsEnabled = true;
    s.detect(BgraFrame{frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine()});
    FastSamSession::timingLogsEnabled = false;
    auto c = s.candidates(options(0.0f));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].score, 0.5f);
    EXPECT_GE(s.lastLetterboxMs(), 0.0);
    EXPECT_GT(s.lastPredictMs(), 0.0);
    s.detect(tessivo::test::solidImage(640, 640, Qt::white));
    EXPECT_EQ(s.candidates(options(0.0f))[0].score, 255.0f / 256.0f);
    // A transparent image is drawn over the grey: it leaves the grey.
    QImage clear(640, 640, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    s.detect(clear);
    EXPECT_EQ(s.candidates(options(0.0f))[0].score, 0.5f);
    expectSamError([&] { s.detect(BgraFrame{}); }, "Preprocessing failed: No pixel data");

    // A multi-array model without a stated shape is 640 square; its frames go through an image.
    FastSamSession plain({folder.model("plain.pt", fastSamSource(kAnchors, kRects, DetectorLayout::namedOutputs))});
    EXPECT_EQ(plain.inputSize(), 640);
    EXPECT_EQ(plain.protoSize(), 160);
    plain.detect(BgraFrame{frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine()});
    EXPECT_EQ(plain.crop().height, 90);
    expectSamError([&] { plain.detect(BgraFrame{}); }, "Preprocessing failed: CVPixelBuffer → CGImage failed");
}

TEST_F(FastSamTest, Errors) {
    FastSamSession s = session();
    const QString notSet = "Image not set. Call setImage() first.";
    expectSamError([&] { s.instances(options()); }, notSet);
    expectSamError([&] { s.overlayImage(options()); }, notSet);
    expectSamError([&] { s.instanceAt(1, 1, options()); }, notSet);
    s.detect(tessivo::test::gradientPhoto(64, 64));
    s.clear();
    expectSamError([&] { s.instanceFor({0, 0, 1, 1}, options()); }, notSet);
    expectSamError([&] { s.detect(QImage()); }, "Preprocessing failed: Failed to create context");

    expectSamError([&] { FastSamSession({folder.model("noimage.pt", "def forward(self, pixels, other):\n    return pixels\n")}); },
                   "Invalid model output: FastSAM: 'image' input not found in model");
    FastSamSession missing({folder.model("missing.pt", "def forward(self, image):\n    return {\"boxes\": image}\n", size640())});
    expectSamError([&] { missing.detect(tessivo::test::gradientPhoto(64, 64)); },
                   "Invalid model output: FastSAM detector missing one of boxes/scores/mask_coeffs/mask_protos");
    EXPECT_FALSE(missing.transform().has_value());

    // Prototypes of the wrong size are refused, and a failed detect keeps the previous detection whole.
    FastSamSession wrong({folder.model("wrong.pt", fastSamSource(kAnchors, kRects, DetectorLayout::namedOutputs, "image", 80), size640())});
    expectSamError([&] { wrong.detect(tessivo::test::gradientPhoto(64, 64)); },
                   "Invalid model output: FastSAM detector outputs have unexpected shapes: boxes [1, 4, 5], scores [1, 1, 5], "
                   "mask_coeffs [1, 32, 5], mask_protos [1, 32, 80, 80]");
    s.detect(tessivo::test::gradientPhoto(640, 640));
    EXPECT_THROW(FastSamModelRef::fromResource("absent", {folder.path()}), SamError);
}
