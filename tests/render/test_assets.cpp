// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the artwork index: every name the app uses resolves, unknown names and sizes, frame
// windows against their table, stickers, tinted icons and concurrent lookups.
#include "document/catalog.h"
#include "document/enums.h"
#include "render/assets/assets.h"
#include "render/layers/photo_frames.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <thread>

using namespace tessivo;

namespace {

// Artwork names fetched as plain images. Each one must exist and decode at its natural size in the
// first test.
QStringList screenArtwork() {
    return {"onboarding_bg", "logo", "btn_start", "home", "switch", "ic_dot", "ic_flash_auto", "ic_flash_on",
            "ic_flash_off", "ic_settings", "ic_lvjing", "btn_photo", "ic_compare_original", "img_update",
            "sample_photo", "img_photo_example", "img2", "filter_thumb",
            "Nubra_style1", "Nubra_style2", "Nubra_style3", "Nubra_style4", "Nubra_style1_small",
            "Nubra_style2_small", "Nubra_style3_small", "Nubra_style4_small", "Nubra_intro",
            "img_stroke8", "img_stroke9", "img_stroke10",
            "stroke1", "stroke2", "stroke4", "stroke6", "stroke7", "stroke8", "stroke9", "stroke10",
            "Frame0_small"};
}

// Flattens every category's stickers in catalogue order and dereferences builtInAssetName, so each
// built-in sticker kind is expected to carry an asset name.
QStringList builtInStickers() {
    QStringList names;
    for (const auto& category : builtInStickerCategories())
        for (const auto& kind : category.stickers) names << *kind.builtInAssetName;
    return names;
}

// Each style adds two names to the resolve test (its overlay, and the overlay with "_small"), and
// each is checked at two sizes in the window test.
const QList<PhotoFrameStyle> kFrames{PhotoFrameStyle::frame1, PhotoFrameStyle::frame2, PhotoFrameStyle::frame3,
                                     PhotoFrameStyle::frame4, PhotoFrameStyle::frame5, PhotoFrameStyle::frame6,
                                     PhotoFrameStyle::frame7, PhotoFrameStyle::frame8};

// Symbol names are served by Assets::icon and Assets::hasIcon and are never passed to
// Assets::image here. UnknownNamesAndSizes shows that "xmark" is not an image name.
const QStringList kSymbols{
    "arrow.clockwise", "arrow.counterclockwise", "arrow.uturn.backward", "arrow.uturn.forward", "checkmark",
    "chevron.left", "circle.lefthalf.filled", "circle.slash", "drop.fill", "envelope", "eye", "eye.slash",
    "eyedropper.halffull", "hand.draw", "hand.raised.fill", "minus", "nosign", "paperplane.fill",
    "person.crop.rectangle", "photo", "plusminus.circle", "questionmark", "questionmark.circle.fill", "sparkles",
    "sun.max.fill", "thermometer.sun.fill", "trash.fill", "xmark", "text.alignleft", "text.aligncenter",
    "text.alignright"};

}  // namespace

TEST(Assets, EveryNamedResourceResolvesToAnImage) {
    QStringList names = screenArtwork() + builtInStickers();
    for (auto style : kFrames) names << frameOverlayName(style) << frameOverlayName(style) + "_small";
    // Pins the size of the built-in catalogue: adding or removing a sticker kind must change the
    // expected 128 with it.
    EXPECT_EQ(builtInStickers().size(), 128);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Assets::exists(name));
        const QImage img = Assets::image(name);
        // An ASSERT inside the loop ends the whole test, so once one name fails to decode, no
        // later names are checked.
        ASSERT_FALSE(img.isNull());
        // With no size requested, the image comes back at exactly the size naturalSize reports for
        // the same name.
        EXPECT_EQ(img.size(), Assets::naturalSize(name));
    }
}

// Unknown names fail softly, giving no existence, a null image and an empty size. A requested size
// is honoured exactly (61 × 21 for the logo), and an icon of size 0 is null, like an unknown
// symbol.
TEST(Assets, UnknownNamesAndSizes) {
    EXPECT_FALSE(Assets::exists("no_such_resource"));
    EXPECT_TRUE(Assets::image("no_such_resource").isNull());
    EXPECT_TRUE(Assets::naturalSize("no_such_resource").isEmpty());
    EXPECT_FALSE(Assets::exists("xmark")) << "icons are looked up by Assets::icon, not as images";
    EXPECT_EQ(Assets::image("logo", QSize(61, 21)).size(), QSize(61, 21));
    EXPECT_TRUE(Assets::icon("no.such.symbol").isNull());
    EXPECT_TRUE(Assets::icon("xmark", 0).isNull());
}

// The window found in the artwork is the one the renderer falls back to, at the natural size and
// at a thumbnail-like size, so a frame looks the same whether or not detection succeeds.
TEST(Assets, FrameWindowsDetectedFromArtworkMatchTheFallbackTable) {
    for (auto style : kFrames) {
        const QString name = frameOverlayName(style);
        const QSize natural = Assets::naturalSize(name);
        // natural / 3 divides each side and rounds, so 1000 × 700 becomes 333 × 233. One expected
        // rectangle is compared at both sizes, so detectFrameWindow must report the window in
        // units that do not grow with the image.
        for (const QSize size : {natural, natural / 3}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height()).toStdString());
            const auto window = detectFrameWindow(Assets::image(name, size));
            ASSERT_TRUE(window.has_value());
            const QRectF expected = fallbackFrameWindow(style);
            EXPECT_NEAR(window->x(), expected.x(), 0.01);
            EXPECT_NEAR(window->y(), expected.y(), 0.01);
            EXPECT_NEAR(window->width(), expected.width(), 0.01);
            EXPECT_NEAR(window->height(), expected.height(), 0.01);
        }
    }
}

// A sticker is die-cut: transparent around it, and wherever the artwork starts (scanning in from the
// left on any row) it starts with the light border, never with raw artwork.
TEST(Assets, StickersAreDieCutWithALightBorder) {
    for (const QString& name : builtInStickers()) {
        SCOPED_TRACE(name.toStdString());
        // ARGB32 is not premultiplied, so the colour channels read below are the border's true
        // colour whatever format the asset decodes to.
        const QImage img = Assets::image(name, QSize(128, 128)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        int rows = 0, light = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Pixels under alpha 250, including the soft edge of the cut, are skipped. The
                // first nearly opaque pixel from the left is judged, and break moves on to the
                // next row.
                if (qAlpha(p) < 250) continue;
                ++rows;
                if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 170) ++light;
                break;
            }
        }
        // With 60 counted rows the limit is 60 × 9 / 10 = 54, so at least 55 rows must start with
        // a light pixel (every channel above 170).
        ASSERT_GT(rows, 20);
        EXPECT_GT(light, rows * 9 / 10);
    }
}

TEST(Assets, IconsAreTintedSquaresWithTransparentBackground) {
    const QColor tint(255, 172, 48, 255);
    for (const QString& symbol : kSymbols) {
        SCOPED_TRACE(symbol.toStdString());
        ASSERT_TRUE(Assets::hasIcon(symbol));
        const QImage img = Assets::icon(symbol, 48, tint).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(48, 48));
        int opaque = 0, transparent = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QRgb p = img.pixel(x, y);
                // Half-transparent edge pixels fall into neither count; only alpha 0 and alpha 255
                // are tallied.
                if (qAlpha(p) == 0) ++transparent;
                if (qAlpha(p) == 255) {
                    ++opaque;
                    EXPECT_EQ(QColor::fromRgba(p), tint);
                    // return leaves the whole test at the first wrong colour, so one mismatch is
                    // reported once rather than per pixel, and later symbols go unchecked.
                    if (QColor::fromRgba(p) != tint) return;
                }
            }
        EXPECT_GT(opaque, 20);
        // More than a quarter of the 2304 pixels (over 576) must be clear.
        EXPECT_GT(transparent, 48 * 48 / 4);
    }
}

TEST(Assets, ConcurrentLookupsAgree) {
    // Each thread writes only its own results[t], so the vectors need no lock, and the only shared
    // work happens inside Assets.
    const QStringList names{"sticker_1", "Frame3", "Pixel_07", "letter_Q1", "sample_photo"};
    std::vector<std::vector<QImage>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (const auto& name : names) results[t].push_back(Assets::image(name, QSize(100, 100)));
        });
    for (auto& th : threads) th.join();
    for (int t = 1; t < 4; ++t)
        for (int i = 0; i < names.size(); ++i) EXPECT_EQ(results[t][i], results[0][i]) << names[i].toStdString();
}

TEST(Assets, CaptionFontsResolveToInstalledFacesThatDrawTheirScript) {
    struct Case { const char* name; QChar sample; };
    const Case cases[] = {{"ReenieBeanie", QChar('g')},
                          {"fululingganhechati-Regular", QChar(0x590F)},
                          {"LRWFZYSS", QChar(0x9019)},
                          {"zihun72hao-chulinti", QChar(0x590F)},
                          {"Mushin", QChar(0x98A8)},
                          {"fuluguoqitii-Regular", QChar(0x590F)},
                          {"fulukuanjiaodaiti-Regular", QChar(0x590F)},
                          {"XSGZMCHN", QChar(0x590F)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty family means the face is not installed. The test stops here with a hint instead
        // of failing on the glyph checks.
        ASSERT_FALSE(Assets::fontFamily(c.name).isEmpty()) << "font packages of ./tessivo deps not installed";
        const QFont f = Assets::font(c.name, 32);
        EXPECT_EQ(f.pixelSize(), 32);
        // inFont fails if the resolved face lacks a glyph for the sample character.
        EXPECT_TRUE(QFontMetrics(f).inFont(c.sample));
    }
    // An unknown name still yields a font: the fractional size becomes 20 whole pixels and the
    // weight is Medium.
    const QFont fallback = Assets::font("NotAFont", 20.4);
    EXPECT_EQ(fallback.pixelSize(), 20);
    EXPECT_EQ(fallback.weight(), QFont::Medium);
}
