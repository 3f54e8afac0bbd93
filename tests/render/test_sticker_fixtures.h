#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Sticker and caption test helpers: the bounds of what was drawn on a plain background.
#include <QImage>
#include <QRect>

namespace tessivo::test {

// Bounding box of the pixels whose colour differs from `background` by more than `tolerance`
// in any channel; empty when there are none.
inline QRect inkBounds(const QImage& image, QRgb background, int tolerance = 24) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int minX = rgb.width(), minY = rgb.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x];
            if (std::abs(qRed(c) - qRed(background)) <= tolerance && std::abs(qGreen(c) - qGreen(background)) <= tolerance &&
                std::abs(qBlue(c) - qBlue(background)) <= tolerance)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    return QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

}  // namespace tessivo::test
