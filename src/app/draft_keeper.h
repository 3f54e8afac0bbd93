#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the edit in progress as a draft (editor_draft.h) and offers it at the next start.
//
// While the editor shows a photo, the draft is written in the background as soon as the editor has
// the photo and a moment after each change of the document (changes in quick succession write
// once), and at once, on the calling thread, when the window closes (`writeNow`). Leaving the
// editor (a save or a retake) deletes it. At start, `lookForDraft` reads the draft in the
// background: a readable one is offered (`offered`), an unreadable one is set aside and not offered.
//
// A kept draft is never overwritten by another photo's edit: while the look runs or a draft is
// offered nothing is written; a photo that reaches the editor meanwhile puts the offered draft aside
// (set_aside_drafts.h) first. A draft that cannot be moved stays where it is, untouched, and this
// run keeps no edits (the user is told once).
#include "editor_draft.h"
#include "set_aside_drafts.h"

#include "core/tasks.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <memory>
#include <optional>

namespace tessivo {

class TessivoStore;

class DraftKeeper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY offeredChanged)
    // The look at start has not ended yet: whether a draft waits is not known.
    Q_PROPERTY(bool looking READ looking NOTIFY lookingChanged)
    // The drafts put aside, newest first: {name, photo (file URL), time (local, for display)}.
    Q_PROPERTY(QVariantList setAsideDrafts READ setAsideDraftList NOTIFY setAsideDraftsChanged)

public:
    static constexpr int writeDelayMs = 1200;

    DraftKeeper(TessivoStore* store, std::shared_ptr<DraftFolder> folder, QObject* parent = nullptr);
    ~DraftKeeper() override;

    // The toast shown once when edits cannot be kept (the data folder cannot be written).
    static inline const QString notKeptToastKey = QStringLiteral("draft.toast.notKept");

    bool offered() const { return offered_.has_value(); }
    bool looking() const { return looking_; }
    QVariantList setAsideDraftList() const;
    const SetAsideDrafts& setAside() const { return setAside_; }
    // `photoLibraryFolder`: where saves cut short by a kill may have left their hidden files
    // (recovered or removed during the look); empty: none.
    void lookForDraft(const QString& photoLibraryFolder = {});
    // Opens the offered draft in the editor, or drops it.
    Q_INVOKABLE void continueDraft();
    // Discard deletes the offered draft (the user's word).
    Q_INVOKABLE void discardDraft();
    // Moves the offered draft aside (another photo opens instead). False when it cannot be moved:
    // it then stays where it is and nothing is written over it this run.
    Q_INVOKABLE bool putAsideOffered();
    // Opens a draft put aside in the editor; the offered draft, if any, is put aside in its place.
    Q_INVOKABLE void reopenSetAside(const QString& name);
    // Writes the draft of the photo in the editor now and returns when it is on disk (the window is
    // closing). False when there is nothing to keep or it could not be written.
    bool writeNow();
    // Blocks until the background writes and deletions have run (tests and shutdown).
    void waitForIdle();

signals:
    void offeredChanged();
    void lookingChanged();
    void setAsideDraftsChanged();
    // A background look at start has ended (tests).
    void lookedForDraft();
    // A background write has ended (tests).
    void draftWritten(bool written);

private:
    std::optional<EditorDraft> currentDraft() const;
    void scheduleWrite();
    void writeInBackground();
    void dropDraft();
    void setOffered(std::optional<EditorDraft> draft);
    void setLooking(bool looking);
    // Nothing is written while a draft that is not this run's may be in the folder.
    bool keepsEdits() const { return !looking_ && !offered_ && !blocked_; }
    // A draft stays in the folder that could not be moved: no edits are kept this run.
    void block();
    void readAndContinue();

    QPointer<TessivoStore> store_;
    std::shared_ptr<DraftFolder> folder_;
    SerialExecutor executor_{QStringLiteral("EditorDraft")};
    QTimer writeTimer_;
    SetAsideDrafts setAside_;
    bool inEditor_ = false;
    bool looking_ = false;
    bool blocked_ = false;
    bool toldNotKept_ = false;
    std::optional<EditorDraft> offered_;
};

}  // namespace tessivo
