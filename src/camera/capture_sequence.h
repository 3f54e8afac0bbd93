#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The camera screen's capture rules: when a shutter press may fire, waiting up to 8 s for a camera
// that is not ready yet, the front camera's screen flash, and the store's capture bookkeeping with
// its 4, 8 or 30 s watchdogs. One sequence lives as long as the root view, so a screen flash or a
// watchdog always finishes even when the camera screen is gone; the screen calls into it.
// Delayed steps run on the camera's clock and carry the token current when they were scheduled.
#include "app/tessivo_store.h"
#include "camera_controller.h"
#include "core/tasks.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace tessivo {



class CaptureSequence : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(tessivo::CameraController* camera READ camera WRITE setCamera NOTIFY cameraChanged)
    Q_PROPERTY(bool capturesWhenCameraReady READ capturesWhenCameraReady NOTIFY capturesWhenCameraReadyChanged)
    Q_PROPERTY(bool isPreparingScreenFlash READ isPreparingScreenFlash NOTIFY isPreparingScreenFlashChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
    // The newest saved photo, shown on the library tile (null when none).
    Q_PROPERTY(QImage latestSavedPhoto READ latestSavedPhoto NOTIFY latestSavedPhotoChanged)

public:
    static constexpr qint64 deferredCaptureWaitMs = 8000;
    static constexpr qint64 flashCaptureWatchdogMs = 30000;
    static constexpr qint64 frontCaptureWatchdogMs = 8000;
    static constexpr qint64 flashOffCaptureWatchdogMs = 4000;
    static constexpr qint64 screenFlashCaptureDelayMs = 120;
    static constexpr qint64 screenFlashEndDelayMs = 280;
    static inline const QString failureToastKey = QStringLiteral("camera.capture.failed");
    static inline const QString noCameraToastKey = QStringLiteral("camera.capture.noCamera");

    explicit CaptureSequence(QObject* parent = nullptr);
    CaptureSequence(TessivoStore* store, CameraController* camera, QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    CameraController* camera() const { return camera_; }
    void setCamera(CameraController* camera);
    bool capturesWhenCameraReady() const { return capturesWhenCameraReady_; }
    bool isPreparingScreenFlash() const { return isPreparingScreenFlash_; }
    bool isImporting() const { return import_ && import_->isImporting(); }
    QImage latestSavedPhoto() const;

    // The camera screen appeared: a fresh wait state, the camera started unless the launch
    // transition starts it, the live filter handed over.
    Q_INVOKABLE void screenAppeared(bool defersCameraStart);
    Q_INVOKABLE void capturePressed();
    void deferCapture(bool startCamera);
    void checkDeferredCapture();
    bool performCapture(std::optional<bool> front = std::nullopt);
    void startScreenFlash();
    void endScreenFlash(bool captured);
    // A photo picked with the library tile's file dialog.
    Q_INVOKABLE void importPhoto(const QUrl& url);
    // Encoded photo data from elsewhere (a pasted image), through the same import.
    void importPhotoData(const QByteArray& data);

signals:
    void storeChanged();
    void cameraChanged();
    void capturesWhenCameraReadyChanged();
    void isPreparingScreenFlashChanged();
    void isImportingChanged();
    void latestSavedPhotoChanged();

private:
    void connectSources();
    void after(qint64 delayMs, std::function<void()> step);
    void setCapturesWhenCameraReady(bool value);
    void setPreparingScreenFlash(bool value);
    void showFailure();

    QPointer<TessivoStore> store_;
    QPointer<CameraController> camera_;
    PhotoImport* import_ = nullptr;
    bool capturesWhenCameraReady_ = false;
    bool isPreparingScreenFlash_ = false;
    Token deferredCaptureToken_ = freshToken();
    QList<QMetaObject::Connection> connections_;
};

}  // namespace tessivo
