// SPDX-License-Identifier: GPL-3.0-or-later
// The import flow: the file is read and decoded off the main thread, then handed to the store, with
// the camera started again and the toast shown when the photo cannot be used.
#include "photo_import.h"

#include "core/log.h"
#include "core/stored_files.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "tessivo_store.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tessivo {

QImage decodeImportedPhoto(const QByteArray& data, const QString& source) {
    if (data.isEmpty()) return {};
    DecodeResult decoded = decodePhoto(data);
    if (!decoded.ok()) {
        qCWarning(pipelineLog).noquote() << "import: cannot open" << (source.isEmpty() ? QStringLiteral("the picked photo") : source) + ':'
                                         << decoded.error;
        return {};
    }
    return ImageComposer::normalizedOrientation(decoded.image);
}

std::optional<QByteArray> loadPickedPhotoData(const QUrl& url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    // A FIFO or device is refused unread, and a file far too large to be a photo is not read.
    StoredFileRead file = readUserFile(path, DecodeLimits{}.maxFileBytes);
    if (!file.ok()) {
        qCWarning(pipelineLog).noquote() << "import: cannot open" << path + ':' << file.reason;
        return std::nullopt;
    }
    if (file.bytes.isEmpty()) qCWarning(pipelineLog).noquote() << "import: cannot open" << path + ':' << "the file is empty";
    return std::move(file.bytes);
}

PhotoImport::PhotoImport(TessivoStore* store, ImportCameraControl* camera, QObject* parent)
    : QObject(parent), store_(store), camera_(camera) {}

void PhotoImport::setSelectedPhoto(const QUrl& url) {
    if (url == selectedPhoto_) return;
    selectedPhoto_ = url;
    emit selectedPhotoChanged();
    if (url.isEmpty()) return;  // the selection was emptied: nothing to import
    // The picker hands over raw data; reading a file can take a while, so it is done off the
    // main thread like the decoding.
    importToken_ = freshToken();
    const Token token = importToken_;
    setImporting(true);
    QPointer<PhotoImport> weak(this);
    runDetached(TaskPriority::userInitiated, [weak, token, url] {
        const std::optional<QByteArray> data = loadPickedPhotoData(url);
        applyOn(QCoreApplication::instance(), [weak, token, data] {
            if (weak && weak->importToken_ == token) weak->importData(data);
        });
    });
}

void PhotoImport::importData(const std::optional<QByteArray>& data) {
    importToken_ = freshToken();
    const Token token = importToken_;
    setImporting(true);
    if (!data || data->isEmpty()) {
        // The camera was never stopped: it keeps running.
        if (store_) store_->showToast(failureToastKey);
        finish(false);
        return;
    }
    if (camera_) camera_->stopCapture();
    QPointer<PhotoImport> weak(this);
    const QByteArray bytes = *data;
    const QString source = selectedPhoto_.isLocalFile() ? selectedPhoto_.toLocalFile() : selectedPhoto_.toString();
    runDetached(TaskPriority::userInitiated, [weak, token, bytes, source] {
        const QImage image = decodeImportedPhoto(bytes, source);
        applyOn(QCoreApplication::instance(), [weak, token, image] {
            PhotoImport* self = weak.data();
            if (!self || self->importToken_ != token) return;  // a newer pick took over
            if (!image.isNull() && self->store_) {
                self->store_->acceptPhoto(image, false);
                self->finish(true);
                return;
            }
            if (self->camera_) self->camera_->startCamera();
            if (self->store_) self->store_->showToast(failureToastKey);
            self->finish(false);
        });
    });
}

void PhotoImport::finish(bool imported) {
    setImporting(false);
    if (!selectedPhoto_.isEmpty()) {
        selectedPhoto_.clear();
        emit selectedPhotoChanged();
    }
    emit importFinished(imported);
}

void PhotoImport::setImporting(bool value) {
    if (value == isImporting_) return;
    isImporting_ = value;
    emit isImportingChanged();
}

// ---- The store's start-up import ---------------------------------------------------------------------

void TessivoStore::importPhotoFile(const QString& path) {
    QPointer<TessivoStore> weak(this);
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    runDetached(TaskPriority::userInitiated, [weak, url] {
        const std::optional<QByteArray> data = loadPickedPhotoData(url);
        const QImage image = data ? decodeImportedPhoto(*data, url.toLocalFile()) : QImage();
        applyOn(QCoreApplication::instance(), [weak, image] {
            TessivoStore* store = weak.data();
            if (!store) return;
            if (image.isNull())
                store->showToast(PhotoImport::failureToastKey);
            else
                store->acceptPhoto(image, false);
        });
    });
}

}  // namespace tessivo
