#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Photos of every shape with a round marker, and the measurements that compare what the screens
// show with what is saved: where the marker lies and how round it is, and how far two pictures of
// the same content differ once scaled to one size.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tessivo::test {

struct PhotoShape {
    const char* name;
    int width, height;
};

// The shapes a desktop user meets: webcams, cameras, phones, a panorama, and two degenerate ones.
inline constexpr PhotoShape photoShapes[] = {
    {"16:9", 1600, 900}, {"4:3", 1200, 900},  {"3:2", 1500, 1000},   {"1:1", 1000, 1000},  {"3:4", 900, 1200},
    {"9:16", 900, 1600}, {"4:1", 2400, 600},  {"1x1", 1, 1},         {"20000x2", 20000, 2},
};

// Green-to-blue ramps (never red) with a red disc in the middle of radius a quarter of the
// shorter side: the disc stays round in any picture that keeps the photo's proportions.
inline QImage markerPhoto(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(20, 60 + 160 * x / std::max(width - 1, 1), 60 + 160 * y / std::max(height - 1, 1));
    }
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    const double r = std::min(width, height) / 4.0;
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), r, r);
    painter.end();
    return photo;
}

inline bool isMarker(QRgb c) { return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70; }

// The marker's bounding box in pixels of `image` (inside `area` when given); none without one.
inline std::optional<QRectF> markerBounds(const QImage& image, QRect area = {}) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (area.isEmpty()) area = rgb.rect();
    int left = area.right() + 1, right = -1, top = area.bottom() + 1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (isMarker(row[x])) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    if (right < 0) return std::nullopt;
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

// Width over height of the marker: 1 for a circle.
inline double markerRoundness(const QRectF& bounds) { return bounds.width() / bounds.height(); }

// Mean absolute channel difference (0…255) of two pictures scaled to one size.
inline double meanDifference(const QImage& a, const QImage& b, QSize size = QSize(64, 64)) {
    const QImage sa = a.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return total / (3.0 * size.width() * size.height());
}

}  // namespace tessivo::test
