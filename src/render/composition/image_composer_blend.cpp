// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's engine operations: mono look and mask blends.
#include "render/engine/engine_image.h"
#include "render/engine/mask_blend.h"
#include "image_composer.h"

namespace tessivo::ImageComposer {

namespace {

// Formats other than RGB32 and ARGB32 are converted, to ARGB32 when the image has an alpha channel
// and to RGB32 otherwise; those two formats come back as they are.
QImage engineFormat(const QImage& image) {
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

}  // namespace

// A null input, or a null result from the engine, returns the input unchanged; the output keeps
// the input's device pixel ratio.
QImage monochromeImage(const QImage& image) {
    if (image.isNull()) return image;
    const QImage src = engineFormat(image);
    QImage out = engine::renderMono(src);
    if (out.isNull()) return image;
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

QImage blendWithMask(const QImage& mask, const QImage& foreground, const QImage& background) {
    if (mask.isNull()) return background;
    if (foreground.isNull() || background.isNull()) return background;
    const QImage fg = engineFormat(normalizedOrientation(foreground));
    QImage bg = engineFormat(normalizedOrientation(background));
    // The background is brought to the foreground's size and format, and the mask to its size, so
    // all three line up pixel for pixel; any null input or result returns the background.
    if (bg.size() != fg.size()) bg = resizedArea(bg, fg.size());
    if (bg.format() != fg.format()) bg = bg.convertToFormat(fg.format());
    const QImage m = maskScaledTo(mask, fg.size());
    if (m.isNull() || bg.isNull()) return background;
    QImage out = engine::renderMaskBlend(m, fg, bg);
    if (out.isNull()) return background;
    out.setDevicePixelRatio(foreground.devicePixelRatio());
    return out;
}

QImage colourKeepBlend(const QImage& mask, const QImage& image) {
    if (image.isNull()) return image;
    // With no mask, the whole image goes monochrome.
    if (mask.isNull()) return monochromeImage(image);
    const QImage src = engineFormat(normalizedOrientation(image));
    const QImage m = maskScaledTo(mask, src.size());
    QImage out = engine::renderColourKeep(m, src);
    if (out.isNull()) return image;
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

}  // namespace tessivo::ImageComposer
