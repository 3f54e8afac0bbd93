// SPDX-License-Identifier: GPL-3.0-or-later
// Caption placement from the composition input (width, scale and position limited to their ranges),
// the laid-out caption kept on the canvas,
// and the small glue from the composition input to the caption, sticker and frame drawing code.
#include "decorations.h"

#include <cmath>

namespace tessivo {

namespace {

// Limits a slider value to its range; a value that is not a number takes the lower bound.
double limited(double value, double low, double high) { return std::isnan(value) ? low : std::clamp(value, low, high); }

// The shift that brings [low, high] inside [0, extent]; none when it does not fit.
double shiftInto(double low, double high, double extent) {
    if (high - low > extent) return 0;
    if (low < 0) return -low;
    if (high > extent) return extent - high;
    return 0;
}

}  // namespace

std::optional<CaptionPlacement> placeCaption(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
    const QString text = input.nubraText.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const double W = canvas.width(), H = canvas.height();
    const double f = limited(input.nubraTextLayoutWidth, TextOverlay::minimumLayoutWidth, TextOverlay::maximumLayoutWidth);
    const double k = limited(input.nubraTextScale, TextOverlay::minimumScale, TextOverlay::maximumScale);
    QPointF center = defaultCenter;
    if (input.nubraTextPosition && std::isfinite(input.nubraTextPosition->x()) && std::isfinite(input.nubraTextPosition->y()))
        center = *input.nubraTextPosition;

    const QRectF box(center.x() * W - f * W / 2, center.y() * H - k * 0.12 * H, f * W, k * 0.24 * H);
    if (!(box.width() > 2) || !(box.height() > 2)) return std::nullopt;
    const double baseSize = k * std::max(std::min(H * 0.072, W * 0.36 * 0.2), 18.0);
    return CaptionPlacement{text, box, baseSize};
}

namespace {

// The caption is laid out once, on a canvas of this height (the canvas's own proportions), and that
// layout is scaled to the canvas drawn: the preview of a few hundred pixels, the photo on screen and
// the saved file at full size break the same lines with glyphs of the same relative size at the same
// place. (Laid out at each canvas's own size, the pixel floors of the fitting and the rounding of
// measured bounds gave small canvases larger glyphs and other line breaks.)
constexpr double captionReferenceHeight = 1000;

std::optional<CaptionGeometry> layOutCaptionAtReference(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
    auto placement = placeCaption(input, canvas, defaultCenter);
    if (!placement) return std::nullopt;
    QRectF box = placement->box;
    const CaptionLayout layout = layoutCaption(placement->text, input.nubraTextFont, input.nubraTextAlignment, placement->baseSize,
                                               box.width(), box.height(), 0.72 * canvas.height());
    double left = box.left();
    switch (input.nubraTextAlignment) {
    case TextOverlayAlignment::left: break;
    case TextOverlayAlignment::center: left = box.center().x() - layout.width / 2; break;
    case TextOverlayAlignment::right: left = box.right() - layout.width; break;
    }
    QRectF text(left, box.center().y() - layout.height / 2, layout.width, layout.height);
    const QPointF shift(shiftInto(text.left(), text.right(), canvas.width()), shiftInto(text.top(), text.bottom(), canvas.height()));
    box.translate(shift);
    text.translate(shift);
    placement->box = box;
    const QRectF drawRect(box.left(), text.top(), box.width(), layout.height + layout.fontSize * 0.25);
    return CaptionGeometry{*placement, layout, text, drawRect, shift};
}

// The canvas of reference height with `canvas`'s proportions, and the factor from it to `canvas`.
std::optional<std::pair<QSizeF, double>> referenceCanvas(QSizeF canvas) {
    if (!(canvas.width() > 0) || !(canvas.height() > 0) || !std::isfinite(canvas.width()) || !std::isfinite(canvas.height()))
        return std::nullopt;
    const double factor = canvas.height() / captionReferenceHeight;
    return std::pair{QSizeF(canvas.width() / factor, captionReferenceHeight), factor};
}

QRectF scaled(const QRectF& r, double f) { return QRectF(r.x() * f, r.y() * f, r.width() * f, r.height() * f); }

}  // namespace

std::optional<CaptionGeometry> layOutCaption(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
    const auto reference = referenceCanvas(canvas);
    if (!reference) return std::nullopt;
    auto geometry = layOutCaptionAtReference(input, reference->first, defaultCenter);
    if (!geometry) return std::nullopt;
    // In the canvas's own points.
    const double f = reference->second;
    geometry->placement.box = scaled(geometry->placement.box, f);
    geometry->placement.baseSize *= f;
    geometry->layout.fontSize *= f;
    geometry->layout.width *= f;
    geometry->layout.height *= f;
    geometry->textRect = scaled(geometry->textRect, f);
    geometry->drawRect = scaled(geometry->drawRect, f);
    geometry->shift *= f;
    return geometry;
}

void drawCaption(QPainter& painter, const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
    if (input.showOriginalImage || !input.nubraTextIsVisible) return;
    const auto reference = referenceCanvas(canvas);
    if (!reference) return;
    const auto geometry = layOutCaptionAtReference(input, reference->first, defaultCenter);
    if (!geometry) return;
    const auto channel = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    const TextOverlayColor& c = input.nubraTextColor;
    const QColor color = QColor::fromRgbF(channel(c.red), channel(c.green), channel(c.blue), 0.86);
    // Drawn as laid out, scaled to the canvas.
    painter.save();
    painter.scale(reference->second, reference->second);
    drawCaptionText(painter, geometry->placement.text, input.nubraTextFont, geometry->layout.fontSize, color,
                    CaptionParagraph{input.nubraTextAlignment, captionLineSpacing(geometry->placement.box.height())},
                    geometry->drawRect);
    painter.restore();
}

void drawSticker(QPainter& painter, const PhotoSticker& sticker, QSizeF canvas) {
    if (!sticker.imageOverride.isNull()) return drawStickerImage(painter, sticker.imageOverride, sticker, QRectF(QPointF(0, 0), canvas));
    const QImage image = stickerImage(sticker.kind);
    if (image.isNull()) return;
    const QSizeF size = stickerDrawSize(image.deviceIndependentSize(), canvas.width(), sticker.scale);
    const double devicePixels = std::max(size.width(), size.height()) * painter.device()->devicePixelRatioF();
    drawStickerImage(painter, stickerRenditionFor(sticker.kind, image, devicePixels), sticker, QRectF(QPointF(0, 0), canvas));
}

QImage applyFrame(const QImage& image, PhotoFrameStyle style) {
    if (style == PhotoFrameStyle::none) return image;
    const QImage frame = frameImage(style);
    if (frame.isNull()) return image;
    return applyFrame(image, frame, frameWindow(style));
}

}  // namespace tessivo
