// SPDX-License-Identifier: GPL-3.0-or-later
// Nubra artwork lookup, the artwork box widened to the mask's soft edge, the white style canvas
// with the artwork aspect-filled, and the grown mask, each cached.
#include "nubra.h"

#include "render/assets/assets.h"
#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"
#include "render/masks/mask_analysis.h"

#include <QPainter>

namespace tessivo {

namespace {

ComposerCache<QImage>& artworkCache() {
    static ComposerCache<QImage> cache(4);
    return cache;
}

ComposerCache<QImage>& grownMaskCache() {
    static ComposerCache<QImage> cache(12);
    return cache;
}

// The box the artwork fills (normalised): the subject's bounds (value ≥ 128) widened to every pixel
// the grown mask shows, that is the non-zero pixels and their neighbours. Filling only the ≥ 128
// bounds would leave the soft edge outside them showing the white canvas: a white seam along the
// silhouette's outermost edges.
QRectF artworkBox(const QImage& mask) {
    const QRectF bounds = maskBounds(mask).intersected(QRectF(0, 0, 1, 1));
    const auto pixels = ImageComposer::maskPixels(mask);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return bounds;
    const int w = pixels->width, h = pixels->height;
    const auto box = maskPixelBox(*pixels, 1);
    if (!box) return bounds;  // nothing shows: the grown mask is empty
    const QRectF shown(QPointF(double(std::max(box->left() - 1, 0)) / w, double(std::max(box->top() - 1, 0)) / h),
                       QPointF(double(std::min(box->right() + 2, w)) / w, double(std::min(box->bottom() + 2, h)) / h));
    return bounds.united(shown);
}

}  // namespace

QString nubraArtworkName(NubraStyle style) {
    switch (style) {
    case NubraStyle::none: return {};
    case NubraStyle::style1: return QStringLiteral("Nubra_style1");
    case NubraStyle::style2: return QStringLiteral("Nubra_style2");
    // The third and fourth styles show each other's artwork; their palette tiles follow the style numbers.
    case NubraStyle::style3: return QStringLiteral("Nubra_style4");
    case NubraStyle::style4: return QStringLiteral("Nubra_style3");
    }
    return {};
}

QImage nubraArtwork(NubraStyle style) {
    const QString name = nubraArtworkName(style);
    if (name.isEmpty()) return {};
    if (auto hit = artworkCache().find(name)) return *hit;
    QImage image = Assets::image(name);
    if (image.isNull()) return {};
    image = ImageComposer::normalizedOrientation(image);
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    artworkCache().insert(name, image);
    return image;
}

QImage nubraStyleImage(NubraStyle style, const QImage& subjectMask, int width, int height) {
    if (style == NubraStyle::none) return {};
    QImage artwork = nubraArtwork(style);
    if (artwork.isNull() || width <= 0 || height <= 0) return {};
    // The artwork is vector: when the subject's box needs it clearly larger than the cached raster,
    // a rendition at that size (at most 4096 on its longer side) keeps it sharp on full-size photos.
    const QRectF bounds = artworkBox(subjectMask);
    const double cover = std::max(bounds.width() * width / artwork.width(), bounds.height() * height / artwork.height());
    if (cover > 1.25) {
        const double factor = std::min(cover, 4096.0 / std::max(artwork.width(), artwork.height()));
        const QImage sharp = Assets::image(nubraArtworkName(style), (QSizeF(artwork.size()) * factor).toSize());
        if (!sharp.isNull()) artwork = sharp;
    }
    return nubraStyleImage(artwork, subjectMask, width, height);
}

QImage nubraStyleImage(const QImage& artwork, const QImage& subjectMask, int width, int height) {
    if (artwork.isNull() || width <= 0 || height <= 0) return {};
    const QRectF bounds = artworkBox(subjectMask);
    if (bounds.isEmpty()) return {};

    QImage canvas(width, height, QImage::Format_RGB32);
    if (canvas.isNull()) return {};
    canvas.fill(Qt::white);
    const QRectF box(bounds.x() * width, bounds.y() * height, bounds.width() * width, bounds.height() * height);
    const QSizeF art = artwork.deviceIndependentSize();
    if (art.width() <= 0 || art.height() <= 0) return {};
    const double s = std::max(box.width() / art.width(), box.height() / art.height());
    const QSizeF drawn(art.width() * s, art.height() * s);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Strong reductions are area-resampled first; the painter only samples bilinearly.
    const QImage source = std::max(drawn.width(), drawn.height()) * 2 < std::max(artwork.width(), artwork.height())
                              ? ImageComposer::downscaled(qCeil(std::max(drawn.width(), drawn.height())), artwork)
                              : artwork;
    painter.drawImage(QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                             drawn.height()),
                      source);
    painter.end();
    return canvas;
}

QImage grownMask(const QImage& mask) {
    if (mask.isNull()) return mask;
    const auto pixels = ImageComposer::maskPixels(mask);
    if (!pixels) return mask;
    const QString key = ImageComposer::maskIdentityKey(mask);
    if (auto hit = grownMaskCache().find(key)) return *hit;
    const int w = pixels->width, h = pixels->height;
    if (w < 3 || h < 3) return mask;

    QImage grown(w, h, QImage::Format_Grayscale8);
    if (grown.isNull()) return mask;
    const auto* in = reinterpret_cast<const uchar*>(pixels->pixels.constData());
    for (int y = 0; y < h; ++y) memcpy(grown.scanLine(y), in + qsizetype(y) * w, size_t(w));
    for (int y = 1; y <= h - 2; ++y) {
        const uchar* above = in + qsizetype(y - 1) * w;
        const uchar* row = above + w;
        const uchar* below = row + w;
        uchar* out = grown.scanLine(y);
        for (int x = 1; x <= w - 2; ++x) {
            if (row[x] != 0) continue;
            // Any non-zero neighbour counts, however faint: the soft edge is exactly what leaves the seam.
            if (above[x - 1] | above[x] | above[x + 1] | row[x - 1] | row[x + 1] | below[x - 1] | below[x] | below[x + 1])
                out[x] = 255;
        }
    }
    grown.setDevicePixelRatio(mask.devicePixelRatio());
    grownMaskCache().insert(key, grown);
    return grown;
}

}  // namespace tessivo
