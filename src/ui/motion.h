#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Motion, the QML singleton with the screens' animation curves (springs and timing curves).
#include <QEasingCurve>
#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessivo {

// Animation curves for the screens: springs given by response and damping fraction, and timing
// curves given by their two control points, as easing curves with the duration they need.
class Motion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Position (0 → 1) of a critically or under-damped spring at time t seconds. Screens animate
    // a linear clock over springDuration ms and map it through this.
    Q_INVOKABLE static double springValue(double response, double dampingFraction, double t);
    // Time after which the spring stays within 0.1 % of its target.
    static double springSettleTime(double response, double dampingFraction);

    Q_INVOKABLE static int springDuration(double response, double dampingFraction);
    // A cubic timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
    Q_INVOKABLE static QEasingCurve timingCurve(double x1, double y1, double x2, double y2);
    // Value of that timing curve at progress x (0…1).
    static double timingCurveValue(double x1, double y1, double x2, double y2, double x);
};

// Image identity for QML, which cannot look into a QImage: the key changes whenever the image does.
class ImageKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // "" for a null image, else the image's cache key in decimal.
    Q_INVOKABLE static QString key(const QImage& image) {
        return image.isNull() ? QString() : QString::number(image.cacheKey());
    }
};

}  // namespace tessivo
