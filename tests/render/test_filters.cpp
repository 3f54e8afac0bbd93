// SPDX-License-Identifier: GPL-3.0-or-later
// Filter chains, the adjustment mapping and the neutral short-cut.
#include "render/engine/effects.h"
#include "render/composition/filters.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <functional>

using namespace tessivo;

namespace {

QStringList keysOf(const EngineImage& image) {
    QStringList keys;
    for (const auto& s : image.steps()) keys << s.key.section(QLatin1Char('('), 0, 0);
    return keys;
}

}  // namespace

// Each look's character on probe colours, rendered the way the app renders: the steps are there and
// in the right order (newspaper's sepia after its mono effect keeps a brown cast; the other way
// round it would come out grey).
TEST(FilterLooks, eachLookHasItsCharacter) {
    auto chroma = [](QColor c) { return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}); };
    const QColor grey(128, 128, 128), red(200, 40, 40), black(0, 0, 0);
    const struct {
        PhotoFilter filter;
        QColor probe;
        const char* character;
        std::function<bool(QColor)> holds;
    } cases[] = {
        {PhotoFilter::none, red, "leaves colours alone", [&](QColor c) { return c == red; }},
        {PhotoFilter::ccdDiary, grey, "warms grey", [](QColor c) { return c.red() - c.blue() >= 8; }},
        {PhotoFilter::overexposure, grey, "brightens grey", [](QColor c) { return c.red() >= 150; }},
        {PhotoFilter::newspaper, red, "tones red to a muted brown",
         [&](QColor c) { return c.red() > c.green() && c.green() > c.blue() && chroma(c) < 80; }},
        {PhotoFilter::polaroid, grey, "warms grey", [](QColor c) { return c.red() - c.blue() >= 8; }},
        {PhotoFilter::filmLeak, grey, "casts grey green", [](QColor c) { return c.green() - c.red() >= 6 && c.green() > c.blue(); }},
        {PhotoFilter::fade, black, "lifts black", [](QColor c) { return c.red() >= 25; }},
        {PhotoFilter::tonal, red, "turns red grey", [&](QColor c) { return chroma(c) == 0; }},
        {PhotoFilter::mono, red, "turns red grey", [&](QColor c) { return chroma(c) == 0; }},
        {PhotoFilter::posterize, grey, "snaps grey to one of six levels", [](QColor c) { return c.red() % 51 == 0; }},
    };
    for (const auto& c : cases) {
        const QColor out =
            ImageComposer::renderFilteredImage(c.filter, PhotoAdjustments::neutral(), test::solidImage(8, 8, c.probe)).pixelColor(4, 4);
        EXPECT_TRUE(c.holds(out)) << qPrintable(caseName(c.filter)) << " " << c.character << ": got " << qPrintable(out.name());
    }
}

// Livehouse's vignette is sized by the photo's longer side: the same photo at twice the size, or
// turned on its side, darkens the same relative places by the same amount.
TEST(FilterLooks, livehouseVignetteScalesWithThePhoto) {
    auto render = [](int w, int h) {
        return ImageComposer::renderFilteredImage(PhotoFilter::livehouse, PhotoAdjustments::neutral(), test::solidImage(w, h, QColor(200, 200, 200)));
    };
    const QImage small = render(300, 200), big = render(600, 400), tall = render(200, 300);
    EXPECT_LT(qRed(small.pixel(0, 0)), qRed(small.pixel(150, 100)) - 30) << "the corners are darker";
    for (const QPoint p : {QPoint(0, 0), QPoint(30, 100), QPoint(150, 20), QPoint(90, 60)}) {
        EXPECT_NEAR(qRed(big.pixel(2 * p.x(), 2 * p.y())), qRed(small.pixel(p)), 2) << p.x() << "," << p.y();
        EXPECT_NEAR(qRed(tall.pixel(p.y(), p.x())), qRed(small.pixel(p)), 1) << p.x() << "," << p.y();
    }
}

// Each adjustment stage runs only when its value is changed: 0.001 or more away from neutral, the
// same rule as the document's change test (at exactly 0.001 both say changed).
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
        {"contrast at exactly the tolerance", with([](auto& a) { a.contrast = 1.001; }), {"colorControls"}},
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
