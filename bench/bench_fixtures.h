#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Small fixtures the benchmark programs share: synthetic photos and masks, and a wait that keeps
// the main thread's event loop turning while background work finishes.
#include "core/memory.h"

#include <QColor>
#include <QGuiApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace tessivo::bench {

// Hue across, lightness down: every pixel differs, so no pass can take a shortcut.
inline QImage gradientPhoto(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double light = 0.1 + 0.8 * double(y) / std::max(1, height - 1);
        for (int x = 0; x < width; ++x) row[x] = QColor::fromHslF(float(double(x) / width), 0.75f, float(light)).rgb();
    }
    return image;
}

// A hard-edged disc (255 inside, 0 outside) in a grey mask.
inline QImage discMask(int width, int height, double cx, double cy, double radius) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            row[x] = dx * dx + dy * dy <= radius * radius ? 255 : 0;
        }
    }
    return mask;
}

// Processes events until `done` holds; false (with a message) after `timeoutMs`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            std::fprintf(stderr, "benchmark: timed out waiting\n");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(50);
    }
    return true;
}

// What ends the shared fixtures, newest first. A fixture holding Qt objects must end before the
// application object: Qt Quick's engine waits for its own threads as it goes, and after the
// application is gone that wait never returns.
inline std::vector<std::function<void()>>& sharedFixtureEnds() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

// One fixture of type T for every benchmark of the program that asks for it, made on first use
// and ended by runBenchmarks before the application object.
template <typename T> T& sharedFixture() {
    static std::unique_ptr<T> fixture;
    if (!fixture) {
        fixture = std::make_unique<T>();
        sharedFixtureEnds().push_back([] { fixture.reset(); });
    }
    return *fixture;
}

inline void endSharedFixtures() {
    auto& ends = sharedFixtureEnds();
    while (!ends.empty()) {
        auto end = std::move(ends.back());
        ends.pop_back();
        end();
    }
}

// The main of a benchmark program that stands for the app: buffers kept as the app keeps them,
// offscreen unless a platform is set, test-mode folders, then every benchmark asked for.
inline int runBenchmarks(int argc, char** argv) {
    keepLargeBuffersInProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSharedFixtures();
    return 0;
}

}  // namespace tessivo::bench
