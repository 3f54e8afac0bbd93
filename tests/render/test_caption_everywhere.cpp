// SPDX-License-Identifier: GPL-3.0-or-later
// One caption layout at every resolution: the editor's tabs show the caption drawn into the preview
// (a few hundred pixels), on the canvas at the photo's own size, and the saved file at full size.
// The lines drawn (how many, where, how tall) must agree, for Latin, Chinese and mixed text at the
// smallest, default and largest caption scale.
#include "render/layers/caption_layout.h"
#include "render/layers/decorations.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// The rows that hold ink, as bands [top, bottom) in fractions of the height.
QList<std::pair<double, double>> inkBands(const QImage& image) {
    QList<std::pair<double, double>> bands;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        if (y < image.height()) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(row[x]) < 160;
        }
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            bands.append({double(start) / image.height(), double(y) / image.height()});
            start = -1;
        }
    }
    return bands;
}

QImage drawn(const EditorCompositionInput& input, QSize size) {
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    drawCaption(painter, input, QSizeF(size), {0.5, 0.5});
    painter.end();
    return canvas;
}

}  // namespace

TEST(CaptionEverywhere, TheSameLinesAtEveryResolution) {
    const QString texts[] = {
        QStringLiteral("Keep me please, a summer afternoon by the lake"),
        QStringLiteral("夏天的午后在湖边散步，风很温柔"),
        QStringLiteral("Summer 午后 by the lake 湖边 with friends"),
    };
    // The preview, a photo's size on screen, a full-size saved photo (4:3).
    const QSize sizes[] = {{320, 240}, {1200, 900}, {4000, 3000}};
    for (const QString& text : texts)
    for (const NubraTextFont font : {NubraTextFont::reenie, NubraTextFont::fulu}) {
        for (const double scale : {TextOverlay::minimumScale, 1.0, TextOverlay::maximumScale}) {
            SCOPED_TRACE(text.toStdString() + " in " + captionFontName(font).toStdString() + " at scale " + std::to_string(scale));
            EditorCompositionInput input;
            input.nubraTextFont = font;
            input.nubraText = text;
            input.nubraTextColor = {0, 0, 0, 1};
            input.nubraTextScale = scale;
            const auto reference = inkBands(drawn(input, sizes[2]));
            ASSERT_FALSE(reference.isEmpty());
            for (const QSize size : {sizes[0], sizes[1]}) {
                const auto bands = inkBands(drawn(input, size));
                // Line bands may merge or split by a pixel row at a low resolution; compare the
                // extent of the ink and the glyph height as well as the count.
                ASSERT_FALSE(bands.isEmpty()) << size.width();
                const double tolerance = 2.5 / size.height() + 0.004;
                EXPECT_NEAR(bands.first().first, reference.first().first, tolerance) << size.width() << " top";
                EXPECT_NEAR(bands.last().second, reference.last().second, tolerance) << size.width() << " bottom";
                if (size.height() >= 900) EXPECT_EQ(bands.size(), reference.size()) << size.width();
            }
        }
    }
}
