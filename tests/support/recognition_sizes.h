#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Photo sizes for subject recognition's size limits: photos too small or too thin for the engines
// (which once crashed OpenCV's superpixels) and photos just inside the limits, with a drawing of a
// subject (a dark disc on a light ground, as large as the photo allows).
#include <QImage>
#include <QPainter>
#include <QSize>

namespace tessivo::test {

struct RecognitionSize {
    QSize size;
    bool tooSmallOrThin;  // no subject, by the engines' limits
};

inline const RecognitionSize kRecognitionSizes[] = {
    {{1, 1}, true},       {{2, 2}, true},          {{3, 3}, true},         {{4, 4}, true},         {{6, 6}, true},
    {{768, 8}, true},     {{768, 12}, true},       {{768, 16}, true},      {{768, 24}, true},      {{1000, 5}, true},
    {{3000, 20}, true},   {{5000, 8}, true},       {{4000, 100}, true},    {{100, 4000}, true},    {{7680, 150}, true},
    {{12000, 100}, true}, {{20000, 2}, true},      {{20000, 150}, true},   {{2, 20000}, true},     {{8, 768}, true},
    {{16, 16}, false},    {{64, 64}, false},       {{768, 48}, false},     {{48, 768}, false},     {{6000, 500}, false},
};

// A light photo with a dark disc in its middle.
inline QImage discPhoto(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(QColor(225, 220, 210));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 60, 150));
    const double radius = std::min(size.width(), size.height()) * 0.3;
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), radius, radius);
    return photo;
}

}  // namespace tessivo::test
