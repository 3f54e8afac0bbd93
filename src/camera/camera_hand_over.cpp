// SPDX-License-Identifier: GPL-3.0-or-later
// The root view's camera handlers.
#include "camera_hand_over.h"

#include "app/tessivo_store.h"
#include "app/usage_events.h"
#include "render/layers/print_layout.h"

#include <QGuiApplication>

namespace tessivo {

namespace {

// The viewport showed the preview's picture; a still of other proportions (a camera whose photos
// are 4:3 while its preview runs at 16:9) keeps only what was shown, centred.
QImage keptAsShown(const QImage& still, const QImage& preview) {
    // Either image missing leaves nothing to compare, so the still is returned unchanged.
    if (preview.isNull() || still.isNull()) return still;
    const double shown = double(preview.width()) / preview.height();
    const double taken = double(still.width()) / still.height();
    // The proportions are compared as a quotient, and within 1% counts as the same. For a
    // 1920×1080 preview (1.778) and a 4032×3024 still (1.333), the quotient is 0.75, so the still
    // is cut; a quotient of 1.005 passes the still through.
    if (std::abs(taken / shown - 1) <= 0.01) return still;
    // The crop at the preview's proportions, centred at (0.5, 0.5), is turned into a pixel
    // rectangle of the still.
    const QRect kept = printCropPixels(still.size(), printCropRect(still.size(), shown, QPointF(0.5, 0.5)));
    QImage cut = still.copy(kept);
    // A copy that yields no image falls back to the whole still rather than handing on a null
    // image.
    if (cut.isNull()) return still;
    // The cut keeps the still's device pixel ratio so it is shown at the same scale.
    cut.setDevicePixelRatio(still.devicePixelRatio());
    return cut;
}

}  // namespace

CameraHandOver::CameraHandOver(QObject* parent) : QObject(parent) {}

CameraHandOver::CameraHandOver(TessivoStore* store, CameraController* camera, QObject* parent) : QObject(parent) {
    store_ = store;
    camera_ = camera;
    connectSources();
}

void CameraHandOver::setStore(TessivoStore* store) {
    if (store_ == store) return;
    store_ = store;
    connectSources();
    emit storeChanged();
}

void CameraHandOver::setCamera(CameraController* camera) {
    if (camera_ == camera) return;
    camera_ = camera;
    connectSources();
    emit cameraChanged();
}

void CameraHandOver::connectSources() {
    // Each rewiring first drops the earlier connections, so a new store or camera never leaves
    // handlers doubled or bound to the old objects.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    // Both objects are needed; with either one null, nothing is connected.
    if (!store_ || !camera_) return;
    connections_ << connect(store_, &TessivoStore::selectedFilterChanged, this, &CameraHandOver::handOverFilter);
    connections_ << connect(camera_, &CameraController::capturedImageChanged, this, &CameraHandOver::capturedImageChanged);
    connections_ << connect(camera_, &CameraController::photoDidCaptureTokenChanged, this, &CameraHandOver::photoDidCapture);
    connections_ << connect(camera_, &CameraController::captureFailureTokenChanged, this, &CameraHandOver::captureFailed);
    // A capture that ends while the camera stage stays (failure, time-out) would otherwise leave
    // the live filter frozen and the next capture developing from a stale snapshot.
    connections_ << connect(store_, &TessivoStore::isCaptureProcessingChanged, this, [this] {
        // Preview processing is turned back on only once capture processing has ended and the
        // stage is still the camera.
        if (!store_->isCaptureProcessing() && store_->stage() == AppStage::camera) camera_->setPreviewProcessingEnabled(true);
    });
    // When the application instance is not a QGuiApplication, the cast yields null and no
    // app-state handling is wired.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connections_ << connect(app, &QGuiApplication::applicationStateChanged, this, &CameraHandOver::applicationStateChanged);
}

void CameraHandOver::rootAppeared() { handOverFilter(); }

void CameraHandOver::handOverFilter() {
    if (!store_ || !camera_) return;
    camera_->setFilter(int(store_->selectedFilter()));
    // With no filter chosen, any filtered picture still lying over the live preview is dropped.
    if (store_->selectedFilter() == PhotoFilter::none) camera_->clearFilteredPreview();
}

void CameraHandOver::applicationStateChanged(Qt::ApplicationState state) {
    if (!store_ || !camera_) return;
    // On a desktop a window turns inactive whenever it loses focus; only hidden or suspended
    // means the app left the foreground.
    if (state == Qt::ApplicationActive) {
        // Coming back to the foreground restarts the camera only on the camera stage.
        if (store_->stage() == AppStage::camera) camera_->start();
    } else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        camera_->stop();
    }
}

void CameraHandOver::capturedImageChanged() {
    const QImage captured = camera_->capturedImage();
    // A null image, or a capture the store no longer treats as processing (for example after its
    // watchdog fired), is ignored.
    if (captured.isNull() || !store_->isCaptureProcessing()) return;
    // The crop is taken against the preview snapshot before the camera is stopped.
    const QImage image = keptAsShown(captured, camera_->previewSnapshot());
    camera_->stop();
    UsageEvents::photoCapture(store_->analytics(), store_->selectedFilter(), store_->flashMode(), camera_->cameraPosition());
    // The shutter moment may already have started developing through photoDidCapture, so
    // beginDeveloping is called only when the stage is not yet developing.
    if (store_->stage() != AppStage::developing) store_->beginDeveloping(camera_->previewSnapshot());
    store_->acceptPhoto(image, true);
}

void CameraHandOver::photoDidCapture() {
    // Nothing happens when the token is cleared, when no capture is processing, or when the stage
    // has already left the camera.
    if (!camera_->photoDidCaptureToken() || !store_->isCaptureProcessing() || store_->stage() != AppStage::camera) return;
    const std::optional<QUuid> token = store_->beginDeveloping(camera_->previewSnapshot());
    // When beginDeveloping returns no token, no watchdog is scheduled.
    if (!token) return;
    // The watchdog holds a guarded store pointer and a copy of the token, not this object, so a
    // store that is destroyed within the 30 s turns the step into a no-op.
    QPointer<TessivoStore> store = store_;
    const QUuid captureToken = *token;
    camera_->captureService().clock()->schedule(this, capturedPhotoWatchdogMs, [store, captureToken] {
        if (store) store->captureFailed(captureToken);
    });
}

void CameraHandOver::captureFailed() {
    // A device failure is reported with no token, since it does not belong to one developing run.
    if (camera_->captureFailureToken() && store_->isCaptureProcessing()) store_->captureFailed(std::nullopt);
}

}  // namespace tessivo
