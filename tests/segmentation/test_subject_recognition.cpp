// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic recognition over a scripted engine: mask cleaning, subjects and their hit-test masks,
// empty instances dropped, the growing regions of a tap, the recogniser's fallback to the stroke's
// middle point and thumbnails.
#include "segmentation/subject_recognition.h"
#include "segmentation/subject_recognizer.h"
#include "test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

QImage greyFilled(int w, int h, int value) {
    QImage m(w, h, QImage::Format_Grayscale8);
    m.fill(value);
    return m;
}

// The rectangle is inclusive on all sides, like QRect's right() and bottom().
QImage rectMaskImage(int w, int h, QRect inside) {
    QImage m = greyFilled(w, h, 0);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) m.scanLine(y)[x] = 255;
    return m;
}

// Values from 128 upwards count as set, so a soft value such as 72 is not counted.
int countSet(const QImage& grey) {
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) n += grey.constScanLine(y)[x] >= 128;
    return n;
}

// Answers every request from a script and records the regions it was asked about.
class ScriptedEngine : public ForegroundInstanceEngine {
public:
    // The script is called once per instanceMasks call with the image and region the engine was
    // given.
    std::function<QList<QImage>(const QImage&, const std::optional<InstanceRegion>&)> answer;
    // Each call appends its region, including an empty optional, before the script runs, so tests
    // can count and inspect requests even when the call throws.
    QList<std::optional<InstanceRegion>> requests;
    SubjectEngineKind kind() const override { return SubjectEngineKind::classical; }
    QList<QImage> instanceMasks(const QImage& image, const std::optional<InstanceRegion>& region, const CancellationToken&) override {
        requests << region;
        QList<QImage> masks = answer(image, region);
        // An empty script answer becomes the engine's "no foreground instance" error, which is how
        // a test scripts "nothing found".
        if (masks.isEmpty()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        return masks;
    }
};

}  // namespace

TEST(CleanMask, fillsSmallHolesAndDropsSpecks) {
    // A large subject with a 3-pixel hole, and a 20-pixel speck away from it.
    QImage mask = rectMaskImage(400, 300, QRect(50, 50, 200, 200));
    // Three unset pixels at row 120, columns 100 to 102, inside the subject's columns 50 to 249.
    for (int x = 100; x < 103; ++x) mask.scanLine(120)[x] = 0;
    // A 5 × 4 block, 20 pixels, at columns 350 to 354 and rows 20 to 23, well away from the
    // subject.
    for (int y = 20; y < 24; ++y)
        for (int x = 350; x < 355; ++x) mask.scanLine(y)[x] = 255;
    // The arguments are the mask, whether to read alpha, the target width and height, and whether
    // to keep the mask's own size.
    const QImage clean = cleanMask(mask, false, 400, 300, false);
    ASSERT_EQ(clean.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(clean.constScanLine(120)[101], 255);
    EXPECT_EQ(clean.constScanLine(21)[352], 0);
    // Exactly 200 × 200 set pixels means the hole was filled, the speck removed and the subject
    // neither grown nor shrunk.
    EXPECT_EQ(countSet(clean), 200 * 200);
}

TEST(CleanMask, resamplesByNearestNeighbourOnlyWhenTheSizeDiffers) {
    QImage mask = rectMaskImage(8, 4, QRect(0, 0, 4, 4));  // left half set
    mask.scanLine(0)[7] = 200;                                // soft values are binarised
    const QImage same = cleanMask(mask, false, 8, 4, false);
    EXPECT_EQ(same.size(), QSize(8, 4));
    EXPECT_EQ(same.constScanLine(2)[3], 255);
    EXPECT_EQ(same.constScanLine(2)[4], 0);
    // Doubled: target column j reads source column ⌊(j + 0.5) × 8 / 16⌋.
    const QImage doubled = cleanMask(mask, false, 16, 8, false);
    ASSERT_EQ(doubled.size(), QSize(16, 8));
    // Column 7 reads source column ⌊7.5 × 0.5⌋ = 3, which is set; column 8 reads ⌊8.5 × 0.5⌋ = 4,
    // which is unset.
    EXPECT_EQ(doubled.constScanLine(5)[7], 255);
    EXPECT_EQ(doubled.constScanLine(5)[8], 0);
    // Keep size ignores the target.
    EXPECT_EQ(cleanMask(mask, false, 100, 100, true).size(), QSize(8, 4));
    // An empty mask stays empty at the target size.
    const QImage empty = cleanMask(greyFilled(8, 4, 0), false, 3, 2, false);
    EXPECT_EQ(empty.size(), QSize(3, 2));
    EXPECT_EQ(countSet(empty), 0);
    EXPECT_TRUE(cleanMask(QImage(), false, 3, 2, false).isNull());
}

TEST(CleanMask, readsTheAlphaChannelWhenAsked) {
    // Colour everywhere, alpha only in the top half: the colour is not the mask.
    QImage rgba(20, 20, QImage::Format_ARGB32);
    // The colour is nonzero everywhere, so a mask built from it would be fully set. Only 20 × 10 =
    // 200 opaque pixels should count.
    rgba.fill(qRgba(30, 144, 255, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) rgba.setPixel(x, y, qRgba(30, 144, 255, 255));
    const QImage clean = cleanMask(rgba, true, 20, 20, true);
    EXPECT_EQ(countSet(clean), 200);
    EXPECT_EQ(clean.constScanLine(15)[5], 0);
}

TEST(RecognizeSubjects, buildsSubjectsInEngineOrderAndDropsEmptyOnes) {
    ScriptedEngine engine;
    engine.answer = [](const QImage&, const auto&) {
        // The middle instance is all zero; the first is 100 × 100 and the third 200 × 250.
        return QList<QImage>{rectMaskImage(600, 400, QRect(10, 10, 100, 100)), greyFilled(600, 400, 0),
                             rectMaskImage(600, 400, QRect(300, 100, 200, 250))};
    };
    const QList<DetectedSubject> subjects = recognizeSubjects(engine, test::gradientPhoto(600, 400));
    ASSERT_EQ(subjects.size(), 2);  // the empty instance is dropped rather than becoming the whole photo
    EXPECT_NEAR(subjects[0].bounds.x(), 10.0 / 600, 1e-9);
    EXPECT_NEAR(subjects[1].bounds.width(), 200.0 / 600, 1e-9);
    EXPECT_NE(subjects[0].id, subjects[1].id);
    EXPECT_TRUE(subjects[0].thumbnail.isNull());
    // The 600 × 400 mask is scaled so its longer side is 256; 400 × 256 / 600 = 170.67 becomes 171
    // rows.
    EXPECT_EQ(subjects[1].hitTestMask.width, 256);
    EXPECT_EQ(subjects[1].hitTestMask.height, 171);
    // (0.65, 0.5) is pixel (390, 200), inside the third rectangle's columns 300 to 499 and rows
    // 100 to 349. (0.1, 0.9) is pixel (60, 360), outside it.
    EXPECT_TRUE(subjects[1].hitTestMask.hits(QPointF(0.65, 0.5)));
    EXPECT_FALSE(subjects[1].hitTestMask.hits(QPointF(0.1, 0.9)));
    // Index 1 wins on area, 200 × 250 against 100 × 100. An empty list gives no index.
    EXPECT_EQ(largestSubjectIndex(subjects), std::optional<qsizetype>(1));
    EXPECT_FALSE(largestSubjectIndex({}));
}

TEST(RecognizeSubjects, isEmptyOnFailureOrCancellation) {
    ScriptedEngine engine;
    engine.answer = [](const QImage&, const auto&) { return QList<QImage>{}; };
    // The engine's error is absorbed here and becomes an empty list, while foregroundInstanceMasks
    // below lets it through.
    EXPECT_TRUE(recognizeSubjects(engine, test::gradientPhoto(60, 40)).isEmpty());
    EXPECT_TRUE(recognizeSubjects(engine, QImage()).isEmpty());
    EXPECT_THROW(foregroundInstanceMasks(engine, QImage()), SubjectMaskError);
    engine.answer = [](const QImage&, const auto&) { return QList<QImage>{rectMaskImage(60, 40, QRect(5, 5, 10, 10))}; };
    CancellationToken cancelled;
    // The engine would find a subject here, so the empty result comes from the cancelled token
    // alone.
    cancelled.cancel();
    EXPECT_TRUE(recognizeSubjects(engine, test::gradientPhoto(60, 40), cancelled).isEmpty());
}

TEST(IdentifySubject, triesTheFourRegionsThenGivesUp) {
    ScriptedEngine engine;
    // The only mask covers the top-left tenth, never the tap at (0.9, 0.05), so every region
    // fails.
    engine.answer = [](const QImage&, const auto&) { return QList<QImage>{rectMaskImage(100, 100, QRect(0, 0, 10, 10))}; };
    EXPECT_THROW(identifySubject(engine, test::gradientPhoto(100, 100), 0.9, 0.05), SubjectMaskError);
    ASSERT_EQ(engine.requests.size(), 4);
    const double sides[] = {0.28, 0.42, 0.58, 0.76};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(engine.requests[i]);
        const QRectF r = engine.requests[i]->rect;
        EXPECT_DOUBLE_EQ(r.width(), sides[i]);
        // A square of side 0.28 centred on x = 0.9 would reach past 1.0, so it is shifted back
        // inside.
        EXPECT_DOUBLE_EQ(r.right(), 1.0);  // kept inside the image at the right edge
        EXPECT_DOUBLE_EQ(r.top(), 0.0);    // and at the top
        EXPECT_EQ(engine.requests[i]->focus, QPointF(0.9, 0.05));
    }
}

TEST(IdentifySubject, returnsTheLargestMaskUnderThePoint) {
    ScriptedEngine engine;
    int call = 0;
    engine.answer = [&](const QImage&, const auto&) {
        // The first region finds nothing under the point; the second finds two masks that hold it.
        if (call++ == 0) return QList<QImage>{rectMaskImage(100, 100, QRect(0, 0, 10, 10))};
        QImage faint = rectMaskImage(100, 100, QRect(0, 0, 100, 100));
        faint.fill(72);  // below the hit value everywhere
        // Both the 20 × 20 and the 40 × 40 squares cover pixel (50, 50). The larger, 1600 pixels,
        // is expected to win.
        return QList<QImage>{faint, rectMaskImage(100, 100, QRect(40, 40, 20, 20)), rectMaskImage(100, 100, QRect(30, 30, 40, 40))};
    };
    const QImage mask = identifySubject(engine, test::gradientPhoto(100, 100), 0.5, 0.5);
    EXPECT_EQ(countSet(mask), 40 * 40);
    // A success at the second region stops the search; the third and fourth are not asked for.
    EXPECT_EQ(engine.requests.size(), 2);
    // The region is centred on the point: 0.5 − 0.28 / 2 = 0.36.
    EXPECT_EQ(identificationRegion(0.28, 0.5, 0.5), QRectF(0.36, 0.36, 0.28, 0.28));
    // A side of 0.05 grows to 0.12 and a region centred on (0, 0) is moved to start at the origin.
    EXPECT_EQ(identificationRegion(0.05, 0.0, 0.0), QRectF(0, 0, 0.12, 0.12));  // sides below 0.12 grow
}

TEST(EngineSubjectRecognizer, fallsBackToTheStrokesMiddlePointAndMakesTheThumbnailAtOnce) {
    auto engine = std::make_shared<ScriptedEngine>();
    // For the 100 × 80 image the mask's columns 20 to 79 give a bounds width of 60 / 100 = 0.6.
    engine->answer = [](const QImage& image, const auto&) { return QList<QImage>{rectMaskImage(image.width(), image.height(), QRect(20, 20, 60, 40))}; };
    // A segmenter whose model fails at every step, so the fallback answers.
    auto segmenter = std::make_unique<InteractiveSubjectSegmenter>([]() -> std::unique_ptr<InteractiveSubjectSegmenter::Session> {
        struct Failing : InteractiveSubjectSegmenter::Session {
            // Both setImage and predict throw, so the model path cannot produce a mask.
            void setImage(const QImage&) override { throw std::runtime_error("no"); }
            segmora::SamResult predict(const std::vector<segmora::SamPoint>&, const std::optional<segmora::SamBox>&,
                                       const segmora::SamOptions&) override {
                throw std::runtime_error("no");
            }
            void clearImage() override {}
        };
        return std::make_unique<Failing>();
    });
    EngineSubjectRecognizer recognizer(engine, std::move(segmenter));
    const QList<QPointF> stroke = {{0.1, 0.1}, {0.2, 0.2}, {0.4, 0.35}, {0.9, 0.9}};
    const auto subject = recognizer.identifySubjectAtPoints(test::gradientPhoto(100, 80), stroke, CancellationToken::none());
    ASSERT_TRUE(subject);
    ASSERT_FALSE(engine->requests.isEmpty());
    EXPECT_EQ(engine->requests.first()->focus, QPointF(0.4, 0.35));  // index ⌊4 / 2⌋
    EXPECT_FALSE(subject->thumbnail.isNull());
    EXPECT_LE(std::max(subject->thumbnail.width(), subject->thumbnail.height()), kSubjectThumbnailSide);
    EXPECT_NEAR(subject->bounds.width(), 0.6, 1e-9);
}

// Every request checks the engine's own size limits before the engine is asked anything: an engine
// with no guard of its own (as a new engine may be) never sees a photo outside them.
TEST(EngineSubjectRecognizer, neverAsksAnEngineAboutAPhotoOutsideItsSizeLimits) {
    class LimitedEngine : public ScriptedEngine {
    public:
        int strokeRequests = 0;
        // The cases put the limits at a shorter side of at least 100 pixels and a long-to-short
        // ratio of at most 4: 400 × 100 is exactly 4 and passes, 401 × 100 fails.
        EngineSizeLimits sizeLimits() const override { return {100, 4}; }
        std::optional<QImage> strokeMask(const QImage& image, const QList<QPointF>&, const CancellationToken&) override {
            ++strokeRequests;
            return rectMaskImage(image.width(), image.height(), QRect(0, 0, image.width() / 2, image.height() / 2));
        }
    };
    const struct {
        QSize size;
        bool admitted;
    } cases[] = {{{99, 99}, false}, {{400, 99}, false}, {{401, 100}, false}, {{100, 401}, false}, {{768, 24}, false},
                 {{100, 100}, true}, {{400, 100}, true},  {{100, 400}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        auto engine = std::make_shared<LimitedEngine>();
        // A fully set answer means a rejected photo can only come from the size check, never from
        // the engine finding nothing.
        engine->answer = [](const QImage& image, const auto&) { return QList<QImage>{greyFilled(image.width(), image.height(), 255)}; };
        // The segmenter has an empty session factory. The admitted cases expect exactly one
        // strokeMask call, so the stroke is answered by the engine.
        EngineSubjectRecognizer recognizer(engine, std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory()));
        const QImage photo = test::gradientPhoto(c.size.width(), c.size.height());
        const QList<DetectedSubject> found = recognizer.recognizeSubjects(photo, CancellationToken::none());
        const auto stroked = recognizer.identifySubjectAtPoints(photo, {{0.2, 0.2}, {0.25, 0.25}}, CancellationToken::none());
        if (c.admitted) {
            EXPECT_FALSE(found.isEmpty());
            EXPECT_TRUE(stroked);
            EXPECT_EQ(engine->strokeRequests, 1);
        } else {
            EXPECT_TRUE(found.isEmpty());
            EXPECT_FALSE(stroked);
            // An empty request list means instanceMasks was never called for the rejected photo.
            EXPECT_TRUE(engine->requests.isEmpty()) << "the engine was asked about the photo";
            EXPECT_EQ(engine->strokeRequests, 0) << "the engine was asked about the stroke";
        }
    }
}

TEST(SubjectThumbnail, isAtMost160PixelsAtScale1) {
    const QImage photo = test::gradientPhoto(1200, 800);
    const QImage mask = test::discMask(1200, 800, 600, 400, 300);
    // The rectangle is the disc's bounds: 600 ± 300 over 1200 gives 0.25 to 0.75, and 400 ± 300
    // over 800 gives 0.125 to 0.875.
    const QImage thumbnail = subjectThumbnail(photo, mask, QRectF(0.25, 0.125, 0.5, 0.75));
    ASSERT_FALSE(thumbnail.isNull());
    // The longer side reaches the limit exactly rather than staying below it.
    EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), kSubjectThumbnailSide);
    EXPECT_EQ(thumbnail.devicePixelRatio(), 1.0);
    // An empty bounds rectangle gives no thumbnail.
    EXPECT_TRUE(subjectThumbnail(photo, mask, QRectF()).isNull());
}

TEST(SubjectEngineKind, namesAndTheEnvironment) {
    // "Classical" matches despite its capital letter.
    EXPECT_EQ(subjectEngineKindFromName("Classical"), SubjectEngineKind::classical);
    EXPECT_EQ(subjectEngineKindFromName("model"), SubjectEngineKind::model);
    EXPECT_EQ(subjectEngineKindFromName("auto"), SubjectEngineKind::automatic);
    // An unknown name gives no kind.
    EXPECT_FALSE(subjectEngineKindFromName("fast"));
    qputenv("TESSIVO_SUBJECT_ENGINE", "classical");
    EXPECT_EQ(makeForegroundInstanceEngine()->kind(), SubjectEngineKind::classical);
    // Unsetting the variables keeps them from leaking into later tests in the same process.
    qunsetenv("TESSIVO_SUBJECT_ENGINE");
    // No model files here: a requested model engine gives the classical one rather than nothing.
    qputenv("TESSIVO_MODELS_DIR", "/nonexistent");
    // With no model files, asking for the model engine still yields an engine, the classical one.
    EXPECT_EQ(makeForegroundInstanceEngine(SubjectEngineKind::model)->kind(), SubjectEngineKind::classical);
    qunsetenv("TESSIVO_MODELS_DIR");
}
