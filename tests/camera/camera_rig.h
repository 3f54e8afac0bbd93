#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A camera for tests: the file camera over an in-memory photo, driven by a manual clock. Time moves
// only through advance(), one frame interval at a time, and every queue is drained after each
// step, so what a test sees does not depend on thread timing.
#include "camera/camera_controller.h"
#include "camera/file_capture_device.h"
#include "test_support.h"

#include <QCoreApplication>
#include <memory>
#include <mutex>

namespace tessivo::test {

struct CameraRig {
    std::shared_ptr<ManualCameraClock> clock = std::make_shared<ManualCameraClock>();
    std::shared_ptr<FileCameraControl> control = std::make_shared<FileCameraControl>();
    FileCameraOptions options;

    CameraRig() {
        options.image = gradientPhoto(1600, 1200);
        options.clock = clock;
    }

    CaptureDeviceFactory factory() {
        return [options = options, control = control] { return std::make_unique<FileCaptureDevice>(options, control); };
    }

    // Moves time by `ms` in steps of at most one frame, letting every queue and the main thread
    // catch up after each step.
    void advance(CameraCaptureService& service, qint64 ms, qint64 step = 33) {
        for (qint64 done = 0; done < ms;) {
            const qint64 now = std::min(step, ms - done);
            clock->advance(now);
            done += now;
            settle(service);
        }
        if (ms == 0) {
            clock->advance(0);
            settle(service);
        }
    }
    static void settle(CameraCaptureService& service) {
        for (int round = 0; round < 3; ++round) {
            service.waitForIdle();
            QCoreApplication::processEvents();
        }
    }
};

// Callbacks of a service, recorded with the clock time at which each came.
struct ServiceLog {
    struct Entry {
        QString what;
        qint64 atMs;
        double value = 0;
        QImage image;
        QUuid id;
    };
    std::shared_ptr<CameraClock> clock;
    mutable std::mutex mutex;
    QList<Entry> entries;

    void add(const QString& what, double value = 0, const QImage& image = {}, QUuid id = {}) {
        std::lock_guard lock(mutex);
        entries.append({what, clock->nowMs(), value, image, id});
    }
    QList<Entry> of(const QString& what) const {
        std::lock_guard lock(mutex);
        QList<Entry> result;
        for (const Entry& e : entries)
            if (e.what == what) result.append(e);
        return result;
    }
    int count(const QString& what) const { return int(of(what).size()); }
    void clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }

    CameraCaptureService::Callbacks callbacks() {
        CameraCaptureService::Callbacks c;
        c.onStateChange = [this](bool ready, bool unavailable) { add(unavailable ? "unavailable" : ready ? "ready" : "stopped"); };
        c.onCameraPositionChange = [this](CameraPosition p) { add("position", p == CameraPosition::front ? 1 : 0); };
        c.onZoomChange = [this](double z) { add("zoom", z); };
        c.onSwitchingChange = [this](bool s) { add("switching", s ? 1 : 0); };
        c.onCaptureReadinessChange = [this](bool r) { add("captureReady", r ? 1 : 0); };
        c.onPhotoCapture = [this](QUuid id, QImage image) { add(image.isNull() ? "captureFailed" : "photo", 0, image, id); };
        c.onPhotoDidCapture = [this](QUuid id) { add("shutter", 0, {}, id); };
        c.onFilteredPreview = [this](QImage image) { add(image.isNull() ? "filteredHidden" : "filtered", 0, image); };
        c.onPreviewSnapshot = [this](QImage image) { add("snapshot", 0, image); };
        c.onLiveFrame = [this](QImage image) { add("live", 0, image); };
        return c;
    }
};

}  // namespace tessivo::test
