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

std::optional<CaptionGeometry> layOutCaption(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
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

void drawCaption(QPainter& painter, const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter) {
    if (input.showOriginalImage || !input.nubraTextIsVisible) return;
    const auto geometry = layOutCaption(input, canvas, defaultCenter);
    if (!geometry) return;
    const auto channel = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    const TextOverlayColor& c = input.nubraTextColor;
    const QColor color = QColor::fromRgbF(channel(c.red), channel(c.green), channel(c.blue), 0.86);
    drawCaptionText(painter, geometry->placement.text, input.nubraTextFont, geometry->layout.fontSize, color,
                    CaptionParagraph{input.nubraTextAlignment, captionLineSpacing(geometry->placement.box.height())},
                    geometry->drawRect);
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
