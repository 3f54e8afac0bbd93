#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A synthetic outdoor scene (sky and sun, hills, a field, a red barn, a person) that the film looks
// visibly act on, shared by the engine tests and the engine and composer benchmarks.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace tessivo::test {

// A small outdoor "photo": sky with sun, mountains, a field, a red barn and a person with skin
// tones, plus a little sensor noise — colours and tones that film looks visibly act on.
inline QImage scenePhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;
    QLinearGradient sky(0, 0, 0, h * 0.55);
    sky.setColorAt(0, QColor(62, 118, 196));
    sky.setColorAt(1, QColor(196, 218, 236));
    p.fillRect(QRectF(0, 0, w, h * 0.55), sky);
    QRadialGradient sun(w * 0.78, h * 0.16, h * 0.22);
    sun.setColorAt(0, QColor(255, 250, 225));
    sun.setColorAt(0.25, QColor(255, 236, 170, 220));
    sun.setColorAt(1, QColor(255, 220, 150, 0));
    p.fillRect(QRectF(0, 0, w, h * 0.55), sun);
    QPainterPath hills;
    hills.moveTo(0, h * 0.5);
    hills.lineTo(w * 0.18, h * 0.3);
    hills.lineTo(w * 0.36, h * 0.44);
    hills.lineTo(w * 0.55, h * 0.26);
    hills.lineTo(w * 0.8, h * 0.46);
    hills.lineTo(w, h * 0.36);
    hills.lineTo(w, h * 0.56);
    hills.lineTo(0, h * 0.56);
    QLinearGradient rock(0, h * 0.26, 0, h * 0.56);
    rock.setColorAt(0, QColor(92, 98, 120));
    rock.setColorAt(1, QColor(48, 66, 70));
    p.fillPath(hills, rock);
    QLinearGradient field(0, h * 0.55, 0, h);
    field.setColorAt(0, QColor(86, 132, 52));
    field.setColorAt(1, QColor(40, 92, 30));
    p.fillRect(QRectF(0, h * 0.55, w, h * 0.45), field);
    p.setPen(QPen(QColor(120, 160, 70), std::max(1.0, h / 200)));
    for (int i = 0; i < 12; ++i) p.drawLine(QPointF(w * (i / 12.0), h), QPointF(w * 0.5 + (i - 6) * w * 0.02, h * 0.56));
    // Barn.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(168, 38, 32));
    p.drawRect(QRectF(w * 0.08, h * 0.5, w * 0.22, h * 0.2));
    QPainterPath roof;
    roof.moveTo(w * 0.06, h * 0.5);
    roof.lineTo(w * 0.19, h * 0.4);
    roof.lineTo(w * 0.32, h * 0.5);
    p.fillPath(roof, QColor(70, 40, 36));
    p.setBrush(QColor(236, 232, 220));
    p.drawRect(QRectF(w * 0.16, h * 0.58, w * 0.06, h * 0.12));
    // Person: hair, face, shirt.
    p.setBrush(QColor(40, 72, 160));
    p.drawRoundedRect(QRectF(w * 0.55, h * 0.62, w * 0.16, h * 0.38), w * 0.04, w * 0.04);
    p.setBrush(QColor(228, 182, 150));
    p.drawEllipse(QRectF(w * 0.58, h * 0.4, w * 0.1, h * 0.22));
    p.setBrush(QColor(52, 34, 24));
    p.drawChord(QRectF(w * 0.575, h * 0.385, w * 0.11, h * 0.14), 0, 180 * 16);
    // Yellow flowers.
    p.setBrush(QColor(245, 200, 40));
    QRandomGenerator rng(7);
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(w * rng.bounded(1.0), h * (0.75 + 0.25 * rng.bounded(1.0))), w * 0.006, w * 0.006);
    p.end();
    // Sensor noise.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(9)) - 4;
            auto c = [n](int v) { return std::clamp(v + n, 0, 255); };
            row[x] = qRgb(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])));
        }
    }
    return image;
}

}  // namespace tessivo::test
