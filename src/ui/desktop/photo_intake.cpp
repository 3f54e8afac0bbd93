// SPDX-License-Identifier: GPL-3.0-or-later
// Photos from the desktop into the import (see photo_intake.h).
#include "photo_intake.h"

#include "app/saved_edits.h"
#include "core/log.h"
#include "core/tasks.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QTimer>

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
    if (store_) disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    if (store_) connect(store_, &TessivoStore::stageChanged, this, &PhotoIntake::takeNextSoon);
    emit storeChanged();
}

void PhotoIntake::setSequence(CaptureSequence* sequence) {
    if (sequence_ == sequence) return;
    if (sequence_) disconnect(sequence_, nullptr, this, nullptr);
    sequence_ = sequence;
    if (sequence_) connect(sequence_, &CaptureSequence::isImportingChanged, this, &PhotoIntake::takeNextSoon);
    emit sequenceChanged();
}

// After the change that prompted it has run its course (an import ends just before its photo
// starts developing).
void PhotoIntake::takeNextSoon() {
    if (!waiting_.isEmpty()) QTimer::singleShot(0, this, &PhotoIntake::takeNext);
}

bool PhotoIntake::photoOnItsWay() const {
    return (sequence_ && sequence_->isImporting()) || (store_ && store_->stage() == AppStage::developing);
}

void PhotoIntake::setDraft(DraftKeeper* draft) {
    if (draft_ == draft) return;
    if (draft_) disconnect(draft_, nullptr, this, nullptr);
    draft_ = draft;
    if (draft_) {
        // The look at start has ended: the photo that waited for it is asked about or opens.
        connect(draft_, &DraftKeeper::lookingChanged, this, [this] {
            if (!draft_ || draft_->looking() || !pending_ || !pendingAsksDraft_) return;
            if (draft_->offered()) {
                emit hasPendingPhotoChanged();
                emit draftDecisionNeeded();
                return;
            }
            const Photo photo = *pending_;
            setPending(std::nullopt);
            start(photo);
        });
        connect(draft_, &DraftKeeper::offeredChanged, this, &PhotoIntake::hasPendingPhotoChanged);
    }
    emit draftChanged();
}

void PhotoIntake::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
    // Once the answer that closed the prompt has run its course (Continue starts its photo then).
    if (!busy_) takeNextSoon();
}

QString PhotoIntake::pendingName() const {
    if (!pending_) return {};
    return pending_->file.isEmpty() ? QString() : QFileInfo(pending_->file.toLocalFile()).fileName();
}

bool PhotoIntake::asksDraft() const {
    return pending_ && pendingAsksDraft_ && draft_ && !draft_->looking() && draft_->offered();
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
    if (waiting_.size() >= maximumWaiting) {
        qCWarning(pipelineLog) << "a photo arrived while" << waiting_.size() << "wait to be opened; it is not opened";
        return;
    }
    waiting_.append(std::move(photo));
    takeNext();
}

void PhotoIntake::takeNext() {
    // One at a time: a photo still being read or developing is not replaced by the next.
    if (pending_ || busy_ || waiting_.isEmpty() || photoOnItsWay()) return;
    const Photo photo = waiting_.takeFirst();
    if (store_ && store_->stage() == AppStage::editor) {
        pendingAsksDraft_ = false;
        setPending(photo);
        emit confirmationNeeded();
        return;
    }
    // A draft kept from the last run, or the look for one still running: the user chooses first.
    if (draft_ && (draft_->looking() || draft_->offered())) {
        pendingAsksDraft_ = true;
        setPending(photo);
        if (!draft_->looking()) emit draftDecisionNeeded();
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

void PhotoIntake::cancelPending() {
    setPending(std::nullopt);
    takeNext();
}

void PhotoIntake::openPendingPuttingDraftAside() {
    if (!pending_) return;
    const Photo photo = *pending_;
    setPending(std::nullopt);
    // A draft that cannot be moved stays where it is (the keeper says edits are not kept); the
    // photo still opens.
    if (draft_) draft_->putAsideOffered();
    start(photo);
}

void PhotoIntake::continueDraftInstead() {
    setPending(std::nullopt);
    if (draft_) draft_->continueDraft();
}

void PhotoIntake::openSavedPhoto(const QUrl& file) {
    if (!file.isLocalFile()) return;
    open({file, {}, true});
}

void PhotoIntake::start(const Photo& photo) {
    if (!sequence_) return;
    if (photo.saved && store_ && store_->savedEdits()) {
        // The edit is looked up (the file hashed, the original decoded) off the main thread.
        const std::shared_ptr<const SavedEdits> edits = store_->savedEdits();
        const QString path = photo.file.toLocalFile();
        QPointer<PhotoIntake> weak(this);
        const QUrl file = photo.file;
        runDetached(TaskPriority::userInitiated, [weak, edits, path, file] {
            std::optional<EditorDraft> edit = edits->read(path);
            postToMain([weak, edit, file] {
                PhotoIntake* intake = weak.data();
                if (!intake || !intake->store_ || !intake->sequence_) return;
                if (edit) intake->store_->restoreDraft(edit->photo, edit->document);
                else intake->sequence_->importPhoto(file);
            });
        });
        return;
    }
    if (!photo.file.isEmpty()) sequence_->importPhoto(photo.file);
    else sequence_->importPhotoData(photo.data);
}

void PhotoIntake::setPending(std::optional<Photo> photo) {
    const bool had = pending_.has_value();
    pending_ = std::move(photo);
    if (had != pending_.has_value()) emit hasPendingPhotoChanged();
}

}  // namespace tessivo
