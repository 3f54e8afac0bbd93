// SPDX-License-Identifier: GPL-3.0-or-later
// The event-loop waits and the synthetic gradient photo, disc mask and solid image of
// test_support.h.
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

namespace tessivo::test {

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        // Past the time-out the predicate is asked once more, so a condition that the last event
        // pass satisfied still counts as success.
        if (timer.elapsed() > timeout.count()) return predicate();
        // Each pass handles events for at most 5 ms, and the 1 ms sleep keeps the loop from
        // spinning at full speed while worker threads finish.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

QImage gradientPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows run from light 0.1 at the top to 0.9 at the bottom; a one-row image takes the
        // middle, 0.5, and avoids dividing by zero.
        const double light = 0.1 + 0.8 * (height > 1 ? double(y) / (height - 1) : 0.5);
        for (int x = 0; x < width; ++x) {
            // Hue divides by width rather than width − 1, so the last column stops short of 1.0
            // and does not wrap back to red; e.g. width 1600 ends at 1599/1600.
            const double hue = width > 1 ? double(x) / width : 0.0;
            row[x] = QColor::fromHslF(float(hue), 0.75f, float(light)).rgb();
        }
    }
    return image;
}

QImage discMask(int width, int height, double cx, double cy, double radius) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < height; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Each pixel is tested at its centre, so a disc centred on whole coordinates covers
            // pixels evenly on both sides of that point.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) row[x] = 255;
        }
    }
    return mask;
}

QImage solidImage(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace tessivo::test
