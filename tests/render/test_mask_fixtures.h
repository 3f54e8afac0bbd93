#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Small mask fixtures for the geometry tests: byte buffers drawn as text and simple shapes.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <initializer_list>
#include <string>

namespace tessivo::test {

struct ByteMask {
    QByteArray pixels;
    int width = 0;
    int height = 0;
    bool at(int x, int y) const { return uchar(pixels[qsizetype(y) * width + x]) >= 128; }
    int count() const {
        int n = 0;
        for (char c : pixels) n += uchar(c) >= 128;
        return n;
    }
    QImage image() const {
        QImage img(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) memcpy(img.scanLine(y), pixels.constData() + qsizetype(y) * width, size_t(width));
        return img;
    }
};

// Rows of text, '#' foreground, anything else background.
inline ByteMask maskFromRows(std::initializer_list<const char*> rows) {
    ByteMask m;
    m.height = int(rows.size());
    m.width = int(std::string(*rows.begin()).size());
    m.pixels = QByteArray(qsizetype(m.width) * m.height, 0);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < m.width && row[x]; ++x)
            if (row[x] == '#') m.pixels[qsizetype(y) * m.width + x] = char(255);
        ++y;
    }
    return m;
}

inline ByteMask emptyMask(int width, int height) { return {QByteArray(qsizetype(width) * height, 0), width, height}; }

inline void fillRect(ByteMask& m, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) m.pixels[qsizetype(y) * m.width + x] = char(255);
}

inline ByteMask fromImage(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ByteMask m{QByteArray(qsizetype(grey.width()) * grey.height(), 0), grey.width(), grey.height()};
    for (int y = 0; y < grey.height(); ++y) memcpy(m.pixels.data() + qsizetype(y) * m.width, grey.constScanLine(y), size_t(m.width));
    return m;
}

// A person-like silhouette (head, shoulders, body, raised arm) filling a good part of the frame,
// with a separate small object beside it: what subject recognition typically hands over.
inline QImage personMask(int width, int height) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double s = std::min(width, height) / 768.0;
    const double cx = width * 0.46;
    p.drawEllipse(QPointF(cx, 190 * s), 78 * s, 92 * s);  // head
    QPainterPath body;
    body.moveTo(cx - 60 * s, 270 * s);
    body.cubicTo(cx - 190 * s, 300 * s, cx - 230 * s, 420 * s, cx - 240 * s, height + 2.0);
    body.lineTo(cx + 240 * s, height + 2.0);
    body.cubicTo(cx + 230 * s, 420 * s, cx + 190 * s, 300 * s, cx + 60 * s, 270 * s);
    body.closeSubpath();
    p.drawPath(body);
    QPainterPath arm;  // raised arm reaching above the head
    arm.moveTo(cx + 150 * s, 330 * s);
    arm.cubicTo(cx + 260 * s, 250 * s, cx + 280 * s, 160 * s, cx + 250 * s, 80 * s);
    arm.lineTo(cx + 300 * s, 70 * s);
    arm.cubicTo(cx + 340 * s, 170 * s, cx + 320 * s, 300 * s, cx + 200 * s, 400 * s);
    arm.closeSubpath();
    p.drawPath(arm);
    p.drawEllipse(QPointF(cx + 275 * s, 62 * s), 34 * s, 30 * s);  // hand
    p.drawRoundedRect(QRectF(width * 0.8, height * 0.62, 110 * s, 150 * s), 18 * s, 18 * s);  // a separate object
    p.end();
    return mask;
}

}  // namespace tessivo::test
