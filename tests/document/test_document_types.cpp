// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the document's value types: adjustment ranges and texts, the change tolerance, caption
// limits, enumeration raw values and the sticker catalogue.
#include "document/catalog.h"
#include "document/types.h"

#include <gtest/gtest.h>

using namespace tessivo;

// Each kind has its own range. Contrast 2.0 is cut to its top, 1.6. Saturation -0.5 is raised to
// its bottom, 0.0. Vibrance 0.25 is inside its range and stored as given.
TEST(PhotoAdjustments, SettersClampToRange) {
    struct Case { PhotoAdjustmentKind kind; double input; double stored; };
    const Case cases[] = {
        {PhotoAdjustmentKind::contrast, 2.0, 1.6},     {PhotoAdjustmentKind::brightness, -1.0, -0.35},
        {PhotoAdjustmentKind::exposure, 9.0, 1.5},     {PhotoAdjustmentKind::saturation, -0.5, 0.0},
        {PhotoAdjustmentKind::vibrance, 0.25, 0.25},   {PhotoAdjustmentKind::warmth, -3.0, -1.0},
        {PhotoAdjustmentKind::tint, 1.5, 1.0},
    };
    for (const auto& c : cases) {
        PhotoAdjustments a;
        a.set(c.kind, c.input);
        EXPECT_DOUBLE_EQ(a.value(c.kind), c.stored) << rawValue(c.kind).toStdString();
    }
}

// The text is the change from neutral, scaled to a whole number. Exposure 0.75 shows +50 and
// brightness 0.35 shows +100. Contrast 0.9 shows -10 because contrast is neutral at 1.0. Small
// values round: vibrance 0.005 gives +1, warmth 0.004 gives 0, and a neutral value shows "0" with
// no sign.
TEST(PhotoAdjustments, DisplayTexts) {
    struct Case { PhotoAdjustmentKind kind; double value; const char* text; };
    const Case cases[] = {
        {PhotoAdjustmentKind::exposure, 0.75, "+50"},  {PhotoAdjustmentKind::contrast, 0.9, "-10"},
        {PhotoAdjustmentKind::exposure, 0.0, "0"},     {PhotoAdjustmentKind::contrast, 1.0, "0"},
        {PhotoAdjustmentKind::saturation, 1.0, "0"},   {PhotoAdjustmentKind::brightness, 0.35, "+100"},
        {PhotoAdjustmentKind::vibrance, 0.005, "+1"},  {PhotoAdjustmentKind::tint, -0.005, "-1"},
        {PhotoAdjustmentKind::warmth, 0.004, "0"},
    };
    for (const auto& c : cases) {
        PhotoAdjustments a;
        a.set(c.kind, c.value);
        EXPECT_EQ(a.displayText(c.kind), QString(c.text)) << rawValue(c.kind).toStdString() << " " << c.value;
    }
}

// The change tolerance lies between 0.0009 and 0.0011. So contrast 1.0009 still counts as neutral
// and 1.0011 does not.
TEST(PhotoAdjustments, ChangedAtTolerance) {
    PhotoAdjustments a;
    a.contrast = 1.0009;
    EXPECT_FALSE(a.isChanged(PhotoAdjustmentKind::contrast));
    EXPECT_TRUE(a.isNeutral());
    a.contrast = 1.0011;
    EXPECT_TRUE(a.isChanged(PhotoAdjustmentKind::contrast));
    EXPECT_FALSE(a.isNeutral());
}

TEST(TextOverlay, ClampsScaleWidthAndPosition) {
    TextOverlay t;
    t.setScale(3);
    EXPECT_DOUBLE_EQ(t.scale, 2.8);
    t.setScale(0.1);
    EXPECT_DOUBLE_EQ(t.scale, 0.55);
    t.setLayoutWidth(0.05);
    EXPECT_DOUBLE_EQ(t.layoutWidth, 0.1);
    t.setLayoutWidth(1.5);
    EXPECT_DOUBLE_EQ(t.layoutWidth, 0.9);
    t.setPosition({-1, 2});
    EXPECT_EQ(*t.position, QPointF(-0.25, 1.25));
}

TEST(TextOverlay, TruncationKeepsWholeCharacters) {
    // A family emoji is one user-perceived character made of several code points.
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    EXPECT_EQ(truncatedToCharacters("abc", 2), "ab");
    EXPECT_EQ(truncatedToCharacters("ab" + family + "c", 3), "ab" + family);
    // An e with a combining accent counts as one character, so a limit of 1 keeps both code
    // points.
    EXPECT_EQ(truncatedToCharacters(QString::fromUtf8("e\u0301x"), 1), QString::fromUtf8("e\u0301"));
    EXPECT_EQ(truncatedToCharacters("short", 180), "short");
    // A limit of 0 gives an empty string; a limit above the length returns the text unchanged.
    EXPECT_EQ(truncatedToCharacters("abc", 0), "");
}

// Raw values need not match case names: overexposure's raw value is "Summer" and the none filter's
// is Chinese text. fromRawValue is case-sensitive ("DotDash" gives nullopt), while fromCaseName
// looks up the enumerator name.
TEST(Enumerations, RawValuesAndKeys) {
    EXPECT_EQ(rawValue(EditorTool::text), "Text");
    EXPECT_EQ(rawValue(PhotoFilter::none), QString::fromUtf8("无滤镜"));
    EXPECT_EQ(rawValue(PhotoFilter::overexposure), "Summer");
    EXPECT_EQ(localizationKey(PhotoFilter::newspaper), "filter.oldNewspaper");
    EXPECT_EQ(rawValue(SelectiveShape::shape10), "shape10");
    EXPECT_EQ(rawValue(PhotoFrameStyle::frame8), "Frame8");
    EXPECT_EQ(rawValue(FlashMode::automatic), "auto");
    EXPECT_EQ(localizationKey(TextOverlayAlignment::right), "text.style.alignment.right");
    EXPECT_EQ(fromRawValue<EditorStrokeStyle>("dotDash"), EditorStrokeStyle::dotDash);
    EXPECT_EQ(fromRawValue<EditorStrokeStyle>("DotDash"), std::nullopt);
    EXPECT_EQ(fromCaseName<PhotoFilter>("ccdDiary"), PhotoFilter::ccdDiary);
    EXPECT_EQ(allCases<PhotoFilter>().size(), 12u);
    EXPECT_EQ(nubraPickerImageName(NubraStyle::style3), "Nubra_style3_small");
    EXPECT_EQ(nubraPickerTitle(NubraStyle::style2), "Nubra style2");
}

// The offered tools come in a fixed order, and nubra is left out when the switch is off. Shape is
// never offered in the list yet still counts as direct manipulation.
TEST(Enumerations, OfferedToolsFollowNubraSwitch) {
    EXPECT_EQ(availableEditorTools(true), (QList<EditorTool>{EditorTool::entity, EditorTool::nubra, EditorTool::text, EditorTool::stroke,
                                                             EditorTool::sticker, EditorTool::frame, EditorTool::adjust}));
    EXPECT_FALSE(availableEditorTools(false).contains(EditorTool::nubra));
    EXPECT_FALSE(availableEditorTools(true).contains(EditorTool::shape));
    EXPECT_TRUE(isDirectManipulationTool(EditorTool::shape));
    EXPECT_TRUE(isDirectManipulationTool(EditorTool::sticker));
    EXPECT_FALSE(isDirectManipulationTool(EditorTool::text));
}

TEST(StickerCatalog, BuiltInNamesAndIdentities) {
    // With padding the numbers have two digits ("Pixel_08"); without it they do not. Index 8 is
    // "sticker_9", so numbering starts at 1.
    EXPECT_EQ(builtInStickerNames("Pixel", 10, true).mid(7, 3), (QStringList{"Pixel_08", "Pixel_09", "Pixel_10"}));
    EXPECT_EQ(builtInStickerNames("sticker", 10, false).at(8), "sticker_9");
    const auto& categories = builtInStickerCategories();
    ASSERT_EQ(categories.size(), 5);
    int total = 0;
    for (const auto& c : categories) total += int(c.stickers.size());
    // The five built-in categories hold 128 stickers in all.
    EXPECT_EQ(total, 25 + 26 + 37 + 20 + 20);
    EXPECT_EQ(categories[1].stickers.first().builtInAssetName, "letter_A1");
    EXPECT_EQ(categories[2].stickers.last().builtInAssetName, "number_9");
    // A built-in identity is "built-in-" plus the asset name; a default StickerKind gives
    // "built-in-missing".
    EXPECT_EQ(categories[4].stickers[6].identity(), "built-in-Pixel_07");
    EXPECT_EQ(StickerKind{}.identity(), "built-in-missing");
    // Shared, built once.
    EXPECT_EQ(&builtInStickerCategories(), &categories);
}

// User stickers add a "mine" category in front of the five built-in ones. Its identities are
// "user-" plus the upper-case UUID without braces.
TEST(StickerCatalog, UserStickersComeFirstAsMine) {
    UserStickerAsset asset{QUuid("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"), "a.png", "a_thumb.png", QDateTime::currentDateTimeUtc(), 10, 20};
    const auto categories = stickerCategories({asset});
    ASSERT_EQ(categories.size(), 6);
    EXPECT_EQ(categories[0].id, "mine");
    EXPECT_EQ(categories[0].stickers.first().identity(), "user-3F2504E0-4F89-11D3-9A0C-0305E82C3301");
}

// A thumbnail is looked up as the "_small" name first, then the overlay name itself, and otherwise
// is empty. The none style maps to Frame0.
TEST(FrameThumbnail, FallsBackToOverlay) {
    const QSet<QString> present{"Frame0_small", "Frame1_small", "Frame2"};
    auto exists = [&](const QString& n) { return present.contains(n); };
    EXPECT_EQ(frameThumbnailName(PhotoFrameStyle::none, exists), "Frame0_small");
    EXPECT_EQ(frameThumbnailName(PhotoFrameStyle::frame1, exists), "Frame1_small");
    EXPECT_EQ(frameThumbnailName(PhotoFrameStyle::frame2, exists), "Frame2");
    EXPECT_EQ(frameThumbnailName(PhotoFrameStyle::frame3, exists), "");
    EXPECT_EQ(frameThumbnailName(PhotoFrameStyle::none, [](const QString&) { return false; }), "");
}

// A normalised point picks a cell of the width x height grid, and it hits only when that byte is
// above 96. Points past the edge are clamped to the last cell. A zero width or empty pixels never
// hits.
TEST(SubjectHitTestMask, HitsByCell) {
    SubjectHitTestMask mask;
    mask.width = 2;
    mask.height = 2;
    mask.pixels = QByteArray("\x00\x61\x60\xff", 4);  // 0, 97, 96, 255
    EXPECT_FALSE(mask.hits({0.1, 0.1}));
    EXPECT_TRUE(mask.hits({0.9, 0.1}));   // 97 > 96
    EXPECT_FALSE(mask.hits({0.1, 0.9}));  // 96 is not above 96
    EXPECT_TRUE(mask.hits({1, 1}));       // the last cell
    EXPECT_TRUE(mask.hits({5, 5}));       // clamped
    SubjectHitTestMask empty = mask;
    empty.width = 0;
    EXPECT_FALSE(empty.hits({0.9, 0.9}));
    SubjectHitTestMask noPixels = mask;
    noPixels.pixels.clear();
    EXPECT_FALSE(noPixels.hits({0.9, 0.9}));
}

// Chinese is judged from the first language only ("fr-FR" before "zh-CN" is not Chinese), by a zh
// code in any case with '-' or '_', a TW or HK region, or Hant script. It may also be judged from
// the region argument (HK, or CN with no languages).
TEST(CaptionFonts, ChineseLocaleMovesReenieLast) {
    struct Case { QStringList languages; QString region; bool chinese; };
    const Case cases[] = {
        {{"zh-Hans-CN"}, "", true}, {{"ZH"}, "", true},          {{"en-TW"}, "", true},   {{"en-US"}, "HK", true},
        {{"en-US"}, "US", false},   {{"fr-FR", "zh-CN"}, "FR", false}, {{}, "CN", true}, {{"ja-JP"}, "", false},
        {{"zh_TW"}, "", true},      {{"en-Hant-hk"}, "", true},
    };
    for (const auto& c : cases) {
        const LocaleInfo locale{c.languages, c.region};
        EXPECT_EQ(isChineseLocale(locale), c.chinese) << c.languages.join(",").toStdString() << " " << c.region.toStdString();
        const auto order = fontPickerOrder(locale);
        ASSERT_EQ(order.size(), 8);
        // Reenie goes last for Chinese locales and first otherwise; the other seven keep the same
        // order, from fulu to xiansheng.
        EXPECT_EQ(c.chinese ? order.last() : order.first(), NubraTextFont::reenie);
        auto withoutReenie = order;
        withoutReenie.removeAll(NubraTextFont::reenie);
        EXPECT_EQ(withoutReenie.first(), NubraTextFont::fulu);
        EXPECT_EQ(withoutReenie.last(), NubraTextFont::xiansheng);
    }
}
