/*
 * Analyses 8-bit grey masks with one packed byte per pixel, where a value of 128 or more is
 * foreground. It finds the foreground's normalised bounds, traces subject contours and caches them
 * by mask key, grows a mask outward by a chamfer distance, and splits a mask into 8-connected
 * parts ranked by size. Pixel buffers come from ImageComposer::maskPixels. The buffer functions
 * return an empty result on a buffer whose size is not width × height and on cancellation.
 */
#include "mask_analysis.h"

#include "image_composer.h"
#include "image_composer_caches.h"

#include <algorithm>
#include <cstdint>

namespace tessivo {

// Scans every pixel for an inclusive bounding box. For example, on a 100 × 50 mask whose
// foreground spans x 10…19 and y 5…9, the result is (0.1, 0.1, 0.1, 0.1).
QRectF maskBounds(const QImage& mask) {
    const auto pixels = ImageComposer::maskPixels(mask);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return {0, 0, 1, 1};
    const int w = pixels->width, h = pixels->height;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    const auto* data = reinterpret_cast<const uchar*>(pixels->pixels.constData());
    for (int y = 0; y < h; ++y) {
        // Rows are read with a stride of w because maskPixels copies exactly width bytes per row.
        const uchar* row = data + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            if (row[x] < 128) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {0, 0, 1, 1};
    return {double(minX) / w, double(minY) / h, double(maxX - minX + 1) / w, double(maxY - minY + 1) / h};
}

namespace ImageComposer {

namespace {

// Traced contours of ungrown masks by mask identity key, 24 entries.
ComposerCache<SubjectContourCacheBox>& contourCache() {
    static ComposerCache<SubjectContourCacheBox> cache(24);
    return cache;
}

// Registered during static initialisation, so releasing the composer caches also empties the
// contour cache; the bool only makes the lambda run once.
const bool cacheRegistered = [] {
    registerCacheReleaser([] { contourCache().clear(); });
    return true;
}();

// The buffer must be packed: exactly width × height bytes, with no row padding.
bool validBuffer(const QByteArray& pixels, int width, int height) {
    return width > 0 && height > 0 && pixels.size() == qsizetype(width) * height;
}

}  // namespace

std::optional<MaskPixels> cachedMaskPixels(const QImage& mask, const QString& maskKey) {
    // maskPixels keeps the 4-entry pixel cache under the same identity key.
    Q_UNUSED(maskKey);
    return maskPixels(mask);
}

QList<SubjectContour> cachedSubjectContours(const QImage& mask, const QString& maskKey,
                                            const CancellationToken& cancel) {
    // A hit is returned without looking at the image, so the key alone must identify the mask.
    if (const auto hit = contourCache().find(maskKey)) return hit->contours;
    const auto pixels = cachedMaskPixels(mask, maskKey);
    if (!pixels) return {};
    QList<SubjectContour> contours = subjectContours(pixels->pixels, pixels->width, pixels->height, 4, cancel);
    // Empty or cancelled traces are not stored, so the next call traces again.
    if (!contours.isEmpty() && !cancel.isCancelled()) contourCache().insert(maskKey, {contours}, 1);
    return contours;
}

// Grows the mask with a two-pass chamfer distance, using 10 for a straight step and 14 for a
// diagonal one. It keeps pixels within 10 × radius of foreground. For example, radius 2 gives a
// limit of 20: two straight steps (20) and one diagonal step (14) are kept, while two diagonal
// steps (28) are not.
QByteArray growMask(const QByteArray& pixels, int width, int height, int radius, const CancellationToken& cancel) {
    if (!validBuffer(pixels, width, height)) return {};
    const int w = width, h = height;
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    QByteArray out(qsizetype(w) * h, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    const qsizetype n = qsizetype(w) * h;
    // With no radius the mask is only thresholded to 0 or 255.
    if (radius <= 0) {
        for (qsizetype i = 0; i < n; ++i) dst[i] = src[i] >= 128 ? 255 : 0;
        return out;
    }
    constexpr int32_t far = 1000000, straight = 10, diagonal = 14;
    std::vector<int32_t> d(n);
    for (qsizetype i = 0; i < n; ++i) d[i] = src[i] >= 128 ? 0 : far;

    // Forward pass: up-left, up, up-right (vectorisable per row), then the serial left neighbour.
    for (int y = 0; y < h; ++y) {
        // Cancellation is checked every 32 rows; a cancelled run returns an empty array.
        if (y % 32 == 0 && cancel.isCancelled()) return {};
        int32_t* row = d.data() + qsizetype(y) * w;
        if (y > 0) {
            const int32_t* up = row - w;
            // The first and last columns are handled apart so that x − 1 and x + 1 stay inside the
            // row.
            row[0] = std::min(row[0], up[0] + straight);
            if (w > 1) row[0] = std::min(row[0], up[1] + diagonal);
            for (int x = 1; x < w - 1; ++x)
                row[x] = std::min({row[x], up[x] + straight, up[x - 1] + diagonal, up[x + 1] + diagonal});
            if (w > 1)
                row[w - 1] = std::min({row[w - 1], up[w - 1] + straight, up[w - 2] + diagonal});
        }
        // The left neighbour must come after the row above and run serially, so a distance can
        // spread along the row.
        for (int x = 1; x < w; ++x) row[x] = std::min(row[x], row[x - 1] + straight);
    }
    // Backward pass: down-right, down, down-left, then the serial right neighbour; the value is
    // final afterwards, so the output is written here.
    const int32_t limit = straight * radius;
    // Rows are processed bottom-up. No later row changes this one, so its distances are final and
    // can be thresholded at once.
    for (int y = h - 1; y >= 0; --y) {
        if ((h - 1 - y) % 32 == 0 && cancel.isCancelled()) return {};
        int32_t* row = d.data() + qsizetype(y) * w;
        if (y < h - 1) {
            const int32_t* down = row + w;
            row[0] = std::min(row[0], down[0] + straight);
            if (w > 1) row[0] = std::min(row[0], down[1] + diagonal);
            for (int x = 1; x < w - 1; ++x)
                row[x] = std::min({row[x], down[x] + straight, down[x - 1] + diagonal, down[x + 1] + diagonal});
            if (w > 1)
                row[w - 1] = std::min({row[w - 1], down[w - 1] + straight, down[w - 2] + diagonal});
        }
        // Right to left, so a distance spreads leftwards along the row.
        for (int x = w - 2; x >= 0; --x) row[x] = std::min(row[x], row[x + 1] + straight);
        uchar* o = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) o[x] = row[x] <= limit ? 255 : 0;
    }
    return out;
}

std::vector<MaskComponent> maskComponents(const QByteArray& pixels, int width, int height,
                                          const CancellationToken& cancel) {
    if (!validBuffer(pixels, width, height)) return {};
    const int w = width, h = height;
    // Unvisited foreground in a map with a one-pixel empty border, so the 8 neighbours of any
    // pixel are plain offsets without bounds tests.
    const int pw = w + 2;
    const double inversePw = 1.0 / pw;
    std::vector<uint8_t> open(size_t(pw) * (h + 2), 0);
    const auto* src = reinterpret_cast<const uchar*>(pixels.constData());
    for (int y = 0; y < h; ++y) {
        const uchar* s = src + qsizetype(y) * w;
        uint8_t* o = open.data() + size_t(y + 1) * pw + 1;
        // A shift by 7 maps 128…255 to 1 and 0…127 to 0.
        for (int x = 0; x < w; ++x) o[x] = s[x] >> 7;
    }
    // These are the eight neighbour offsets in the padded map; its zero border stops every flood.
    const int offsets[8] = {-pw - 1, -pw, -pw + 1, -1, 1, pw - 1, pw, pw + 1};

    std::vector<MaskComponent> parts;
    for (int y = 0; y < h; ++y) {
        // Cancellation is checked every 8 rows.
        if (y % 8 == 0 && cancel.isCancelled()) return {};
        const int rowStart = (y + 1) * pw + 1;
        for (int x = 0; x < w; ++x) {
            const int seed = rowStart + x;
            if (!open[seed]) continue;
            MaskComponent part;
            part.minX = part.maxX = x;
            // minY never needs lowering: seeds are found in row order, so no earlier row holds a
            // pixel of this part.
            part.minY = part.maxY = y;
            // The pixel list doubles as the breadth-first queue: padded indices are pushed, and
            // each entry becomes a plain pixel index when it is taken from the queue.
            std::vector<int>& queue = part.pixels;
            queue.push_back(seed);
            open[seed] = 0;
            for (size_t head = 0; head < queue.size(); ++head) {
                const int q = queue[head];
                const int py = int((q + 0.5) * inversePw);  // exact: q < 2^31 and pw ≥ 3
                const int px = q - py * pw;
                part.minX = std::min(part.minX, px - 1);
                part.maxX = std::max(part.maxX, px - 1);
                part.maxY = std::max(part.maxY, py - 1);
                // The index is converted to the unpadded y × w + x only after its neighbours'
                // padded offsets are no longer needed.
                queue[head] = (py - 1) * w + (px - 1);
                for (int k = 0; k < 8; ++k) {
                    const int nq = q + offsets[k];
                    // A pixel is cleared when it is queued, so each pixel is queued once.
                    if (open[nq]) {
                        open[nq] = 0;
                        queue.push_back(nq);
                    }
                }
            }
            parts.push_back(std::move(part));
        }
    }
    if (parts.empty()) return parts;
    // Largest first; parts of equal size keep the order of their seeds in the scan.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const MaskComponent& a, const MaskComponent& b) { return a.pixels.size() > b.pixels.size(); });
    const size_t largest = parts.front().pixels.size();
    // The size floor is the largest of 96 pixels, 0.018% of the area and 1.2% of the largest part.
    // For example, on a 1000 × 1000 mask whose largest part has 50 000 pixels, the floor is
    // max(96, 180, 600) = 600.
    const size_t minimum = std::max({size_t(96), size_t(double(w) * h * 0.00018), size_t(double(largest) * 0.012)});
    std::vector<MaskComponent> kept;
    for (auto& part : parts) {
        // At most 8 parts are returned.
        if (kept.size() == 8) break;
        // The largest part, and any tied with it, is kept even when it falls below the floor.
        if (part.pixels.size() >= minimum || part.pixels.size() == largest) kept.push_back(std::move(part));
    }
    return kept;
}

}  // namespace ImageComposer
}  // namespace tessivo
