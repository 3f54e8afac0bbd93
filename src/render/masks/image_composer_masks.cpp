// SPDX-License-Identifier: GPL-3.0-or-later
// Mask and geometry operations of ImageComposer: mask pixels, union, orientation, downscaling,
// and the process-wide caches they own.
#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"
#include "render/io/photo_decoding.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <opencv2/imgproc.hpp>

namespace tessivo {

namespace {

// Mask pixels by mask identity key, 4 entries.
ComposerCache<ImageComposer::MaskPixels>& maskPixelCache() {
    static ComposerCache<ImageComposer::MaskPixels> cache(4);
    return cache;
}

// Downscaled masks by mask key plus size, 4 entries, 6 291 456 bytes in all.
ComposerCache<QImage>& downscaledMaskCache() {
    static ComposerCache<QImage> cache(4, 6'291'456);
    return cache;
}

// Downscaled photos by image identity plus side, 2 entries, 16 MB in all.
ComposerCache<QImage>& downscaledImageCache() {
    static ComposerCache<QImage> cache(2, 16'777'216);
    return cache;
}

// The mask as one grey byte per pixel, as drawing it over black would give: grey images as they
// are, colour images by luminance, transparency darkening towards black, alpha-only images by alpha.
QImage greyPixelsOf(const QImage& mask) {
    switch (mask.format()) {
    case QImage::Format_Grayscale8: return mask;
    case QImage::Format_Alpha8: {
        QImage grey(mask.constBits(), mask.width(), mask.height(), mask.bytesPerLine(), QImage::Format_Grayscale8);
        return grey.copy();
    }
    default: break;
    }
    if (!mask.hasAlphaChannel()) return mask.convertToFormat(QImage::Format_Grayscale8);
    const QImage premultiplied = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage grey(mask.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < mask.width(); ++x) out[x] = uchar(qGray(in[x]));
    }
    return grey;
}

}  // namespace

namespace ImageComposer {

QImage downscaledUncached(int maxSide, const QImage& image);

QString maskIdentityKey(const QImage& mask) {
    return QStringLiteral("%1-%2x%3").arg(quint64(mask.cacheKey())).arg(mask.width()).arg(mask.height());
}

std::optional<MaskPixels> maskPixels(const QImage& mask) {
    if (mask.isNull() || mask.width() <= 0 || mask.height() <= 0) return std::nullopt;
    const QString key = maskIdentityKey(mask);
    if (auto cached = maskPixelCache().find(key)) return *cached;
    const QImage grey = greyPixelsOf(mask);
    if (grey.isNull()) return std::nullopt;
    MaskPixels result;
    result.width = grey.width();
    result.height = grey.height();
    result.pixels.resize(qsizetype(result.width) * result.height);
    for (int y = 0; y < result.height; ++y)
        std::memcpy(result.pixels.data() + qsizetype(y) * result.width, grey.constScanLine(y), size_t(result.width));
    maskPixelCache().insert(key, result, 1);
    return result;
}

QImage greyMask(const QImage& mask) {
    if (mask.isNull()) return {};
    QImage grey = greyPixelsOf(mask);
    grey.setDevicePixelRatio(mask.devicePixelRatio());
    return grey;
}

QImage unionMask(const QList<QImage>& masks) {
    if (masks.isEmpty()) return {};
    if (masks.first().isNull()) return {};
    // Masks come at the sizes of the models that made them (a brushed subject and a recognised one
    // differ): the union is drawn at the largest of them, the first one winning a tie, and every
    // other mask is scaled to that size before it contributes.
    const QImage* target = &masks.first();
    for (const QImage& mask : masks)
        if (!mask.isNull() && qint64(mask.width()) * mask.height() > qint64(target->width()) * target->height())
            target = &mask;
    const QSize size = target->size();
    QImage result = greyPixelsOf(*target).copy();
    for (const QImage& mask : masks) {
        if (&mask == target || mask.isNull() || mask.width() <= 0 || mask.height() <= 0) continue;
        const QImage grey = resizedArea(greyPixelsOf(mask), size);
        for (int y = 0; y < result.height(); ++y) {
            uchar* out = result.scanLine(y);
            const uchar* in = grey.constScanLine(y);
            for (int x = 0; x < result.width(); ++x) out[x] = std::max(out[x], in[x]);
        }
    }
    result.setDevicePixelRatio(target->devicePixelRatio());
    return result;
}

QImage normalizedOrientation(const QImage& image) {
    const int orientation = pendingOrientation(image);
    if (orientation == 1) return image;
    return appliedOrientation(image, orientation);
}

QImage resizedArea(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) return image;
    if (image.size() == size) return image;
    QImage src = image;
    int type = CV_8UC4;
    switch (src.format()) {
    case QImage::Format_Grayscale8: type = CV_8UC1; break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default:
        src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
    // Area averaging of non-premultiplied colour would bleed transparent pixels' colours.
    if (src.format() == QImage::Format_ARGB32) src = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, src.format());
    const cv::Mat in(src.height(), src.width(), type, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    cv::Mat dst(out.height(), out.width(), type, out.bits(), size_t(out.bytesPerLine()));
    // Area averaging for real reductions; below a factor of two a bilinear sample already
    // averages neighbouring pixels and is several times faster.
    const bool halving = size.width() * 2 <= src.width() && size.height() * 2 <= src.height();
    cv::resize(in, dst, dst.size(), 0, 0, halving ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out;
}

QImage downscaled(int maxSide, const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return image;
    // Interactive previews downscale the same source again and again: keep the last results.
    const QString key = QStringLiteral("%1@%2").arg(quint64(image.cacheKey())).arg(maxSide);
    if (auto cached = downscaledImageCache().find(key)) return *cached;
    QImage result = downscaledUncached(maxSide, image);
    if (result.cacheKey() != image.cacheKey()) downscaledImageCache().insert(key, result, result.sizeInBytes());
    return result;
}

QImage downscaledUncached(int maxSide, const QImage& image) {
    const double scale = image.devicePixelRatio();
    const double pointW = image.width() / scale, pointH = image.height() / scale;
    const double longest = std::max(pointW, pointH);
    if (maxSide >= longest) return normalizedOrientation(image);
    const QImage upright = normalizedOrientation(image);
    const double uw = upright.width() / scale, uh = upright.height() / scale;
    const QSize target(std::max(1, int(std::lround(uw * maxSide / longest))),
                       std::max(1, int(std::lround(uh * maxSide / longest))));
    QImage out = resizedArea(upright, target);
    out.setDevicePixelRatio(1.0);
    return out;
}

QImage downscaledMask(const QImage& mask, int longestSide) {
    if (mask.isNull() || longestSide <= 0) return mask;
    if (std::max(mask.width(), mask.height()) <= longestSide) return greyMask(mask);
    const QString key = maskIdentityKey(mask) + QStringLiteral("@%1").arg(longestSide);
    if (auto cached = downscaledMaskCache().find(key)) return *cached;
    const double f = double(longestSide) / std::max(mask.width(), mask.height());
    const QSize size(std::max(1, int(std::lround(mask.width() * f))), std::max(1, int(std::lround(mask.height() * f))));
    QImage out = resizedArea(greyPixelsOf(mask), size);
    downscaledMaskCache().insert(key, out, out.sizeInBytes());
    return out;
}

QImage maskScaledTo(const QImage& mask, QSize size) {
    const QImage grey = greyPixelsOf(mask);
    if (grey.size() == size) return grey;
    const QString key = maskIdentityKey(mask) + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
    if (auto cached = downscaledMaskCache().find(key)) return *cached;
    QImage out(size, QImage::Format_Grayscale8);
    const cv::Mat in(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()), size_t(grey.bytesPerLine()));
    cv::Mat dst(out.height(), out.width(), CV_8UC1, out.bits(), size_t(out.bytesPerLine()));
    const bool shrinking = size.width() <= grey.width() && size.height() <= grey.height();
    cv::resize(in, dst, dst.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    downscaledMaskCache().insert(key, out, out.sizeInBytes());
    return out;
}

}  // namespace ImageComposer
}  // namespace tessivo
