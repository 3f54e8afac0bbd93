#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers every test program shares: waiting on the event loop, an environment variable set for one
// scope, and small synthetic photos and masks.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <chrono>
#include <functional>

namespace tessivo::test {

// Spins the event loop until the predicate holds or the time-out passes; returns the predicate.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the event loop for the given time (delayed steps and queued results run meanwhile).
void spin(std::chrono::milliseconds duration);

// Sets an environment variable for one scope (a null value unsets it), and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A horizontal rainbow over a vertical light ramp: every hue, light and dark, no flat areas.
QImage gradientPhoto(int width, int height);

// An 8-bit grey mask, white inside the disc.
QImage discMask(int width, int height, double cx, double cy, double radius);

// A solid RGB image of one colour.
QImage solidImage(int width, int height, QColor color);

}  // namespace tessivo::test
