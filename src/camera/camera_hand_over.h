#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The root view's side of the camera: the selected filter handed to the capture service (at first
// appearance and on every change), the captured photo taken into the store, the shutter moment
// showing the developing screen with its 30 s watchdog, a failed capture ending in the camera,
// the camera stopped and started with the app's active state, and preview processing turned on
// again whenever the capture in flight ends while the camera screen stays.
#include "app/tessivo_store.h"
#include "camera_controller.h"

#include <QObject>
#include <QPointer>

namespace tessivo {



class CameraHandOver : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(tessivo::CameraController* camera READ camera WRITE setCamera NOTIFY cameraChanged)
public:
    static constexpr qint64 capturedPhotoWatchdogMs = 30000;

    explicit CameraHandOver(QObject* parent = nullptr);
    CameraHandOver(TessivoStore* store, CameraController* camera, QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    CameraController* camera() const { return camera_; }
    void setCamera(CameraController* camera);

    // First appearance of the root view.
    Q_INVOKABLE void rootAppeared();
    void handOverFilter();
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    void storeChanged();
    void cameraChanged();

private:
    void connectSources();
    void capturedImageChanged();
    void photoDidCapture();
    void captureFailed();

    QPointer<TessivoStore> store_;
    QPointer<CameraController> camera_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace tessivo
