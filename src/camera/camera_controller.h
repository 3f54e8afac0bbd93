#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// CameraController: the observable face of the camera for the screens, on the main thread. It owns
// the capture service, turns its callbacks into published state, guards captures and zoom requests
// against the camera's state, and hands the newest live and filtered preview frames to the preview
// item. There is no camera permission API on this platform: open and busy errors mean unavailable.
#include "app/photo_import.h"
#include "camera_capture_service.h"

#include <QImage>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>

namespace tessivo {

class CameraController : public QObject, public ImportCameraControl {
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(bool isUnavailable READ isUnavailable NOTIFY isUnavailableChanged)
    Q_PROPERTY(bool isSwitchingCamera READ isSwitchingCamera WRITE setIsSwitchingCamera NOTIFY isSwitchingCameraChanged)
    Q_PROPERTY(bool isCaptureReady READ isCaptureReady NOTIFY isCaptureReadyChanged)
    Q_PROPERTY(bool isFrontCamera READ isFrontCamera NOTIFY cameraPositionChanged)
    // More than one camera to switch between (known once a camera has started).
    Q_PROPERTY(bool canSwitchCamera READ canSwitchCamera NOTIFY canSwitchCameraChanged)
    // A capture with the flash on fires one: the back camera's own flash, or the screen's white
    // layer for the front camera. Desktop cameras have none (known once a camera has started).
    Q_PROPERTY(bool canFlash READ canFlash NOTIFY canFlashChanged)
    Q_PROPERTY(double zoomFactor READ zoomFactor NOTIFY zoomFactorChanged)
    Q_PROPERTY(QImage capturedImage READ capturedImage NOTIFY capturedImageChanged)
    Q_PROPERTY(QString photoDidCaptureToken READ photoDidCaptureTokenText NOTIFY photoDidCaptureTokenChanged)
    Q_PROPERTY(QString captureFailureToken READ captureFailureTokenText NOTIFY captureFailureTokenChanged)
    Q_PROPERTY(QImage previewSnapshot READ previewSnapshot NOTIFY previewSnapshotChanged)

public:
    CameraController(CaptureDeviceFactory makeDevice, std::shared_ptr<CameraClock> clock = {}, QObject* parent = nullptr);
    ~CameraController() override;

    bool isReady() const { return isReady_; }
    bool isUnavailable() const { return isUnavailable_; }
    bool isSwitchingCamera() const { return isSwitchingCamera_; }
    void setIsSwitchingCamera(bool value);
    bool isCaptureReady() const { return isCaptureReady_; }
    CameraPosition cameraPosition() const { return cameraPosition_; }
    bool isFrontCamera() const { return cameraPosition_ == CameraPosition::front; }
    bool canSwitchCamera() const { return cameraCount_ > 1; }
    bool canFlash() const { return isFrontCamera() || deviceHasFlash_; }
    double zoomFactor() const { return zoomFactor_; }
    const QImage& capturedImage() const { return capturedImage_; }
    std::optional<QUuid> photoDidCaptureToken() const { return photoDidCaptureToken_; }
    std::optional<QUuid> captureFailureToken() const { return captureFailureToken_; }
    const QImage& previewSnapshot() const { return previewSnapshot_; }
    // The newest snapshot before the live filter.
    const QImage& unfilteredSnapshot() const { return unfilteredSnapshot_; }
    // The newest frames for the preview item: the live picture and the filtered one over it
    // (null when no filtered preview is shown).
    const QImage& liveFrame() const { return liveFrame_; }
    const QImage& filteredPreview() const { return filteredPreview_; }
    // The shown picture is a mirror image (front camera) / turned from sensor frames (phones).
    bool isPreviewMirrored() const { return isFrontCamera(); }

    CameraCaptureService& captureService() { return *service_; }

    // Enables preview processing and starts the camera (configuring it the first time).
    Q_INVOKABLE void start();
    // Starts a capture with the flash mode (a FlashMode value); false when the camera is not
    // ready, not ready to capture or switching.
    Q_INVOKABLE bool capturePhoto(int flashMode);
    Q_INVOKABLE void setZoom(double displayFactor);
    // The service operations the screens reach directly.
    Q_INVOKABLE void setFilter(int filter);
    Q_INVOKABLE void switchCamera();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setPreviewProcessingEnabled(bool enabled);
    // Drops the filtered preview shown over the live picture (the handler called with no image).
    Q_INVOKABLE void clearFilteredPreview();
    // Focus at a point of the shown picture (0…1 each, clamped).
    Q_INVOKABLE void focusAtShownPoint(double x, double y);
    Q_INVOKABLE void beginZoomGesture();
    Q_INVOKABLE void changeZoomGesture(double scale);
    Q_INVOKABLE void endZoomGesture();

    // The photo import's hold on the camera.
    void stopCapture() override { stop(); }
    void startCamera() override { start(); }

    static DeviceFlashMode deviceFlashMode(FlashMode mode);

signals:
    void isReadyChanged();
    void isUnavailableChanged();
    void isSwitchingCameraChanged();
    void isCaptureReadyChanged();
    void cameraPositionChanged();
    void canSwitchCameraChanged();
    void canFlashChanged();
    void zoomFactorChanged();
    void capturedImageChanged();
    void photoDidCaptureTokenChanged();
    void captureFailureTokenChanged();
    void previewSnapshotChanged();
    void unfilteredSnapshotChanged();
    void liveFrameChanged();
    void filteredPreviewChanged();

private:
    QString photoDidCaptureTokenText() const { return photoDidCaptureToken_ ? photoDidCaptureToken_->toString() : QString(); }
    QString captureFailureTokenText() const { return captureFailureToken_ ? captureFailureToken_->toString() : QString(); }
    void wireCallbacks();
    void photoDelivered(QUuid id, const QImage& image);

    std::unique_ptr<CameraCaptureService> service_;
    bool isReady_ = false;
    bool isUnavailable_ = false;
    bool isSwitchingCamera_ = false;
    bool isCaptureReady_ = false;
    CameraPosition cameraPosition_ = CameraPosition::back;
    int cameraCount_ = 0;
    bool deviceHasFlash_ = false;
    double zoomFactor_ = 1.0;
    QImage capturedImage_;
    std::optional<QUuid> photoDidCaptureToken_;
    std::optional<QUuid> captureFailureToken_;
    QImage previewSnapshot_;
    QImage unfilteredSnapshot_;
    QImage liveFrame_;
    QImage filteredPreview_;
    std::optional<QUuid> activeCaptureID_;
};

}  // namespace tessivo
