#include "mask_analysis.h"

#include "image_composer.h"

namespace tessivo {

QRectF maskBounds(const QImage& mask) {
    const auto pixels = ImageComposer::maskPixels(mask);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return {0, 0, 1, 1};
    const int w = pixels->width, h = pixels->height;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    const auto* data = reinterpret_cast<const uchar*>(pixels->pixels.constData());
    for (int y = 0; y < h; ++y) {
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

}  // namespace tessivo
