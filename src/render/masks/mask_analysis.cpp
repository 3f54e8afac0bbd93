// SPDX-License-Identifier: GPL-3.0-or-later
// Foreground bounds, the two-pass chamfer growth, the connected parts without specks, contours of
// every part and their cache, polyline resampling, smoothing, radial envelopes and the normals
// probed on the mask.
#include "mask_analysis.h"

#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"
#include "mask_scratch.h"

#include <QRect>
#include <algorithm>
#include <cstdint>

namespace tessivo {

std::optional<QRect> maskPixelBox(const ImageComposer::MaskPixels& pixels, int minimum) {
    const int w = pixels.width, h = pixels.height;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    const auto* data = reinterpret_cast<const uchar*>(pixels.pixels.constData());
    for (int y = 0; y < h; ++y) {
        const uchar* row = data + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            if (row[x] < minimum) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return std::nullopt;
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

QRectF maskBounds(const QImage& mask) {
    const auto pixels = ImageComposer::maskPixels(mask);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return {0, 0, 1, 1};
    const auto box = maskPixelBox(*pixels, 128);
    if (!box) return {0, 0, 1, 1};
    const int w = pixels->width, h = pixels->height;
    return {double(box->left()) / w, double(box->top()) / h, double(box->width()) / w, double(box->height()) / h};
}

namespace {

// Traced contours of ungrown masks by mask identity key, 24 entries.
ComposerCache<QList<SubjectContour>>& contourCache() {
    static ComposerCache<QList<SubjectContour>> cache(24);
    return cache;
}

bool validBuffer(const QByteArray& pixels, int width, int height) {
    return width > 0 && height > 0 && pixels.size() == qsizetype(width) * height;
}

}  // namespace

std::optional<ImageComposer::MaskPixels> cachedMaskPixels(const QImage& mask, const QString& maskKey) {
    // maskPixels keeps the 4-entry pixel cache under the same identity key.
    Q_UNUSED(maskKey);
    return ImageComposer::maskPixels(mask);
}

QList<SubjectContour> cachedSubjectContours(const QImage& mask, const QString& maskKey,
                                            const CancellationToken& cancel) {
    if (const auto hit = contourCache().find(maskKey)) return *hit;
    const auto pixels = cachedMaskPixels(mask, maskKey);
    if (!pixels) return {};
    QList<SubjectContour> contours = subjectContours(pixels->pixels, pixels->width, pixels->height, 4, cancel);
    if (!contours.isEmpty() && !cancel.isCancelled()) contourCache().insert(maskKey, contours, 1);
    return contours;
}

namespace {

// row[x] = min(row[x], row[x ∓ 1] + 10) along the row, forwards (left neighbour) or backwards
// (right neighbour). The scan is one long dependency chain, so it runs as four independent
// stretches at once; each stretch boundary is then fixed up by carrying the value across for as
// long as it still improves something (after the first pixel it does not improve, nothing
// further along can improve either).
template <typename D>
void scanRow(D* row, int n, bool forward) {
    constexpr int step = 10;
    auto at = [&](int i) -> D& { return forward ? row[i] : row[n - 1 - i]; };
    auto relax = [](D& v, D carry) {
        const D r = std::min(v, D(carry + step));
        v = r;
        return r;
    };
    if (n < 64) {
        for (int i = 1; i < n; ++i) relax(at(i), at(i - 1));
        return;
    }
    const int q = n / 4;
    D a = at(0), b = at(q), c = at(2 * q), d = at(3 * q);
    for (int i = 1; i < q; ++i) {
        a = relax(at(i), a);
        b = relax(at(q + i), b);
        c = relax(at(2 * q + i), c);
        d = relax(at(3 * q + i), d);
    }
    for (int i = 4 * q; i < n; ++i) d = relax(at(i), d);
    for (int boundary = q; boundary <= 3 * q; boundary += q) {
        D carry = at(boundary - 1);
        for (int i = boundary; i < n; ++i) {
            const D v = D(carry + step);
            if (v >= at(i)) break;
            at(i) = carry = v;
        }
    }
}

// One vertical relaxation of a row from its neighbour row (above in the forward pass, below in
// the backward pass): straight 10, diagonals 14. Independent per pixel, so it vectorises.
template <typename D>
void relaxFromRow(D* row, const D* other, int w) {
    constexpr D straight = 10, diagonal = 14;
    row[0] = std::min(row[0], D(other[0] + straight));
    if (w == 1) return;
    row[0] = std::min(row[0], D(other[1] + diagonal));
    for (int x = 1; x < w - 1; ++x)
        row[x] = std::min({row[x], D(other[x] + straight), D(other[x - 1] + diagonal), D(other[x + 1] + diagonal)});
    row[w - 1] = std::min({row[w - 1], D(other[w - 1] + straight), D(other[w - 2] + diagonal)});
}

// The two chamfer passes over one distance buffer covering the rectangle `box` of the mask,
// writing 255 / 0 into `dst` during the backward pass (a value is final once that pass has
// visited it). Background starts at `far`, just above the limit, instead of a million: a pixel
// within the limit is reached only through pixels within the limit, so this never changes a
// result, every stored value stays ≤ far, and far + 14 fits a 16-bit buffer for usual radii.
template <typename D>
bool chamferGrow(const uchar* src, uchar* dst, int stride, QRect box, int radius, const CancellationToken& cancel) {
    const int w = box.width(), h = box.height();
    const D limit = D(10 * radius);
    const D far = D(limit + 1);
    MaskScratch scratch(size_t(w) * size_t(h) * sizeof(D));
    D* d = scratch.as<D>();
    for (int y = 0; y < h; ++y) {
        const uchar* s = src + qsizetype(box.top() + y) * stride + box.left();
        D* row = d + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) row[x] = s[x] >= 128 ? D(0) : far;
    }
    for (int y = 0; y < h; ++y) {
        if (y % 32 == 0 && cancel.isCancelled()) return false;
        D* row = d + qsizetype(y) * w;
        if (y > 0) relaxFromRow(row, row - w, w);
        scanRow(row, w, true);
    }
    for (int y = h - 1; y >= 0; --y) {
        if ((h - 1 - y) % 32 == 0 && cancel.isCancelled()) return false;
        D* row = d + qsizetype(y) * w;
        if (y < h - 1) relaxFromRow(row, row + w, w);
        scanRow(row, w, false);
        uchar* o = dst + qsizetype(box.top() + y) * stride + box.left();
        for (int x = 0; x < w; ++x) o[x] = row[x] <= limit ? 255 : 0;
    }
    return true;
}

// Bounds of the foreground pixels; empty when there are none.
QRect foregroundBounds(const uchar* src, int w, int h) {
    int minX = w, maxX = -1, minY = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* s = src + qsizetype(y) * w;
        uchar any = 0;
        for (int x = 0; x < w; ++x) any |= s[x];
        if (!(any & 0x80)) continue;
        int first = 0, last = w - 1;
        while (s[first] < 128) ++first;
        while (s[last] < 128) --last;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        if (minY < 0) minY = y;
        maxY = y;
    }
    if (maxY < 0) return {};
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

}  // namespace

QByteArray growMask(const QByteArray& pixels, int width, int height, int radius, const CancellationToken& cancel) {
    if (!validBuffer(pixels, width, height)) return {};
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    QByteArray out(qsizetype(width) * height, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    if (radius <= 0) {
        for (qsizetype i = 0; i < out.size(); ++i) dst[i] = src[i] >= 128 ? 255 : 0;
        return out;
    }
    // Beyond width + height every pixel is reached anyway; this also keeps 10 × radius small.
    radius = int(std::min<int64_t>(radius, int64_t(width) + height));
    // Only pixels within `radius` steps of the foreground's bounds can be reached.
    std::fill_n(dst, out.size(), 0);
    const QRect bounds = foregroundBounds(src, width, height);
    if (bounds.isEmpty()) return cancel.isCancelled() ? QByteArray() : out;
    const QRect box = bounds.adjusted(-radius, -radius, radius, radius).intersected(QRect(0, 0, width, height));
    const bool done = radius <= 6000 ? chamferGrow<uint16_t>(src, dst, width, box, radius, cancel)
                                     : chamferGrow<int32_t>(src, dst, width, box, radius, cancel);
    return done ? out : QByteArray();
}

std::vector<MaskComponent> maskComponents(const QByteArray& pixels, int width, int height,
                                          const CancellationToken& cancel) {
    if (!validBuffer(pixels, width, height)) return {};
    const int w = width, h = height;
    // Unvisited foreground in a map with a one-pixel empty border, so the 8 neighbours of any
    // pixel are plain offsets without bounds tests.
    const int pw = w + 2;
    const double inversePw = 1.0 / pw;
    MaskScratch openScratch(size_t(pw) * (h + 2));
    uint8_t* open = openScratch.as<uint8_t>();
    std::fill_n(open, pw, 0);
    std::fill_n(open + size_t(h + 1) * pw, pw, 0);
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    size_t foreground = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* s = src + qsizetype(y) * w;
        uint8_t* o = open + size_t(y + 1) * pw;
        o[0] = o[w + 1] = 0;
        for (int x = 0; x < w; ++x) foreground += (o[x + 1] = s[x] >> 7);
    }
    const int offsets[8] = {-pw - 1, -pw, -pw + 1, -1, 1, pw - 1, pw, pw + 1};
    // One breadth-first queue for all parts; each part is a slice of it.
    MaskScratch queueScratch((foreground + 1) * sizeof(int));
    int* queue = queueScratch.as<int>();

    std::vector<MaskComponent> parts;
    size_t tail = 0;
    for (int y = 0; y < h; ++y) {
        if (y % 8 == 0 && cancel.isCancelled()) return {};
        const int rowStart = (y + 1) * pw + 1;
        for (int x = 0; x < w; ++x) {
            const int seed = rowStart + x;
            if (!open[seed]) continue;
            MaskComponent part;
            part.minX = part.maxX = x;
            part.minY = part.maxY = y;
            const size_t first = tail;
            queue[tail++] = seed;
            open[seed] = 0;
            for (size_t head = first; head < tail; ++head) {
                const int q = queue[head];
                for (int k = 0; k < 8; ++k) {
                    const int nq = q + offsets[k];
                    if (open[nq]) {
                        open[nq] = 0;
                        queue[tail++] = nq;
                    }
                }
            }
            // Padded indices to pixel indices, in queue order, with the part's bounds (a
            // separate pass: it vectorises, the flood above does not).
            int minX = x, maxX = x, maxY = y;
            for (size_t k = first; k < tail; ++k) {
                const int q = queue[k];
                const int py = int((q + 0.5) * inversePw);  // exact: q < 2^31 and pw ≥ 3
                const int px = q - py * pw;
                minX = std::min(minX, px - 1);
                maxX = std::max(maxX, px - 1);
                maxY = std::max(maxY, py - 1);
                queue[k] = (py - 1) * w + (px - 1);
            }
            part.minX = minX;
            part.maxX = maxX;
            part.maxY = maxY;
            part.pixels.assign(queue + first, queue + tail);
            parts.push_back(std::move(part));
        }
    }
    if (parts.empty()) return parts;
    std::stable_sort(parts.begin(), parts.end(),
                     [](const MaskComponent& a, const MaskComponent& b) { return a.pixels.size() > b.pixels.size(); });
    const size_t largest = parts.front().pixels.size();
    const size_t minimum = std::max({size_t(96), size_t(double(w) * h * 0.00018), size_t(double(largest) * 0.012)});
    std::vector<MaskComponent> kept;
    for (auto& part : parts) {
        if (kept.size() == 8) break;
        if (part.pixels.size() >= minimum || part.pixels.size() == largest) kept.push_back(std::move(part));
    }
    return kept;
}

}  // namespace tessivo
