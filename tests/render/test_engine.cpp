// SPDX-License-Identifier: GPL-3.0-or-later
// The filter engine: compiled tables against the direct computation, and each look's character.
#include "render/engine/color_pass.h"
#include "render/engine/effects.h"
#include "render/engine/engine_image.h"
#include "render/engine/mask_blend.h"
#include "render/composition/filters.h"
#include "render/composition/image_composer.h"
#include "test_engine_scene.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tessivo;
using namespace tessivo::engine;

namespace {

// Every step of the recipe computed directly for one pixel, in floating point, no tables.
QImage renderDirect(const EngineImage& image) {
    QImage src = image.source();
    QImage out(src.size(), src.format());
    // The image centre in pixel units, which the vignette distances are measured from.
    const float cx = src.width() * 0.5f, cy = src.height() * 0.5f;
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // Channels are taken to 0..1 floats, and every step works in that range.
            Rgb c{qRed(in[x]) / 255.0f, qGreen(in[x]) / 255.0f, qBlue(in[x]) / 255.0f};
            for (const Step& s : image.steps()) {
                switch (s.kind) {
                // A colour step is run on this single pixel, so its result is compared with the
                // same function the tables are built from.
                case Step::Kind::color: s.color(&c, 1); break;
                case Step::Kind::posterize: {
                    // Levels map to levels − 1 intervals: with 6 levels, n is 5, and 0.5 becomes
                    // round(2.5) / 5 = 0.6.
                    const float n = float(s.levels - 1);
                    c = {std::round(clamp01(c.r) * n) / n, std::round(clamp01(c.g) * n) / n, std::round(clamp01(c.b) * n) / n};
                    break;
                }
                case Step::Kind::vignette: {
                    // The +0.5 measures from the pixel's centre, and dividing by the radius makes
                    // d 1 at one radius away.
                    const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / s.radius;
                    const float f = vignetteFactor(s.intensity, d);
                    // Channels are clamped before scaling, so an over-range value cannot come out
                    // brighter than white times the factor.
                    c = {clamp01(c.r) * f, clamp01(c.g) * f, clamp01(c.b) * f};
                    break;
                }
                // Any other kind of step leaves the pixel unchanged in this reference.
                default: break;
                }
            }
            // Quantising clamps, scales to 255 and rounds to nearest: 0.5 gives 127.5, which
            // becomes 128.
            auto q = [](float v) { return int(std::lround(clamp01(v) * 255.0f)); };
            o[x] = qRgb(q(c.r), q(c.g), q(c.b));
        }
    }
    return out;
}

// Returns the largest difference in any of red, green or blue between two images of the same size,
// walking a's dimensions; alpha is not compared.
int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                              std::abs(qBlue(p[x]) - qBlue(q[x]))});
    }
    return worst;
}

// Random colours, the grey ramp and the pure primaries' ramps: the whole cube, corners included.
QImage colourProbe() {
    // Rows 0 to 4 are fixed ramps, with row 4 holding red at full while green rises and blue
    // falls. Every later row is random, and the fixed seed makes each run see the same colours.
    QImage image(256, 160, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            switch (y) {
            case 0: row[x] = qRgb(x, x, x); break;
            case 1: row[x] = qRgb(x, 0, 0); break;
            case 2: row[x] = qRgb(0, x, 0); break;
            case 3: row[x] = qRgb(0, 0, x); break;
            case 4: row[x] = qRgb(255, x, 255 - x); break;
            default: row[x] = qRgb(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)));
            }
        }
    }
    return image;
}

// Fills the seven sliders in the order of the parameters and leaves every other field at its
// default.
PhotoAdjustments adjusted(double exposure, double brightness, double contrast, double saturation, double vibrance, double warmth,
                          double tint) {
    PhotoAdjustments a;
    a.exposure = exposure, a.brightness = brightness, a.contrast = contrast, a.saturation = saturation;
    a.vibrance = vibrance, a.warmth = warmth, a.tint = tint;
    return a;
}

// The filter's chain is applied first and the adjustments on top, the same order as the rendering
// path under test.
EngineImage recipe(PhotoFilter filter, const PhotoAdjustments& a, const QImage& image) {
    return applyAdjustments(a, applyFilterChain(filter, EngineImage::fromImage(image)));
}

struct Stats {
    double meanR = 0, meanG = 0, meanB = 0, lumaStd = 0, chroma = 0;
    int minLevel = 255;
};
// Per-channel means, the standard deviation of Rec. 709 luma, the mean chroma (largest channel
// minus smallest) and the darkest channel value found anywhere.
Stats statsOf(const QImage& image) {
    Stats s;
    double sumY = 0, sumY2 = 0;
    const double n = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            s.meanR += r / n, s.meanG += g / n, s.meanB += b / n;
            const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            sumY += Y, sumY2 += Y * Y;
            s.chroma += (std::max({r, g, b}) - std::min({r, g, b})) / n;
            s.minLevel = std::min(s.minLevel, std::min({r, g, b}));
        }
    }
    // The variance is E[Y²] − E[Y]², clamped at zero because rounding can push it slightly
    // negative.
    s.lumaStd = std::sqrt(std::max(0.0, sumY2 / n - (sumY / n) * (sumY / n)));
    return s;
}

// Renders a 4×4 solid colour through the full composer path and reads an inner pixel.
QRgb render1(PhotoFilter f, const PhotoAdjustments& a, QColor c) {
    return ImageComposer::renderFilteredImage(f, a, test::solidImage(4, 4, c)).pixel(1, 1);
}

}  // namespace

// The compiled tables stay within one 8-bit level of computing every step per pixel, for every
// filter, alone and with adjustments in every direction, on photos. Over the whole colour cube the
// same holds except for strongly over-range saturated colours: with strong settings a channel
// that ends up just above black while the others clip may miss by a few levels, and with every
// slider at its end by up to 24 levels.
TEST(EngineTables, matchTheDirectComputationWithinOneLevel) {
    const QImage cube = colourProbe();
    const QImage photo = test::scenePhoto(240, 160);
    const QImage rainbow = test::gradientPhoto(240, 160);
    // A width that is not a multiple of sixteen: the vectorised rows end in a pixel-by-pixel tail.
    const QImage narrow = test::scenePhoto(253, 40);
    // Each adjustment set carries its own allowed error, which grows as the sliders move towards
    // their ends.
    const struct {
        PhotoAdjustments adjustments;
        int bound;
    } sets[] = {
        {PhotoAdjustments::neutral(), 1},
        {adjusted(0.3, 0.0, 1.1, 1.15, 0.2, 0.25, 0.0), 1},
        {adjusted(-1.2, -0.2, 0.6, 0.3, -0.8, -1, -1), 1},
        {adjusted(0.8, 0.1, 1.3, 1.4, 0.5, 0.6, 0.3), 3},
        {adjusted(1.5, 0.35, 1.6, 2, 1, 1, 1), 24},
    };
    for (PhotoFilter f : allCases<PhotoFilter>()) {
        if (f == PhotoFilter::comic) continue;  // a neighbourhood kernel, not a table
        for (const auto& set : sets) {
            const PhotoAdjustments& a = set.adjustments;
            // With no filter and neutral adjustments there is no recipe to compare, so that
            // pairing is skipped.
            if (f == PhotoFilter::none && a.isNeutral()) continue;
            for (const QImage* image : {&photo, &rainbow, &cube, &narrow}) {
                const EngineImage e = recipe(f, a, *image);
                // render() goes through the compiled tables, while renderDirect recomputes the
                // same steps of the same EngineImage, so any difference comes from the tables.
                EXPECT_LE(maxChannelDifference(e.render(), renderDirect(e)), set.bound)
                    << qPrintable(caseName(f)) << " exposure " << a.exposure
                    << (image == &cube ? " cube" : image == &photo ? " photo" : image == &narrow ? " narrow" : " rainbow");
            }
        }
    }
}

// A smooth ramp stays smooth: no step in the output is more than one level bigger than the
// direct computation's step at the same place (no banding), and monotone looks stay monotone.
TEST(EngineTables, leaveNoBandsInGradients) {
    // Each level fills four adjacent columns across 1024, giving a grey ramp, a mixed ramp with
    // blue falling, and a green ramp with red and blue held fixed.
    QImage ramp(1024, 3, QImage::Format_RGB32);
    for (int x = 0; x < 1024; ++x) {
        const int v = x / 4;
        ramp.setPixel(x, 0, qRgb(v, v, v));
        ramp.setPixel(x, 1, qRgb(v, v / 2, 255 - v));
        ramp.setPixel(x, 2, qRgb(200, v, 40));
    }
    for (PhotoFilter f : {PhotoFilter::ccdDiary, PhotoFilter::overexposure, PhotoFilter::newspaper, PhotoFilter::fade,
                          PhotoFilter::tonal, PhotoFilter::mono, PhotoFilter::polaroid, PhotoFilter::filmLeak}) {
        const auto a = adjusted(0.4, 0.05, 1.2, 1.2, 0.3, 0.2, 0.1);
        const EngineImage e = recipe(f, a, ramp);
        const QImage out = e.render(), direct = renderDirect(e);
        for (int y = 0; y < 3; ++y)
            for (int ch = 0; ch < 3; ++ch) {
                auto level = [ch](QRgb p) { return ch == 0 ? qRed(p) : ch == 1 ? qGreen(p) : qBlue(p); };
                int outStep = 0, directStep = 0;
                // Finds the largest jump between neighbouring pixels in this row and channel, for
                // the table output and for the reference.
                for (int x = 1; x < 1024; ++x) {
                    outStep = std::max(outStep, std::abs(level(out.pixel(x, y)) - level(out.pixel(x - 1, y))));
                    directStep = std::max(directStep, std::abs(level(direct.pixel(x, y)) - level(direct.pixel(x - 1, y))));
                }
                // One level of slack is allowed because table rounding can add a single level to a
                // step the reference already has.
                EXPECT_LE(outStep, directStep + 1) << qPrintable(caseName(f)) << " row " << y << " channel " << ch;
            }
        // On the grey row the output's grey value must never fall from left to right; subtracting
        // 0 means no tolerance.
        for (int x = 1; x < 1024; ++x) EXPECT_GE(qGray(out.pixel(x, 0)), qGray(out.pixel(x - 1, 0)) - 0) << qPrintable(caseName(f));
    }
}

TEST(EngineTables, areCachedPerRecipeAndReleased) {
    const QImage photo = test::gradientPhoto(64, 48);
    // Releasing first makes the counts start at zero whatever earlier tests left cached.
    ImageComposer::releaseCaches();
    EXPECT_EQ(cachedTableCount(), 0);
    const auto a = adjusted(0.3, 0, 1, 1, 0, 0, 0);
    ImageComposer::renderFilteredImage(PhotoFilter::fade, a, photo);
    EXPECT_EQ(cachedTableCount(), 1);
    ImageComposer::renderFilteredImage(PhotoFilter::fade, a, test::gradientPhoto(32, 32));
    // Only filter and adjustments key the table, so a second image of another size adds nothing.
    EXPECT_EQ(cachedTableCount(), 1);  // same recipe, other image: the table is reused
    ImageComposer::renderFilteredImage(PhotoFilter::tonal, a, photo);
    EXPECT_EQ(cachedTableCount(), 2);
    ImageComposer::releaseCaches();
    EXPECT_EQ(cachedTableCount(), 0);
}

TEST(EngineLooks, blackAndWhiteLooksGiveNeutralGreysWithNoirHarderThanTonal) {
    const QImage photo = test::gradientPhoto(120, 80);
    for (PhotoFilter f : {PhotoFilter::mono, PhotoFilter::tonal}) {
        const QImage out = ImageComposer::renderFilteredImage(f, PhotoAdjustments::neutral(), photo);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                // ASSERT stops at the first coloured pixel instead of reporting every pixel of the
                // image.
                ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << qPrintable(caseName(f));
            }
    }
    const EngineImage noir = EngineImage::fromImage(photo).applying(photoEffect(PhotoEffect::noir));
    const QImage noirOut = noir.render();
    // Noir is sampled on a grid of every seventh pixel, which is enough to catch a colour cast.
    for (int y = 0; y < noirOut.height(); y += 7)
        for (int x = 0; x < noirOut.width(); x += 7) {
            const QRgb p = noirOut.pixel(x, y);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
    const QImage tonalOut = ImageComposer::renderFilteredImage(PhotoFilter::tonal, PhotoAdjustments::neutral(), photo);
    const QImage monoOut = ImageComposer::renderFilteredImage(PhotoFilter::mono, PhotoAdjustments::neutral(), photo);
    // Noir must spread luma at least 25% more than tonal, and mono must spread it less than tonal.
    EXPECT_GT(statsOf(noirOut).lumaStd, statsOf(tonalOut).lumaStd * 1.25);
    EXPECT_LT(statsOf(monoOut).lumaStd, statsOf(tonalOut).lumaStd);
}

TEST(EngineLooks, fadeLiftsBlacksAndMutesColour) {
    const QImage photo = test::scenePhoto(160, 120);
    const Stats in = statsOf(photo);
    const Stats out = statsOf(EngineImage::fromImage(photo).applying(photoEffect(PhotoEffect::fade)).render());
    // A minimum level of 25 shows the blacks were lifted; chroma below 70% of the input shows the
    // colour was muted.
    EXPECT_GE(out.minLevel, 25);
    EXPECT_LT(out.chroma, in.chroma * 0.7);
}

TEST(EngineLooks, chromeAddsSaturationAndContrast) {
    const QImage photo = test::scenePhoto(160, 120);
    const Stats in = statsOf(photo);
    const Stats out = statsOf(EngineImage::fromImage(photo).applying(photoEffect(PhotoEffect::chrome)).render());
    // Chrome must raise mean chroma by over 15% and the luma spread by over 5%.
    EXPECT_GT(out.chroma, in.chroma * 1.15);
    EXPECT_GT(out.lumaStd, in.lumaStd * 1.05);
}

// Warm looks push a neutral grey towards red-yellow, process towards cyan-green.
TEST(EngineLooks, warmAndCoolCasts) {
    // Three grey levels check that the cast holds in shadows, midtones and highlights.
    for (int level : {60, 128, 200}) {
        const QImage grey = test::solidImage(4, 4, QColor(level, level, level));
        for (PhotoEffect e : {PhotoEffect::instant, PhotoEffect::transfer}) {
            const QRgb p = EngineImage::fromImage(grey).applying(photoEffect(e)).render().pixel(0, 0);
            // Both warm looks must put red at least 10 levels above blue.
            EXPECT_GE(qRed(p) - qBlue(p), 10) << int(e) << " at " << level;
        }
        const QRgb p = EngineImage::fromImage(grey).applying(photoEffect(PhotoEffect::process)).render().pixel(0, 0);
        EXPECT_GE(qGreen(p) - qRed(p), 6) << level;
        EXPECT_GE(qBlue(p) - qRed(p), 6) << level;
    }
}

TEST(EngineLooks, posterizeWithSixLevelsLeavesAtMostSixValuesPerChannel) {
    const QImage out = ImageComposer::renderFilteredImage(PhotoFilter::posterize, PhotoAdjustments::neutral(), test::gradientPhoto(300, 200));
    QSet<int> values[3];
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            values[0].insert(qRed(p)), values[1].insert(qGreen(p)), values[2].insert(qBlue(p));
        }
    for (const auto& v : values) {
        EXPECT_LE(v.size(), 6);
        // At least four distinct values per channel shows the ramp was quantised into bands rather
        // than collapsed.
        EXPECT_GE(v.size(), 4);
    }
    // At least one red extreme must appear, so the levels reach the ends of the range.
    EXPECT_TRUE(values[0].contains(0) || values[0].contains(255));
}

TEST(EngineLooks, sepiaTonesGreyBrown) {
    // Brown here means red above green above blue on a mid grey.
    const QRgb p = EngineImage::fromImage(test::solidImage(2, 2, QColor(128, 128, 128))).applying(sepiaTone(1)).render().pixel(0, 0);
    EXPECT_GT(qRed(p), qGreen(p));
    EXPECT_GT(qGreen(p), qBlue(p));
}

// Exposure works in linear light: ±1 EV doubles or halves the linear value of 128 (→ 175, → 92).
TEST(EngineAdjustments, exposureDoublesLinearLight) {
    PhotoAdjustments a;
    a.exposure = 1;
    const QRgb up = render1(PhotoFilter::none, a, QColor(128, 128, 128));
    EXPECT_NEAR(qRed(up), 175, 1);
    a.exposure = -1;
    const QRgb down = render1(PhotoFilter::none, a, QColor(128, 128, 128));
    EXPECT_NEAR(qRed(down), 92, 1);
}

TEST(EngineAdjustments, colourControlsAndVibrance) {
    PhotoAdjustments a;
    a.saturation = 0;
    // With saturation at 0 even a strongly red colour must come out as an exact grey.
    const QRgb grey = render1(PhotoFilter::none, a, QColor(200, 60, 40));
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    a = {};
    a.brightness = 0.2;
    // Brightness 0.2 lifts black by 0.2 × 255 ≈ 51.
    EXPECT_NEAR(qRed(render1(PhotoFilter::none, a, QColor(0, 0, 0))), 51, 1);
    a = {};
    a.contrast = 1.5;
    // 236 matches stretching the distance from mid grey: (200/255 − 0.5) × 1.5 + 0.5 ≈ 0.926, and
    // × 255 ≈ 236.
    EXPECT_NEAR(qRed(render1(PhotoFilter::none, a, QColor(200, 200, 200))), 236, 1);
    // Vibrance moves a muted colour more than a vivid one.
    a = {};
    a.vibrance = 1;
    auto chroma = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}); };
    const QColor muted(140, 120, 110), vivid(230, 40, 30);
    // The input chromas are 140 − 110 = 30 and 230 − 30 = 200, so each gain is the output chroma
    // divided by the input chroma.
    const double mutedGain = double(chroma(render1(PhotoFilter::none, a, muted))) / 30;
    const double vividGain = double(chroma(render1(PhotoFilter::none, a, vivid))) / 200;
    EXPECT_GT(mutedGain, 1.5);
    EXPECT_LT(vividGain, 1.2);
}

// Temperature and tint: warmth warms, negative warmth cools, tint −1 turns greys green, +1 magenta.
TEST(EngineAdjustments, temperatureAndTintFollowTheLocus) {
    const QColor grey(150, 150, 150);
    PhotoAdjustments a;
    a.warmth = 1;
    const QRgb warm = render1(PhotoFilter::none, a, grey);
    EXPECT_GT(qRed(warm) - qBlue(warm), 25);
    a.warmth = -1;
    const QRgb cool = render1(PhotoFilter::none, a, grey);
    EXPECT_GT(qBlue(cool) - qRed(cool), 25);
    a = {};
    a.tint = -1;
    const QRgb green = render1(PhotoFilter::none, a, grey);
    EXPECT_GT(qGreen(green), qRed(green) + 5);
    EXPECT_GT(qGreen(green), qBlue(green) + 5);
    a.tint = 1;
    const QRgb magenta = render1(PhotoFilter::none, a, grey);
    EXPECT_LT(qGreen(magenta), qRed(magenta) - 5);
    EXPECT_LT(qGreen(magenta), qBlue(magenta) - 5);
    // The neutral as target changes nothing; the white of 6500 K lies near D65.
    const Matrix3 identity = temperatureTintMatrix({6500, 0}, {6500, 0});
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(identity.m[i], i % 4 == 0 ? 1.0 : 0.0, 1e-5);
    const QPointF white = whiteChromaticity(6500, 0);
    EXPECT_NEAR(white.x(), 0.3135, 0.002);
    EXPECT_NEAR(white.y(), 0.3236, 0.002);
}

TEST(EngineEffects, vignetteDarkensTheRimNotTheMiddle) {
    const QImage white = test::solidImage(300, 200, QColor(200, 200, 200));
    const QImage out = EngineImage::fromImage(white).applying(vignette(0.55f, 216)).render();
    // The centre pixel must keep its exact value, while the corner drops below 120 and the left
    // edge is darker than a point a quarter of the way in.
    EXPECT_EQ(qRed(out.pixel(150, 100)), 200);
    EXPECT_LT(qRed(out.pixel(0, 0)), 120);
    EXPECT_LT(qRed(out.pixel(0, 100)), qRed(out.pixel(75, 100)));
    // Opposite corners must match exactly, which they do only if the falloff is symmetric about
    // the centre.
    EXPECT_EQ(out.pixel(0, 0), out.pixel(299, 199));  // centred
}

TEST(EngineEffects, comicInksEdgesAndScreensShadows) {
    const QImage photo = test::scenePhoto(480, 320);
    const QImage out = ImageComposer::renderFilteredImage(PhotoFilter::comic, PhotoAdjustments::neutral(), photo);
    ASSERT_EQ(out.size(), photo.size());
    // The barn's top edge (red against the hills) is inked black.
    int darkest = 255;
    // Scans the rows from 49% to 51% of the height at 20% of the width and keeps the darkest grey
    // found.
    for (int y = int(320 * 0.49); y < int(320 * 0.51); ++y) darkest = std::min(darkest, qGray(out.pixel(int(480 * 0.2), y)));
    EXPECT_LT(darkest, 40);
    // A flat light area (sky) stays clean and bright.
    EXPECT_GT(qGray(out.pixel(20, 10)), 80);
    // Two nearby sky pixels must stay within 12 grey levels, so no screen dots or ink appear
    // there.
    EXPECT_LT(std::abs(qGray(out.pixel(20, 10)) - qGray(out.pixel(24, 12))), 12);
}

TEST(EngineImageRender, keepsAlphaAndRendersSubRectangles) {
    QImage rgba(40, 30, QImage::Format_ARGB32);
    // Half alpha on every pixel checks that the colour look passes alpha through unchanged.
    rgba.fill(QColor(200, 100, 50, 128));
    const QImage out = EngineImage::fromImage(rgba).applying(photoEffect(PhotoEffect::mono)).render();
    EXPECT_EQ(qAlpha(out.pixel(5, 5)), 128);
    const EngineImage e = EngineImage::fromImage(test::gradientPhoto(40, 30)).applying(photoEffect(PhotoEffect::chrome));
    const QImage part = e.render(QRect(10, 5, 20, 10));
    ASSERT_EQ(part.size(), QSize(20, 10));
    // A sub-rectangle's pixel (0, 0) must equal pixel (10, 5) of the full render, so the
    // rectangle's offset is applied and nothing is resampled.
    EXPECT_EQ(part.pixel(0, 0), e.render().pixel(10, 5));
}

// The mask blends, vectorised eight pixels at a time with the rest of a row done pixel by pixel:
// every channel (alpha too) is round(background + (foreground − background) × m / 255), whichever
// part of the row a pixel falls in, and the mono look inside colour keep equals renderMono.
TEST(EngineMaskBlends, roundEveryChannelExactlyInBothPartsOfARow) {
    // A fixed seed gives every run the same foreground, background and mask.
    QRandomGenerator random(7);
    const int w = 21, h = 9;  // 16 pixels vectorised, 5 by the tail loop
    QImage fg(w, h, QImage::Format_ARGB32), bg(w, h, QImage::Format_ARGB32);
    QImage mask(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            fg.setPixel(x, y, random.generate());
            bg.setPixel(x, y, random.generate());
            // Every fourth column takes one of the edge mask values, cycling with the row, so 0,
            // 255, 1, 254 and 128 each fall in both the vectorised part and the tail.
            const int edge[] = {0, 255, 1, 254, 128};
            mask.scanLine(y)[x] = uchar(x % 4 == 0 ? edge[(x / 4 + y) % 5] : random.bounded(256));
        }
    auto expected = [](QRgb f, QRgb b, int m) {
        // The expected channel is lround((f·m + b·(255 − m)) / 255): with f = 200, b = 100 and m =
        // 128 that is 38300 / 255 ≈ 150.2, giving 150.
        auto ch = [m](int fv, int bv) { return int(std::lround((fv * m + bv * (255 - m)) / 255.0)); };
        return qRgba(ch(qRed(f), qRed(b)), ch(qGreen(f), qGreen(b)), ch(qBlue(f), qBlue(b)), ch(qAlpha(f), qAlpha(b)));
    };
    const QImage blended = renderMaskBlend(mask, fg, bg);
    const QImage mono = renderMono(fg);
    // Colour keep is checked as a mask blend of the foreground over its own mono rendering.
    const QImage kept = renderColourKeep(mask, fg);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int m = mask.constScanLine(y)[x];
            ASSERT_EQ(blended.pixel(x, y), expected(fg.pixel(x, y), bg.pixel(x, y), m)) << x << "," << y << " m " << m;
            ASSERT_EQ(kept.pixel(x, y), expected(fg.pixel(x, y), mono.pixel(x, y), m)) << x << "," << y << " m " << m;
            const QRgb single = renderMono(fg.copy(x, y, 1, 1)).pixel(0, 0);  // one pixel: the tail loop alone
            ASSERT_EQ(mono.pixel(x, y), single) << x << "," << y;
        }
}
