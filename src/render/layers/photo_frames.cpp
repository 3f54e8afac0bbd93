// SPDX-License-Identifier: GPL-3.0-or-later
// Frame artwork and window caches, window detection by flood fill from rings around the centre, and
// the framed canvas with its margins trimmed.
#include "photo_frames.h"

#include "render/assets/assets.h"
#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"

#include <QFile>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <vector>

namespace tessivo {

namespace {

constexpr int transparentAlpha = 32;  // a window pixel has alpha at most this

ComposerCache<QImage>& frameImageCache() {
    static ComposerCache<QImage> cache(16);
    return cache;
}

ComposerCache<QRectF>& frameWindowCache() {
    static ComposerCache<QRectF> cache(16);
    return cache;
}

// The first window pixel on square rings of growing radius around the centre: each ring's top and
// bottom rows, then its left and right columns. An opaque centre (a frame with a bar or a logo across
// the middle) still finds its window this way.
std::optional<QPoint> ringSearchSeed(const uchar* alpha, int width, int height, qsizetype stride) {
    // The centre is rounded down: a 5 × 4 image starts its rings at (2, 2).
    const int cx = width / 2, cy = height / 2;
    // Coordinates outside the image are rejected here, so ring rows and columns that fall off the
    // edge need no further checks; `alpha` points at pixel 0's alpha byte, so x steps by 4 bytes
    // and y by the stride.
    const auto isWindow = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && alpha[y * stride + qsizetype(x) * 4] <= transparentAlpha;
    };
    // A radius up to the longer side reaches every corner even when the centre lies on the short
    // axis.
    const int maxRadius = std::max(width, height);
    for (int r = 0; r <= maxRadius; ++r) {
        // At r = 0 both values are cy, so the centre pixel is tested twice; the first match
        // returns.
        for (int y : {cy - r, cy + r}) {
            if (y < 0 || y >= height) continue;
            for (int x = std::max(cx - r, 0); x <= std::min(cx + r, width - 1); ++x)
                if (isWindow(x, y)) return QPoint(x, y);
        }
        for (int x : {cx - r, cx + r}) {
            if (x < 0 || x >= width) continue;
            // The column pass skips the rows cy ± r already scanned above; at r = 0 its range is
            // empty.
            for (int y = std::max(cy - r + 1, 0); y <= std::min(cy + r - 1, height - 1); ++y)
                if (isWindow(x, y)) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

bool isContent(QRgb pixel) {
    // Alpha below 12 counts as margin whatever the colour.
    if (qAlpha(pixel) < 12) return false;
    // Colours are unpremultiplied first: a half-transparent white is stored as grey and would
    // otherwise count as content.
    const QRgb c = qAlpha(pixel) == 255 ? pixel : qUnpremultiply(pixel);
    // Near-white needs all three channels above 246: (250, 248, 247) is margin, (250, 248, 240) is
    // content.
    return !(qRed(c) > 246 && qGreen(c) > 246 && qBlue(c) > 246);
}

// Bounding box of the non-near-white, not (almost) transparent pixels; empty when there are none.
// Scans inwards from each side, so only the margins and one content pixel per row are read.
QRect contentBounds(const QImage& image) {
    const int w = image.width(), h = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    const auto rowHasContent = [&](int y) { return std::any_of(row(y), row(y) + w, isContent); };
    int top = 0;
    while (top < h && !rowHasContent(top)) ++top;
    // An image with only margin yields an empty rect, which trimmedMargins leaves untrimmed.
    if (top == h) return {};
    int bottom = h - 1;
    while (bottom > top && !rowHasContent(bottom)) --bottom;
    // Each side starts at the opposite edge and only improves: once a row sets left = 3, later
    // rows scan only x < 3, so most reads stop at the first content pixel.
    int left = w - 1, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* r = row(y);
        for (int x = 0; x < left; ++x)
            if (isContent(r[x])) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (isContent(r[x])) {
                right = x;
                break;
            }
    }
    // Both corners are inclusive, so the width is right − left + 1.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage trimmedMargins(const QImage& image) {
    // The scan reads rows as QRgb and unpremultiplies them, which holds only for this format;
    // applyFrame's canvas always has it.
    if (image.format() != QImage::Format_ARGB32_Premultiplied) return image;
    const QRect bounds = contentBounds(image);
    // No copy when nothing would be removed.
    if (bounds.isEmpty() || bounds.size() == image.size()) return image;
    const QImage cropped = image.copy(bounds);
    return cropped.isNull() ? image : cropped;
}

}  // namespace

QString frameArtworkName(PhotoFrameStyle style, bool landscape) {
    const QString name = frameOverlayName(style);
    // Only landscape adds the suffix; none stays empty in either orientation.
    return name.isEmpty() || !landscape ? name : name + QStringLiteral("_wide");
}

QImage frameImage(PhotoFrameStyle style, bool landscape) {
    const QString name = frameArtworkName(style, landscape);
    if (name.isEmpty()) return {};
    if (auto hit = frameImageCache().find(name)) return *hit;
    QImage image;
    const QString file = QStringLiteral(":/frame/%1.png").arg(name);
    // A PNG among the frame resources takes precedence; when it is missing or fails to load, the
    // asset library is asked for the same name.
    if (QFile::exists(file)) image.load(file);
    if (image.isNull()) image = Assets::image(name);
    if (image.isNull()) return {};
    image = ImageComposer::normalizedOrientation(image);
    frameImageCache().insert(name, image);
    return image;
}

QRectF fallbackFrameWindow(PhotoFrameStyle style, bool landscape) {
    // Rows hold x, y, width and height of the portrait window, normalised to the card, and are
    // picked by the style's enum value, so their order follows PhotoFrameStyle.
    static constexpr std::array<std::array<double, 4>, 9> table{{
        {0.02373887240356083, 0.01603206412825651, 0.9525222551928784, 0.9679358717434869},  // none
        {0.074, 0.052, 0.849, 0.897},
        {0.142, 0.108, 0.725, 0.809},
        {0.093, 0.064, 0.815, 0.864},
        {0.16, 0.101, 0.676, 0.79},
        {0.082, 0.084, 0.835, 0.832},
        {0.078, 0.152, 0.78, 0.803},
        {0.091, 0.061, 0.829, 0.882},
        {0.098, 0.071, 0.812, 0.86},
    }};
    const auto& r = table[static_cast<size_t>(style)];
    const QRectF portrait(r[0], r[1], r[2], r[3]);
    if (!landscape || style == PhotoFrameStyle::none) return portrait;
    // The portrait card is 3 wide by 4 high, the landscape one 4 by 3; every margin keeps its
    // width in card units.
    constexpr double narrow = 3, wide = 4;
    // Margins in card units: a portrait left edge at 0.1 is 0.3 units of the 3-unit width, which
    // on the 4-unit landscape width becomes 0.075.
    const double left = portrait.left() * narrow, right = (1 - portrait.right()) * narrow;
    const double top = portrait.top() * wide, bottom = (1 - portrait.bottom()) * wide;
    return {left / wide, top / narrow, (wide - left - right) / wide, (narrow - top - bottom) / narrow};
}

std::optional<QRectF> detectFrameWindow(const QImage& frame) {
    if (frame.isNull()) return std::nullopt;
    // A fixed byte order puts alpha at byte 3 of every pixel whatever the source format.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return std::nullopt;
    const int w = rgba.width(), h = rgba.height();
    const qsizetype stride = rgba.bytesPerLine();
    const uchar* alpha = rgba.constBits() + 3;  // RGBA byte order: alpha is the fourth byte

    const auto seed = ringSearchSeed(alpha, w, h, stride);
    if (!seed) return std::nullopt;

    std::vector<uchar> visited(size_t(w) * size_t(h), 0);
    // An explicit stack keeps a large window from deepening the call stack.
    std::vector<QPoint> stack{*seed};
    // Pixels are marked when pushed, so none enters the stack twice and count is the region's
    // pixel count.
    visited[size_t(seed->y()) * w + seed->x()] = 1;
    qint64 count = 0;
    int minX = seed->x(), maxX = seed->x(), minY = seed->y(), maxY = seed->y();
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        ++count;
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        // Only 4-connected: transparent pixels that touch just diagonally form separate regions.
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint n = p + d;
            if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h) continue;
            uchar& seen = visited[size_t(n.y()) * w + n.x()];
            if (seen || alpha[n.y() * stride + qsizetype(n.x()) * 4] > transparentAlpha) continue;
            seen = 1;
            stack.push_back(n);
        }
    }
    // Bounds are inclusive: pixels 10…89 of a 100-wide image give x 0.1 and width 0.8.
    const QRectF box(double(minX) / w, double(minY) / h, double(maxX - minX + 1) / w, double(maxY - minY + 1) / h);
    // A region under 1/20 of the image is rejected: for 600 × 800 that is fewer than 24000 pixels.
    if (count * 20 < qint64(w) * h || box.width() <= 0 || box.height() <= 0) return std::nullopt;
    return box;
}

QRectF frameWindow(PhotoFrameStyle style, bool landscape) {
    const QString name = frameArtworkName(style, landscape);
    // None has no artwork and its fallback is not cached.
    if (name.isEmpty()) return fallbackFrameWindow(style, landscape);
    if (auto hit = frameWindowCache().find(name)) return *hit;
    const QImage frame = frameImage(style, landscape);
    // A missing artwork is not cached, so a later call tries loading it again.
    if (frame.isNull()) return fallbackFrameWindow(style, landscape);
    // The artwork does not change while the app runs: a failed detection is remembered as well.
    const QRectF window = detectFrameWindow(frame).value_or(fallbackFrameWindow(style, landscape));
    frameWindowCache().insert(name, window);
    return window;
}

QImage applyFrame(const QImage& image, const QImage& frameArtwork, const QRectF& window) {
    if (image.isNull() || frameArtwork.isNull()) return image;
    const QImage photo = ImageComposer::normalizedOrientation(image);
    const QImage frame = ImageComposer::normalizedOrientation(frameArtwork);
    const QSizeF frameSize = frame.deviceIndependentSize();
    const QSizeF photoSize = photo.deviceIndependentSize();
    const double windowWidth = window.width() * frameSize.width(), windowHeight = window.height() * frameSize.height();

    double m = 1;
    if (frameSize.width() > 0 && frameSize.height() > 0 && photoSize.width() > 0 && photoSize.height() > 0 &&
        windowWidth > 0 && windowHeight > 0) {
        // The enlargement at which the window matches the photo pixel for pixel on its tighter
        // axis: photo 3000 × 4000, window 600 × 800 gives 5.
        const double keepsResolution = std::max(photoSize.width() / windowWidth, photoSize.height() / windowHeight);
        // The side cap wins over resolution but never shrinks: a frame 1200 long with factor 5
        // reaches exactly 6000; one already above 6000 keeps m = 1.
        m = std::max(std::min(maximumFrameSide / std::max(frameSize.width(), frameSize.height()), keepsResolution), 1.0);
    }

    const QSize canvasSize(std::max(qRound(frameSize.width() * m), 1), std::max(qRound(frameSize.height() * m), 1));
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return image;  // could not allocate: leave the photo unframed
    canvas.fill(Qt::transparent);
    const QRectF windowRect(window.x() * canvasSize.width(), window.y() * canvasSize.height(), window.width() * canvasSize.width(),
                            window.height() * canvasSize.height());

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    if (photoSize.width() > 0 && photoSize.height() > 0 && !windowRect.isEmpty()) {
        // Aspect-fill takes the larger factor: window 400 × 300, photo 800 × 800 gives s = 0.5 and
        // 400 × 400 drawn, 50 clipped above and below.
        const double s = std::max(windowRect.width() / photoSize.width(), windowRect.height() / photoSize.height());
        const QSizeF drawn(photoSize.width() * s, photoSize.height() * s);
        // Strong reductions are area-resampled first; the painter only samples bilinearly.
        const QImage source = std::max(drawn.width(), drawn.height()) * 2 < std::max(photo.width(), photo.height())
                                  ? ImageComposer::downscaled(qCeil(std::max(drawn.width(), drawn.height())), photo)
                                  : photo;
        painter.setClipRect(windowRect);
        painter.drawImage(QRectF(windowRect.center().x() - drawn.width() / 2, windowRect.center().y() - drawn.height() / 2,
                                 drawn.width(), drawn.height()),
                          source);
        painter.setClipping(false);
    }
    // The frame goes over the photo; its transparent window lets the photo show through.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(canvasSize)), frame);
    painter.end();
    return trimmedMargins(canvas);
}

}  // namespace tessivo
