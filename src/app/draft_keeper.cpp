// SPDX-License-Identifier: GPL-3.0-or-later
// When the draft is written, deleted, looked for, offered and put aside.
#include "draft_keeper.h"

#include "core/log.h"
#include "photo_library.h"
#include "render/io/photo_decoding.h"
#include "tessivo_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace tessivo {

namespace {

// A save cut short by a kill after its photo was complete but before it took a name: the photo
// becomes the draft (or, when a draft is kept already, a draft put aside), never lost.
void recoverInterruptedSaves(const QString& photoLibraryFolder, DraftFolder& folder, SetAsideDrafts& setAside) {
    if (photoLibraryFolder.isEmpty()) return;
    for (const QString& path : PhotoLibrary::tidyInterruptedSaves(photoLibraryFolder)) {
        const DecodeResult photo = decodePhotoFile(path);
        if (!photo.ok()) continue;
        const bool draftWaits = folder.read().state != DraftFolder::State::none;
        DraftFolder target(draftWaits ? folder.directory() + QStringLiteral("-recovered") : folder.directory());
        if (draftWaits) target.remove();
        bool kept = target.write(EditorDraft{photo.image, EditorDocument{}});
        if (kept && draftWaits) kept = setAside.adopt(target.directory());
        qCInfo(pipelineLog).noquote() << "a save cut short left" << path << (kept ? "; its photo is kept as a draft" : "; it cannot be kept as a draft and stays");
        if (kept) QFile::remove(path);
    }
}

}  // namespace

DraftKeeper::DraftKeeper(TessivoStore* store, std::shared_ptr<DraftFolder> folder, QObject* parent)
    : QObject(parent), store_(store), folder_(std::move(folder)), setAside_(SetAsideDrafts::besideDraftFolder(folder_->directory())) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(writeDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, &DraftKeeper::writeInBackground);
    inEditor_ = store_->stage() == AppStage::editor;
    connect(store, &TessivoStore::stageChanged, this, [this] {
        const bool inEditor = store_->stage() == AppStage::editor;
        if (inEditor && !inEditor_) {
            inEditor_ = true;
            // A photo reached the editor while a draft was offered (a capture, a photo opened
            // elsewhere): the draft is put aside, not replaced.
            if (offered_ && !putAsideOffered()) qCWarning(pipelineLog) << "the kept draft stays; this photo's edits are not kept";
            // Written at once: a run cut short from here on still has the photo.
            writeInBackground();
        } else if (!inEditor && inEditor_) {
            // Saved or retaken: the edit is finished.
            dropDraft();
        }
        inEditor_ = inEditor;
    });
    connect(store, &TessivoStore::documentChanged, this, [this] {
        if (inEditor_) scheduleWrite();
    });
}

DraftKeeper::~DraftKeeper() { executor_.waitForIdle(); }

void DraftKeeper::waitForIdle() { executor_.waitForIdle(); }

std::optional<EditorDraft> DraftKeeper::currentDraft() const {
    if (!keepsEdits() || !store_ || store_->stage() != AppStage::editor || store_->sourceImage().isNull()) return std::nullopt;
    return EditorDraft{store_->sourceImage(), store_->document()};
}

void DraftKeeper::scheduleWrite() { writeTimer_.start(); }

void DraftKeeper::writeInBackground() {
    const std::optional<EditorDraft> draft = currentDraft();
    if (!draft) return;
    const std::shared_ptr<DraftFolder> folder = folder_;
    QPointer<DraftKeeper> weak(this);
    executor_.submit([folder, draft, weak] {
        NamedInterval interval("DraftWrite");
        const bool written = folder->write(*draft);
        postToMain([weak, written] {
            DraftKeeper* keeper = weak.data();
            if (!keeper) return;
            if (!written && !keeper->toldNotKept_ && keeper->store_) {
                keeper->toldNotKept_ = true;
                keeper->store_->showToast(notKeptToastKey);
            }
            emit keeper->draftWritten(written);
        });
    });
}

bool DraftKeeper::writeNow() {
    writeTimer_.stop();
    executor_.waitForIdle();
    const std::optional<EditorDraft> draft = currentDraft();
    if (!draft) return false;
    NamedInterval interval("DraftWrite");
    return folder_->write(*draft);
}

void DraftKeeper::dropDraft() {
    writeTimer_.stop();
    // What the folder holds is not this run's edit (the look has not ended, or a draft stays that
    // could not be moved): it is not this run's to delete.
    if (!keepsEdits()) return;
    const std::shared_ptr<DraftFolder> folder = folder_;
    executor_.submit([folder] { folder->remove(); });
}

void DraftKeeper::lookForDraft(const QString& photoLibraryFolder) {
    const std::shared_ptr<DraftFolder> folder = folder_;
    const QString setAsideDirectory = setAside_.directory();
    QPointer<DraftKeeper> weak(this);
    setLooking(true);
    executor_.submit([folder, setAsideDirectory, photoLibraryFolder, weak] {
        SetAsideDrafts setAside(setAsideDirectory);
        recoverInterruptedSaves(photoLibraryFolder, *folder, setAside);
        DraftFolder::ReadResult result = folder->read();
        bool stays = false;
        if (result.state == DraftFolder::State::unreadable) {
            stays = !folder->setAside();
            if (stays) qCWarning(pipelineLog) << "the kept draft cannot be read and cannot be moved aside; it stays, untouched, in" << folder->directory() << ":" << result.error;
            else qCWarning(pipelineLog) << "the kept draft cannot be read and is set aside:" << result.error;
        }
        if (result.draft) loadDraftStickerImages(result.draft->document);
        postToMain([weak, result, stays] {
            DraftKeeper* keeper = weak.data();
            if (!keeper) return;
            if (stays) keeper->block();
            if (result.draft) keeper->setOffered(result.draft);
            keeper->setLooking(false);
            emit keeper->setAsideDraftsChanged();
            // A photo reached the editor while the look ran: the draft found goes aside.
            if (keeper->inEditor_) {
                if (keeper->offered_) keeper->putAsideOffered();
                keeper->writeInBackground();
            }
            emit keeper->lookedForDraft();
        });
    });
}

void DraftKeeper::continueDraft() {
    if (!offered_ || !store_) return;
    const EditorDraft draft = *offered_;
    setOffered(std::nullopt);
    store_->restoreDraft(draft.photo, draft.document);
}

void DraftKeeper::discardDraft() {
    if (!offered_) return;
    setOffered(std::nullopt);
    // The user's word: the offered draft goes, even one that could not be moved aside.
    blocked_ = false;
    dropDraft();
}

bool DraftKeeper::putAsideOffered() {
    if (!offered_) return true;
    executor_.waitForIdle();
    const bool moved = setAside_.putAside(*folder_);
    if (moved) setOffered(std::nullopt);
    else block();  // the draft stays in its folder; it must not be written over
    emit setAsideDraftsChanged();
    return moved;
}

void DraftKeeper::reopenSetAside(const QString& name) {
    if (!store_ || looking_ || inEditor_) return;
    executor_.waitForIdle();
    // The offered draft goes aside in its place: first out of the way under a name of its own, so
    // that dropping the oldest never takes the one being reopened.
    const QString reopening = folder_->directory() + QStringLiteral("-reopening");
    if (QFileInfo::exists(reopening)) return;
    if (!setAside_.moveBack(name, DraftFolder(reopening))) return;
    if (offered_ && !setAside_.putAside(*folder_)) {
        QDir().rename(reopening, QDir(setAside_.directory()).filePath(name));
        emit setAsideDraftsChanged();
        return;
    }
    setOffered(std::nullopt);
    if (!QDir().rename(reopening, folder_->directory())) {
        qCWarning(pipelineLog) << "the draft put aside cannot be moved back to" << folder_->directory();
        emit setAsideDraftsChanged();
        return;
    }
    emit setAsideDraftsChanged();
    readAndContinue();
}

// Reads the draft folder and continues it, as Continue does with an offered draft.
void DraftKeeper::readAndContinue() {
    const std::shared_ptr<DraftFolder> folder = folder_;
    QPointer<DraftKeeper> weak(this);
    setLooking(true);
    executor_.submit([folder, weak] {
        DraftFolder::ReadResult result = folder->read();
        if (result.draft) loadDraftStickerImages(result.draft->document);
        postToMain([weak, result] {
            DraftKeeper* keeper = weak.data();
            if (!keeper) return;
            keeper->setLooking(false);
            if (!result.draft) {
                qCWarning(pipelineLog) << "the draft put aside cannot be read:" << result.error;
                return;
            }
            keeper->setOffered(result.draft);
            keeper->continueDraft();
        });
    });
}

QVariantList DraftKeeper::setAsideDraftList() const {
    QVariantList list;
    for (const SetAsideDrafts::Entry& entry : setAside_.list()) {
        list << QVariantMap{{QStringLiteral("name"), entry.name},
                            {QStringLiteral("photo"), entry.photoPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(entry.photoPath)},
                            {QStringLiteral("time"), QLocale().toString(entry.time.toLocalTime(), QLocale::ShortFormat)}};
    }
    return list;
}

void DraftKeeper::block() {
    blocked_ = true;
    writeTimer_.stop();
    if (!toldNotKept_ && store_) {
        toldNotKept_ = true;
        store_->showToast(notKeptToastKey);
    }
}

void DraftKeeper::setLooking(bool looking) {
    if (looking_ == looking) return;
    looking_ = looking;
    emit lookingChanged();
}

void DraftKeeper::setOffered(std::optional<EditorDraft> draft) {
    const bool was = offered_.has_value();
    offered_ = std::move(draft);
    if (was != offered_.has_value()) emit offeredChanged();
}

}  // namespace tessivo
