// Photos from the desktop into the import (see photo_intake.h).
#include "photo_intake.h"

#include "core/log.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>

namespace tessivo {

namespace {

QList<QUrl> localFiles(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files << url;
    return files;
}

QStringList paths(const QList<QUrl>& files) {
    QStringList list;
    for (const QUrl& url : files) list << url.toLocalFile();
    return list;
}

}  // namespace

PhotoIntake::PhotoIntake(QObject* parent) : QObject(parent) {}

void PhotoIntake::setStore(TessivoStore* store) {
    if (store_ == store) return;
    store_ = store;
    emit storeChanged();
}

void PhotoIntake::setSequence(CaptureSequence* sequence) {
    if (sequence_ == sequence) return;
    sequence_ = sequence;
    emit sequenceChanged();
}

void PhotoIntake::openFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    qCInfo(pipelineLog).noquote() << "opening" << paths.first();
    if (paths.size() > 1 && store_) {
        QStringList names;
        for (const QString& path : paths.mid(1)) names << QFileInfo(path).fileName();
        notOpenedNames_ = names.join(QStringLiteral(", "));
        emit notOpenedNamesChanged();
        store_->showToast(notOpenedToastKey);
    }
    open({QUrl::fromLocalFile(QFileInfo(paths.first()).absoluteFilePath()), {}});
}

bool PhotoIntake::acceptsDrop(const QList<QUrl>& urls) const { return !localFiles(urls).isEmpty(); }

bool PhotoIntake::openDropped(const QList<QUrl>& urls) {
    const QList<QUrl> files = localFiles(urls);
    if (files.isEmpty()) return false;
    openFiles(paths(files));
    return true;
}

bool PhotoIntake::pasteFromClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return false;
    if (const QList<QUrl> files = localFiles(mime->urls()); !files.isEmpty()) {
        openFiles(paths(files));
        return true;
    }
    // The encoded bytes as the source offers them, so the decoder's limits and orientation apply
    // as to any imported file.
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(QLatin1String("image/")) || !readable.contains(format.toLatin1())) continue;
        const QByteArray data = mime->data(format);
        if (data.isEmpty()) continue;
        open({{}, data});
        return true;
    }
    // Only a decoded image (an application that offers no encoded format): encoded once, losslessly.
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(1);
        if (image.isNull() || !writer.write(image)) return false;
        open({{}, data});
        return true;
    }
    return false;
}

void PhotoIntake::open(Photo photo) {
    if (store_ && store_->stage() == AppStage::editor) {
        setPending(std::move(photo));
        emit confirmationNeeded();
        return;
    }
    start(photo);
}

void PhotoIntake::confirmPending() {
    if (!pending_) return;
    const Photo photo = *pending_;
    setPending(std::nullopt);
    // As a retake does: the edit goes and the camera returns, then the photo is imported as if
    // picked there.
    if (store_ && store_->stage() == AppStage::editor) store_->resetToCamera();
    start(photo);
}

void PhotoIntake::cancelPending() { setPending(std::nullopt); }

void PhotoIntake::start(const Photo& photo) {
    if (!sequence_) return;
    if (!photo.file.isEmpty()) sequence_->importPhoto(photo.file);
    else sequence_->importPhotoData(photo.data);
}

void PhotoIntake::setPending(std::optional<Photo> photo) {
    const bool had = pending_.has_value();
    pending_ = std::move(photo);
    if (had != pending_.has_value()) emit hasPendingPhotoChanged();
}

}  // namespace tessivo
