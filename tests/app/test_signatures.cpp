// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the signatures that key renders: number form, image identity, document parts and the
// preview signature's parts.
#include "app/signatures.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tessivo;
using tessivo::test::discMask;
using tessivo::test::gradientPhoto;

// Each case is the value times 10000, rounded half away from zero. For example, 1.23456 gives
// 12345.6 and so 12346, and 0.00005 gives 0.5 and so 1 (its negative gives -1). 0.000049 gives
// 0.49 and so 0.
TEST(Signatures, NumbersAreTenThousandthsRoundedHalfAway) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},          {0.32, "3200"},      {1, "10000"},       {-1, "-10000"},
                          {0.00005, "1"},    {-0.00005, "-1"},    {0.000049, "0"},    {840, "8400000"},
                          {1.23456, "12346"}, {-0.25, "-2500"}};
    // Streaming the value names the failing case in the test output, since the text alone does not
    // show which input produced it.
    for (const auto& c : cases) EXPECT_EQ(signatureNumber(c.value), c.text) << c.value;
    EXPECT_EQ(signatureFlag(true), "1");
    EXPECT_EQ(signatureFlag(false), "0");
}

TEST(Signatures, ImageIdentityFollowsTheBitmap) {
    // A null image gets a fixed signature instead of one built from a cache key.
    EXPECT_EQ(imageSignature(QImage()), "image:nil");
    QImage photo = gradientPhoto(40, 30);
    // QImage copies share their pixel data, so the copy keeps the same cache key and therefore the
    // same signature.
    const QImage sameBitmap = photo;  // shares the pixels
    EXPECT_EQ(imageSignature(photo), imageSignature(sameBitmap));
    // The signature is "cg:", the cache key, the pixel size, and the device pixel ratio as a
    // signature number, so a ratio of 1 becomes 10000.
    EXPECT_EQ(imageSignature(photo), QStringLiteral("cg:%1:40x30:10000").arg(photo.cacheKey()));
    // copy() detaches into a new bitmap with a new cache key, so identical pixels still sign
    // differently. The signature tracks the bitmap's identity, not its content.
    const QImage redrawn = photo.copy();  // same pixels, new bitmap
    EXPECT_NE(imageSignature(photo), imageSignature(redrawn));
    QImage retina = gradientPhoto(40, 30);
    retina.setDevicePixelRatio(2);
    // setDevicePixelRatio leaves the pixel size at 40x30. Only the last part changes, since a
    // ratio of 2 becomes 20000.
    EXPECT_TRUE(imageSignature(retina).endsWith(":40x30:20000"));
}

TEST(Signatures, DocumentParts) {
    PhotoAdjustments adjustments;
    // Neutral adjustments render as seven comma-joined numbers, two of them 1.0 (10000) and the
    // rest zero.
    EXPECT_EQ(adjustmentsSignature(adjustments), "0,0,10000,10000,0,0,0");
    adjustments.set(PhotoAdjustmentKind::tint, -0.5);
    adjustments.set(PhotoAdjustmentKind::exposure, 0.75);
    // Exposure fills the first slot (0.75 becomes 7500) and tint the last (-0.5 becomes -5000), so
    // the order is fixed by kind, not by the order of set() calls.
    EXPECT_EQ(adjustmentsSignature(adjustments), "7500,0,10000,10000,0,0,-5000");

    ColorRegion region;
    region.id = QUuid("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}");
    region.shape = SelectiveShape::shape7;
    region.center = {0.5, 0.25};
    region.size = {0.4, 0.3};
    region.rotation = 0.1;
    region.showStroke = false;
    region.strokeStyle = EditorStrokeStyle::heart;
    region.strokeWidth = 0.32;
    // The parts are the id in upper case without braces, the shape name, center x and y, size
    // width and height, rotation (0.1 becomes 1000), then "stroke:" with the show flag, the style
    // name and the width (0.32 becomes 3200).
    const QString regionText = "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B:shape7:5000:2500:4000:3000:1000:stroke:0:heart:3200";
    EXPECT_EQ(regionSignature(region), regionText);
    // An empty list gives an empty string. Duplicates are repeated, comma-joined, and not removed.
    EXPECT_EQ(regionsSignature({}), "");
    EXPECT_EQ(regionsSignature({region, region}), regionText + "," + regionText);

    PhotoSticker sticker;
    sticker.id = region.id;
    sticker.kind = StickerKind::builtIn("star");
    sticker.center = {0.28, 0.18};
    sticker.scale = 0.24;
    sticker.rotation = -0.5;
    // The sticker kind renders as "built-in-" plus its name, followed by center, scale and
    // rotation as signature numbers.
    EXPECT_EQ(stickerSignature(sticker), "6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B:built-in-star:2800:1800:2400:-5000");

    const QImage photo = gradientPhoto(8, 8);
    // The filtered source joins the image signature, the filter's display name and the adjustments
    // with '|'.
    EXPECT_EQ(filteredSourceSignature(photo, PhotoFilter::mono, PhotoAdjustments{}),
              imageSignature(photo) + "|Mono|0,0,10000,10000,0,0,0");
    // Identification depends only on the bitmap, so filter and adjustment changes never alter it.
    EXPECT_EQ(identificationSourceSignature(photo), imageSignature(photo));
}

TEST(Signatures, EditorPreviewHasTwentyPartsInOrder) {
    EditorCompositionInput in;
    in.source = gradientPhoto(20, 10);
    in.filter = PhotoFilter::fade;
    in.showStroke = true;
    in.strokeStyle = EditorStrokeStyle::dash;
    in.strokeWidth = 0.5;
    in.nubraStyle = NubraStyle::style2;
    in.nubraText = "Hi";
    in.nubraTextColor = {1, 0.5, 0, 1};
    in.nubraTextFont = NubraTextFont::tape;
    in.nubraTextScale = 1.25;
    in.nubraTextAlignment = TextOverlayAlignment::right;
    // The second argument true and no preview maximum give colorRange:1 and previewMax:0 below.
    // The split is checked for exactly 20 parts before comparing.
    const QStringList parts = editorPreviewSignature(in, true, std::nullopt).split('|');
    ASSERT_EQ(parts.size(), 20);
    // Parts 3 and 4 are empty because the input has no regions or stickers, matching
    // regionsSignature({}). Part 5 is the null-image signature. The colour 1, 0.5, 0, 1 and scale
    // 1.25 become 10000,5000,0,10000 and 12500, and an unset text position renders as
    // -10000,-10000.
    const QStringList expected{imageSignature(in.source),
                               "Fade",
                               "0,0,10000,10000,0,0,0",
                               "",
                               "",
                               "image:nil",
                               "subjectStroke:1",
                               "subject:dash:5000",
                               "colorRange:1",
                               "nubra:style2",
                               "nubraText:Hi",
                               "nubraTextVisible:1",
                               "nubraTextColor:10000,5000,0,10000",
                               "nubraTextFont:tape",
                               "nubraTextScale:12500",
                               "nubraTextLayoutWidth:3600",
                               "nubraTextAlignment:right",
                               "nubraTextPosition:-10000,-10000",
                               "original:0",
                               "previewMax:0"};
    EXPECT_EQ(parts, expected);

    in.nubraTextPosition = QPointF(0.5, 0.25);
    in.showOriginalImage = true;
    // Passing false flips colorRange to 0, and a preview maximum of 840 renders as 8400000. Only
    // the changed parts are checked.
    const QStringList interactive = editorPreviewSignature(in, false, 840).split('|');
    EXPECT_EQ(interactive[17], "nubraTextPosition:5000,2500");
    EXPECT_EQ(interactive[18], "original:1");
    EXPECT_EQ(interactive[19], "previewMax:8400000");
    EXPECT_EQ(interactive[8], "colorRange:0");
}

TEST(Signatures, StrokePreviewBaseIgnoresRegionsStickersAndOutline) {
    EditorCompositionInput in;
    in.source = gradientPhoto(20, 10);
    in.regions = {ColorRegion{}};
    in.stickers = {PhotoSticker{}};
    in.showStroke = true;
    in.strokeStyle = EditorStrokeStyle::star;
    // Even though the input has a region, a sticker and a shown star stroke, the base signature
    // blanks the region and sticker parts, forces the subject stroke off with style none and width
    // 0, and sets previewMax to 0.
    const QStringList parts = subjectStrokePreviewBaseSignature(in, true).split('|');
    ASSERT_EQ(parts.size(), 20);
    EXPECT_EQ(parts[3], "");
    EXPECT_EQ(parts[4], "");
    EXPECT_EQ(parts[6], "subjectStroke:0");
    EXPECT_EQ(parts[7], "subject:none:0");
    EXPECT_EQ(parts[19], "previewMax:0");
    // Everything else is shared with the preview signature.
    const QStringList preview = editorPreviewSignature(in, true, 840).split('|');
    // Every other index matches the full preview built from the same input, so the base differs
    // only in the parts checked above.
    for (int i : {0, 1, 2, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) EXPECT_EQ(parts[i], preview[i]) << i;
}

TEST(Signatures, OutlineKey) {
    const QImage mask = discMask(64, 48, 32, 24, 10);
    // No key is made when the style is none or the mask is null.
    EXPECT_FALSE(subjectStrokeOverlayKey(mask, EditorStrokeStyle::none, 0.3));
    EXPECT_FALSE(subjectStrokeOverlayKey(QImage(), EditorStrokeStyle::solid, 0.3));
    // The key is the mask's cache key, its size, the style name, and the width as a signature
    // number, all joined with '-'.
    EXPECT_EQ(subjectStrokeOverlayKey(mask, EditorStrokeStyle::dotDash, 0.32),
              QStringLiteral("%1-64x48-dotDash-3200").arg(mask.cacheKey()));
    // The width is clamped to the range 0 to 1 before rendering, so 1.7 becomes 10000 and -2
    // becomes 0.
    EXPECT_TRUE(subjectStrokeOverlayKey(mask, EditorStrokeStyle::solid, 1.7)->endsWith("-solid-10000"));
    EXPECT_TRUE(subjectStrokeOverlayKey(mask, EditorStrokeStyle::solid, -2)->endsWith("-solid-0"));
}
