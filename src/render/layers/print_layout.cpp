// SPDX-License-Identifier: GPL-3.0-or-later
// Print geometry (orientation, paper, window, the part of the photo kept) and the framed print
// drawn from the frame's vectors at the photo's resolution.
#include "print_layout.h"

#include "photo_frames.h"
#include "render/assets/assets.h"
#include "render/composition/image_composer.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace tessivo {

namespace {

double aspectOf(QSizeF size) {
    // The negated tests also catch NaN; an empty size counts as square.
    if (!(size.width() > 0) || !(size.height() > 0)) return 1;
    return size.width() / size.height();
}

// Proportions of the frame's card: the artwork's own, else the 3 : 4 (landscape 4 : 3) the
// artwork is drawn on.
double cardAspect(PhotoFrameStyle frame, bool landscape) {
    const QSize natural = Assets::naturalSize(frameArtworkName(frame, landscape));
    if (!natural.isEmpty()) return double(natural.width()) / natural.height();
    return landscape ? 4.0 / 3.0 : 3.0 / 4.0;
}

// The largest size of this aspect inside `box`.
QSizeF fitted(double aspect, QSizeF box) {
    // Aspect 0.75 in a 400 × 400 box: width min(400, 300) = 300, giving 300 × 400.
    const double width = std::min(box.width(), box.height() * aspect);
    return {width, width / aspect};
}

}  // namespace

// A square photo counts as portrait.
bool isLandscapePrint(QSizeF photo) { return photo.width() > photo.height(); }

double printWindowAspect(QSizeF photo, PhotoFrameStyle frame) {
    // Without a frame the window follows the photo, limited to the allowed print proportions.
    if (frame == PhotoFrameStyle::none) return std::clamp(aspectOf(photo), tallestPrintAspect, widestPrintAspect);
    const bool landscape = isLandscapePrint(photo);
    const QRectF window = frameWindow(frame, landscape);
    if (window.isEmpty()) return cardAspect(frame, landscape);
    // The normalised window is rescaled to card proportions: card 0.75 with a 0.8 × 0.9 window
    // gives about 0.667.
    return cardAspect(frame, landscape) * window.width() / window.height();
}

QRectF printCropRect(QSizeF photo, double windowAspect, QPointF offset) {
    const double photoAspect = aspectOf(photo);
    const double ox = std::clamp(offset.x(), 0.0, 1.0), oy = std::clamp(offset.y(), 0.0, 1.0);
    // A zero, negative or NaN aspect keeps the whole photo.
    if (!(windowAspect > 0)) return {0, 0, 1, 1};
    if (photoAspect > windowAspect) {
        // Photo 1.5 into window 0.75: width 0.5, and offset 0.5 places it at x = 0.25.
        const double width = windowAspect / photoAspect;
        return {(1 - width) * ox, 0, width, 1};
    }
    const double height = photoAspect / windowAspect;
    return {0, (1 - height) * oy, 1, height};
}

QRect printCropPixels(QSize pixels, const QRectF& crop) {
    if (pixels.isEmpty()) return {};
    // At least one pixel, at most the whole photo.
    const int width = std::clamp(qRound(crop.width() * pixels.width()), 1, pixels.width());
    const int height = std::clamp(qRound(crop.height() * pixels.height()), 1, pixels.height());
    // Clamped after rounding, so the rectangle never runs past the right or bottom edge.
    const int x = std::clamp(qRound(crop.x() * pixels.width()), 0, pixels.width() - width);
    const int y = std::clamp(qRound(crop.y() * pixels.height()), 0, pixels.height() - height);
    return {x, y, width, height};
}

PrintLayout printLayout(QSizeF photo, PhotoFrameStyle frame, QPointF offset, QSizeF box) {
    PrintLayout layout;
    layout.landscape = isLandscapePrint(photo);
    layout.frame = frame;
    const double aspect = printWindowAspect(photo, frame);
    if (frame == PhotoFrameStyle::none) {
        // Margins come off the box before fitting and are added back, so the paper fits the box
        // and the window sits inside the margin.
        const QSizeF margins(2 * plainPaperMargin, 2 * plainPaperMargin);
        const QSizeF window = fitted(aspect, box - margins);
        layout.paper = window + margins;
        layout.window = QRectF(QPointF(plainPaperMargin, plainPaperMargin), window);
    } else {
        layout.paper = fitted(cardAspect(frame, layout.landscape), box);
        const QRectF w = frameWindow(frame, layout.landscape);
        layout.window = QRectF(w.x() * layout.paper.width(), w.y() * layout.paper.height(), w.width() * layout.paper.width(),
                               w.height() * layout.paper.height());
    }
    layout.crop = printCropRect(photo, aspect, offset);
    return layout;
}

// The paper fills the whole box, the window is always the portrait one, and the crop is centred to
// the window's aspect in box units.
PrintLayout legacyPrintLayout(QSizeF photo, PhotoFrameStyle frame, QSizeF box) {
    PrintLayout layout;
    layout.frame = frame;
    layout.paper = box;
    const QRectF w = frameWindow(frame);
    layout.window = QRectF(w.x() * box.width(), w.y() * box.height(), w.width() * box.width(), w.height() * box.height());
    layout.crop = printCropRect(photo, aspectOf(layout.window.size()), QPointF(0.5, 0.5));
    return layout;
}

QVariantMap printLayoutMap(const PrintLayout& layout) {
    // The tolerance keeps a crop rounded just below 1 from counting as movable.
    constexpr double whole = 1 - 1e-6;
    return {{QStringLiteral("landscape"), layout.landscape},
            {QStringLiteral("paperWidth"), layout.paper.width()},
            {QStringLiteral("paperHeight"), layout.paper.height()},
            {QStringLiteral("window"), layout.window},
            {QStringLiteral("crop"), layout.crop},
            {QStringLiteral("movableX"), layout.crop.width() < whole},
            {QStringLiteral("movableY"), layout.crop.height() < whole}};
}

QImage framedPrint(const QImage& image, PhotoFrameStyle frame, bool landscape) {
    if (frame == PhotoFrameStyle::none || image.isNull()) return image;
    const QString artwork = frameArtworkName(frame, landscape);
    if (!Assets::exists(artwork)) return image;
    const QImage photo = ImageComposer::normalizedOrientation(image);
    const QRectF window = frameWindow(frame, landscape);
    if (window.isEmpty()) return image;

    // The card whose window holds the photo pixel for pixel, kept within the side limits.
    const double aspect = cardAspect(frame, landscape);
    // The card's width is chosen so the window is as wide as the photo: 3000 pixels into a 0.8
    // window gives 3750, and aspect 0.75 gives a height of 5000.
    double width = photo.width() / window.width();
    double height = width / aspect;
    const double longest = std::max(width, height);
    // Both sides scale together so the longest lands inside the side limits.
    const double scale = std::clamp(longest, double(smallestFramedSide), double(largestFramedSide)) / longest;
    width *= scale;
    height *= scale;
    const QSize canvasSize(std::max(qRound(width), 1), std::max(qRound(height), 1));
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return image;  // could not allocate: the photo unframed
    canvas.fill(Qt::transparent);
    const QRectF windowRect(window.x() * canvasSize.width(), window.y() * canvasSize.height(),
                            window.width() * canvasSize.width(), window.height() * canvasSize.height());

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const double s = std::max(windowRect.width() / photo.width(), windowRect.height() / photo.height());
    const QSizeF drawn(photo.width() * s, photo.height() * s);
    // Strong reductions are area-resampled first; the painter only samples bilinearly.
    const QImage source = std::max(drawn.width(), drawn.height()) * 2 < std::max(photo.width(), photo.height())
                              ? ImageComposer::downscaled(qCeil(std::max(drawn.width(), drawn.height())), photo)
                              : photo;
    // Save and restore drop the clip before the frame is drawn over the whole card.
    painter.save();
    painter.setClipRect(windowRect);
    painter.drawImage(QRectF(windowRect.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), source);
    painter.restore();
    Assets::draw(artwork, painter, QRectF(QPointF(0, 0), QSizeF(canvasSize)));
    painter.end();
    return canvas;
}

}  // namespace tessivo
