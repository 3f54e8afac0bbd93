// SPDX-License-Identifier: GPL-3.0-or-later
// Subject cut-outs: the filtered photo blended over transparency through the subject mask, and the
// cropped cut-out with a margin around the subject.
#include "subject_cutout.h"

#include "render/engine/mask_blend.h"
#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

// Margin added on each side of the subject's rectangle, as a fraction of its size, and its minimum
// as a fraction of the image side.
constexpr double cropMarginFraction = 0.14;
constexpr double cropMinimumMargin = 0.035;
constexpr int cropLongestSide = 1024;

}  // namespace

QImage subjectCutout(const QImage& image, PhotoFilter filter, const PhotoAdjustments& adjustments, const QImage& mask) {
    if (image.isNull() || mask.isNull()) return {};
    const QImage filtered = ImageComposer::renderFilteredImage(filter, adjustments, image);
    if (filtered.isNull() || filtered.width() <= 0 || filtered.height() <= 0) return {};
    const QImage m = ImageComposer::maskScaledTo(mask, filtered.size());
    if (m.isNull() || m.size() != filtered.size()) return {};

    // The blend interpolates every channel, alpha included, between the two inputs. On premultiplied
    // pixels over a transparent (all-zero) background that is exactly "keep the photo with alpha m",
    // so the inputs go in as premultiplied values and the result is read back the same way.
    QImage foreground = filtered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (foreground.isNull()) return {};
    foreground.reinterpretAsFormat(QImage::Format_ARGB32);
    QImage background(foreground.size(), QImage::Format_ARGB32);
    if (background.isNull()) return {};
    background.fill(Qt::transparent);
    QImage out = engine::renderMaskBlend(m, foreground, background);
    if (out.isNull() || !out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied)) return {};
    out.setDevicePixelRatio(filtered.devicePixelRatio());
    return out;
}

std::optional<QImage> subjectCrop(const QImage& image, const QImage& mask, const QRectF& rect, bool useMaskBounds) {
    const QImage cutout = subjectCutout(image, PhotoFilter::none, PhotoAdjustments::neutral(), mask);
    if (cutout.isNull()) return std::nullopt;
    const QRectF subject = useMaskBounds ? maskBounds(mask) : rect;
    if (!(subject.width() > 0) || !(subject.height() > 0)) return std::nullopt;

    const double dx = std::max(cropMarginFraction * subject.width(), cropMinimumMargin);
    const double dy = std::max(cropMarginFraction * subject.height(), cropMinimumMargin);
    const QRectF grown = subject.adjusted(-dx, -dy, dx, dy).intersected(QRectF(0, 0, 1, 1));
    if (grown.isEmpty()) return std::nullopt;

    // Whole pixels that cover the grown rectangle, kept inside the image and at least one pixel.
    // An edge within rounding noise of a pixel boundary stays on it rather than taking one more pixel.
    const int w = cutout.width(), h = cutout.height();
    const auto snapped = [](double v) {
        const double r = std::round(v);
        return std::abs(v - r) < 1e-6 ? r : v;
    };
    int left = int(std::floor(snapped(grown.left() * w))), top = int(std::floor(snapped(grown.top() * h)));
    int right = int(std::ceil(snapped(grown.right() * w))), bottom = int(std::ceil(snapped(grown.bottom() * h)));
    left = std::clamp(left, 0, w - 1);
    top = std::clamp(top, 0, h - 1);
    right = std::clamp(right, left + 1, w);
    bottom = std::clamp(bottom, top + 1, h);
    QImage crop = cutout.copy(QRect(left, top, right - left, bottom - top));
    if (crop.isNull()) return std::nullopt;
    crop.setDevicePixelRatio(1.0);
    QImage limited = ImageComposer::downscaled(cropLongestSide, crop);
    if (limited.isNull()) return std::nullopt;
    return limited;
}

}  // namespace tessivo
