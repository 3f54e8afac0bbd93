// SPDX-License-Identifier: GPL-3.0-or-later
// The store's side of the user sticker library: loading it at creation, handing found subjects over
// to it in the background, and deleting a user sticker from the library and the whole document.
#include "tessivo_store.h"

#include "render/layers/sticker_images.h"
#include "subject_stickers.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace tessivo {

void TessivoStore::loadUserStickerLibrary() {
    userStickerLibrary_ = std::make_shared<const UserStickerLibrary>(userStickerDirectory());
    setUserStickers(userStickerLibrary_->loadUserStickers());
}

void TessivoStore::requestSubjectStickerPersistence(const QList<DetectedSubject>& subjects, const QImage& source,
                                                    StickerPersistencePair pair) {
    // Each subject is handed over at most once per photo, whatever becomes of the work.
    QList<DetectedSubject> kept;
    for (const auto& subject : subjects) {
        if (persistedSubjectStickerIDs.contains(subject.id)) continue;
        persistedSubjectStickerIDs.insert(subject.id);
        kept.append(subject);
    }
    if (kept.isEmpty()) return;

    const bool automatic = pair == StickerPersistencePair::automatic;
    Token& tokenField = automatic ? subjectStickerPersistenceToken : manualSubjectStickerPersistenceToken;
    TaskHandle& taskField = automatic ? subjectStickerPersistenceTask : manualSubjectStickerPersistenceTask;
    tokenField = freshToken();
    const Token token = tokenField;
    cancelTask(taskField);
    const TaskHandle task = makeTask();
    taskField = task;

    // A newer request or leaving the photo does not stop this work: it stores other subjects, and the
    // subjects here are already marked as handed over. Only the store going away cancels it.
    const std::shared_ptr<const UserStickerLibrary> library = userStickerLibrary_;
    const CancellationToken work = userStickerWorkCancellation;
    QPointer<TessivoStore> weak(this);
    const quint64 photo = photoGeneration;
    runDetached(TaskPriority::utility, [weak, library, kept, source, work, pair, token, task, photo] {
        const QList<UserStickerAsset> added = persistSubjectStickers(*library, kept, source, work);
        applyOn(QCoreApplication::instance(), [weak, added, pair, token, task, photo] {
            if (TessivoStore* store = weak.data()) store->applyPersistedUserStickers(added, pair, token, task, photo);
        });
    });
}

void TessivoStore::applyPersistedUserStickers(const QList<UserStickerAsset>& added, StickerPersistencePair pair,
                                              Token token, const TaskHandle& task, quint64 photo) {
    // What was written to the index is in the library whatever the token says; leaving it out here
    // would hide it until the next start.
    if (!added.isEmpty()) {
        QList<UserStickerAsset> stickers = added;
        for (const auto& asset : m_userStickers)
            if (std::none_of(added.begin(), added.end(), [&](const UserStickerAsset& a) { return a.id == asset.id; }))
                stickers.append(asset);
        UserStickerLibrary::sortNewestFirst(stickers);
        setUserStickers(stickers);
    }
    const bool automatic = pair == StickerPersistencePair::automatic;
    if (automatic && discardedPhotoGenerations.contains(photo)) {
        for (const UserStickerAsset& asset : added) deleteUserSticker(asset);
    } else if (automatic && photo == photoGeneration) {
        automaticStickersOfPhoto.append(added);
    }
    if (!task->isCancelled() && (automatic ? subjectStickerPersistenceToken : manualSubjectStickerPersistenceToken) == token)
        (automatic ? subjectStickerPersistenceTask : manualSubjectStickerPersistenceTask).reset();
    emit subjectStickerPersistenceFinished(int(added.size()));
}

void TessivoStore::discardAutomaticStickersOfPhoto() {
    // A save in flight keeps the photo; nothing is discarded then.
    if (m_isSavingImage || m_sourceImage.isNull()) return;
    discardedPhotoGenerations.insert(photoGeneration);
    const QList<UserStickerAsset> discarded = std::exchange(automaticStickersOfPhoto, {});
    for (const UserStickerAsset& asset : discarded) deleteUserSticker(asset);
}

void TessivoStore::deleteUserSticker(const UserStickerAsset& asset) {
    // Rewriting the index waits on the disk (and on a second app holding the folder), so it runs in the
    // background; the sticker leaves the document only once the library has let it go.
    const std::shared_ptr<const UserStickerLibrary> library = userStickerLibrary_;
    QPointer<TessivoStore> weak(this);
    runDetached(TaskPriority::userInitiated, [weak, library, asset] {
        const bool removed = library->removeUserSticker(asset);
        applyOn(QCoreApplication::instance(), [weak, asset, removed] {
            TessivoStore* store = weak.data();
            if (!store) return;
            if (removed) store->removeUserStickerFromDocument(asset);
            emit store->userStickerDeletionFinished(removed);
        });
    });
}

void TessivoStore::deleteUserStickerWithID(const QUuid& id) {
    for (const auto& asset : m_userStickers)
        if (asset.id == id) return deleteUserSticker(asset);
}

void TessivoStore::removeUserStickerFromDocument(const UserStickerAsset& asset) {
    QList<UserStickerAsset> library = m_userStickers;
    library.removeIf([&](const UserStickerAsset& a) { return a.id == asset.id; });
    setUserStickers(library);

    // Every placement of this sticker goes, from the photo and from the undo history alike.
    const StickerKind kind = StickerKind::user(asset);
    const QString identity = kind.identity();
    const auto isThisSticker = [&](const PhotoSticker& s) { return s.kind.identity() == identity; };
    QList<PhotoSticker> placed = m_document.stickers;
    placed.removeIf(isThisSticker);
    setStickers(placed);
    ++stickerCollectionGeneration;
    if (m_selectedStickerID && !hasSticker(*m_selectedStickerID)) setSelectedStickerID(std::nullopt);
    undoHistory_.editEverySnapshot([&](EditorSnapshot& snapshot) { snapshot.stickers.removeIf(isThisSticker); });

    removeCachedStickerImages(kind);
    if (!isDirectManipulationTool(m_editorTool)) requestEditorPreviewRender();
}

}  // namespace tessivo
