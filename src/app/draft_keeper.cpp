// When the draft is written, deleted, looked for and offered.
#include "draft_keeper.h"

#include "core/log.h"
#include "render/layers/sticker_images.h"
#include "tessivo_store.h"

namespace tessivo {

namespace {

// User stickers are drawn from their decoded image; one whose file is gone from the sticker library
// is left out (the user deleted it since).
void loadStickerImages(EditorDocument& document) {
    QList<PhotoSticker> kept;
    for (PhotoSticker sticker : document.stickers) {
        if (sticker.kind.userSticker) {
            sticker.imageOverride = stickerImage(sticker.kind);
            if (sticker.imageOverride.isNull()) continue;
        }
        kept.append(sticker);
    }
    document.stickers = kept;
}

}  // namespace

DraftKeeper::DraftKeeper(TessivoStore* store, std::shared_ptr<DraftFolder> folder, QObject* parent)
    : QObject(parent), store_(store), folder_(std::move(folder)) {
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(writeDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, &DraftKeeper::writeInBackground);
    inEditor_ = store_->stage() == AppStage::editor;
    connect(store, &TessivoStore::stageChanged, this, [this] {
        const bool inEditor = store_->stage() == AppStage::editor;
        if (inEditor && !inEditor_) {
            // A photo reached the editor: whatever was offered is replaced by it.
            setOffered(std::nullopt);
            scheduleWrite();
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
    if (!store_ || store_->stage() != AppStage::editor || store_->sourceImage().isNull()) return std::nullopt;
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
            if (DraftKeeper* keeper = weak.data()) emit keeper->draftWritten(written);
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
    const std::shared_ptr<DraftFolder> folder = folder_;
    executor_.submit([folder] { folder->remove(); });
}

void DraftKeeper::lookForDraft() {
    const std::shared_ptr<DraftFolder> folder = folder_;
    QPointer<DraftKeeper> weak(this);
    executor_.submit([folder, weak] {
        DraftFolder::ReadResult result = folder->read();
        if (result.state == DraftFolder::State::unreadable) {
            qCWarning(pipelineLog) << "the kept draft cannot be read and is set aside:" << result.error;
            folder->setAside();
        }
        if (result.draft) loadStickerImages(result.draft->document);
        postToMain([weak, result] {
            DraftKeeper* keeper = weak.data();
            if (!keeper) return;
            // Only while nothing else was opened meanwhile.
            if (result.draft && !keeper->inEditor_ && keeper->store_ && keeper->store_->sourceImage().isNull())
                keeper->setOffered(result.draft);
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
    dropDraft();
}

void DraftKeeper::setOffered(std::optional<EditorDraft> draft) {
    const bool was = offered_.has_value();
    offered_ = std::move(draft);
    if (was != offered_.has_value()) emit offeredChanged();
}

}  // namespace tessivo
