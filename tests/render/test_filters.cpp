// Filter chains, the adjustment mapping and the neutral short-cut.
#include "render/engine/effects.h"
#include "render/filters.h"
#include "render/image_composer.h"
#include "render/photo_decoding.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tessivo;

namespace {

QStringList keysOf(const EngineImage& image) {
    QStringList keys;
    for (const auto& s : image.steps()) keys << s.key.section(QLatin1Char('('), 0, 0);
    return keys;
}

}  // namespace

TEST(FilterChains, applyTheirEffectsInOrder) {
    const EngineImage input = EngineImage::fromImage(test::gradientPhoto(30, 20));
    const struct {
        PhotoFilter filter;
        QStringList steps;
    } cases[] = {
        {PhotoFilter::none, {}},
        {PhotoFilter::ccdDiary, {"colorControls", "photoEffect"}},
        {PhotoFilter::livehouse, {"photoEffect", "vignette"}},
        {PhotoFilter::overexposure, {"exposure", "colorControls"}},
        {PhotoFilter::newspaper, {"photoEffect", "sepia"}},
        {PhotoFilter::polaroid, {"photoEffect", "colorControls"}},
        {PhotoFilter::filmLeak, {"photoEffect", "temperatureAndTint"}},
        {PhotoFilter::fade, {"photoEffect"}},
        {PhotoFilter::tonal, {"photoEffect"}},
        {PhotoFilter::mono, {"photoEffect"}},
        {PhotoFilter::comic, {"comic"}},
        {PhotoFilter::posterize, {"posterize"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(applyFilterChain(c.filter, input)), c.steps) << qPrintable(caseName(c.filter));
    EXPECT_EQ(applyFilterChain(PhotoFilter::ccdDiary, input).steps()[0].key, "colorControls(0.82,0.03,1.18)");
    EXPECT_EQ(applyFilterChain(PhotoFilter::ccdDiary, input).steps()[1].key, "photoEffect(transfer)");
    EXPECT_EQ(applyFilterChain(PhotoFilter::filmLeak, input).steps()[1].key, "temperatureAndTint(6500,0,8200,0)");
    EXPECT_EQ(applyFilterChain(PhotoFilter::posterize, input).steps()[0].levels, 6);
}

TEST(FilterChains, livehouseVignetteRadiusFollowsTheLongerSide) {
    const EngineImage big = EngineImage::fromImage(QImage(3000, 2000, QImage::Format_RGB32));
    const auto steps = applyFilterChain(PhotoFilter::livehouse, big).steps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FLOAT_EQ(steps[1].radius, 2160.0f);
    EXPECT_FLOAT_EQ(steps[1].intensity, 0.55f);
    const EngineImage tall = EngineImage::fromImage(QImage(200, 500, QImage::Format_RGB32));
    EXPECT_FLOAT_EQ(applyFilterChain(PhotoFilter::livehouse, tall).steps()[1].radius, 360.0f);
}

// Each adjustment stage runs only when its value is more than 0.001 away from neutral.
TEST(Adjustments, runOnlyTheStagesThatChange) {
    const EngineImage input = EngineImage::fromImage(test::gradientPhoto(30, 20));
    auto with = [](auto set) {
        PhotoAdjustments a;
        set(a);
        return a;
    };
    const struct {
        const char* name;
        PhotoAdjustments adjustments;
        QStringList steps;
    } cases[] = {
        {"neutral", {}, {}},
        {"contrast within tolerance", with([](auto& a) { a.contrast = 1.0009; }), {}},
        {"exposure just above", with([](auto& a) { a.exposure = 0.0011; }), {"exposure"}},
        {"brightness", with([](auto& a) { a.brightness = 0.1; }), {"colorControls"}},
        {"saturation", with([](auto& a) { a.saturation = 0.5; }), {"colorControls"}},
        {"vibrance", with([](auto& a) { a.vibrance = -0.3; }), {"vibrance"}},
        {"tint alone", with([](auto& a) { a.tint = 0.2; }), {"temperatureAndTint"}},
        {"all, in order", with([](auto& a) { a.exposure = 1, a.contrast = 1.2, a.vibrance = 0.5, a.warmth = 0.5; }),
         {"exposure", "colorControls", "vibrance", "temperatureAndTint"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(applyAdjustments(c.adjustments, input)), c.steps) << c.name;
    // The colour controls take all three values together.
    EXPECT_EQ(applyAdjustments(with([](auto& a) { a.brightness = 0.1; }), input).steps()[0].key, "colorControls(1,0.1,1)");
}

TEST(Adjustments, warmthAndTintScaleToTheTargetNeutral) {
    EXPECT_EQ(temperatureTintTarget(1, -1), QPointF(9300, -160));
    EXPECT_EQ(temperatureTintTarget(-1, 1), QPointF(3700, 160));
    EXPECT_EQ(temperatureTintTarget(0.5, 0), QPointF(7900, 0));
    PhotoAdjustments a;
    a.warmth = 1, a.tint = -1;
    const auto steps = applyAdjustments(a, EngineImage::fromImage(test::gradientPhoto(8, 8))).steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].key, "temperatureAndTint(6500,0,9300,-160)");
}

TEST(RenderFilteredImage, neutralShortCutReturnsTheSamePixels) {
    const QImage photo = test::gradientPhoto(50, 40);
    PhotoAdjustments nearlyNeutral;
    nearlyNeutral.contrast = 1.0009;
    const QImage out = ImageComposer::renderFilteredImage(PhotoFilter::none, nearlyNeutral, photo);
    EXPECT_EQ(out.cacheKey(), photo.cacheKey());
    // Only the exposure stage runs just above the tolerance: the picture changes, a little.
    PhotoAdjustments tiny;
    tiny.exposure = 0.05;
    const QImage changed = ImageComposer::renderFilteredImage(PhotoFilter::none, tiny, photo);
    EXPECT_NE(changed.cacheKey(), photo.cacheKey());
    EXPECT_EQ(changed.size(), photo.size());
}

TEST(RenderFilteredImage, isUprightAtTheInputScaleAndSize) {
    QImage photo = test::gradientPhoto(60, 40);
    photo.setDevicePixelRatio(3);
    const QImage rotated = withPendingOrientation(photo, 6);
    for (PhotoFilter f : {PhotoFilter::none, PhotoFilter::fade, PhotoFilter::comic, PhotoFilter::livehouse}) {
        const QImage out = ImageComposer::renderFilteredImage(f, PhotoAdjustments::neutral(), rotated);
        EXPECT_EQ(out.size(), QSize(40, 60)) << qPrintable(caseName(f));
        EXPECT_EQ(out.devicePixelRatio(), 3) << qPrintable(caseName(f));
        EXPECT_EQ(pendingOrientation(out), 1);
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
    }
    // Other pixel formats go through the engine too.
    const QImage rgb888 = photo.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(ImageComposer::renderFilteredImage(PhotoFilter::mono, PhotoAdjustments::neutral(), rgb888).size(), photo.size());
    EXPECT_TRUE(ImageComposer::renderFilteredImage(PhotoFilter::mono, PhotoAdjustments::neutral(), QImage()).isNull());
}
