#pragma once
// Keeps the edit in progress as a draft (editor_draft.h) and offers it at the next start.
//
// While the editor shows a photo, the draft is written in the background a moment after the editor
// opens and after each change of the document (changes in quick succession write once), and at
// once, on the calling thread, when the window closes (`writeNow`). Leaving the editor (a save or a
// retake) deletes it. At start, `lookForDraft` reads the draft in the background: a readable one is
// offered (`offered`), an unreadable one is set aside and not offered.
#include "editor_draft.h"

#include "core/tasks.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

namespace tessivo {

class TessivoStore;

class DraftKeeper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY offeredChanged)

public:
    static constexpr int writeDelayMs = 1200;

    DraftKeeper(TessivoStore* store, std::shared_ptr<DraftFolder> folder, QObject* parent = nullptr);
    ~DraftKeeper() override;

    bool offered() const { return offered_.has_value(); }
    void lookForDraft();
    // Opens the offered draft in the editor, or drops it.
    Q_INVOKABLE void continueDraft();
    Q_INVOKABLE void discardDraft();
    // Writes the draft of the photo in the editor now and returns when it is on disk (the window is
    // closing). False when there is nothing to keep or it could not be written.
    bool writeNow();
    // Blocks until the background writes and deletions have run (tests and shutdown).
    void waitForIdle();

signals:
    void offeredChanged();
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

    QPointer<TessivoStore> store_;
    std::shared_ptr<DraftFolder> folder_;
    SerialExecutor executor_{QStringLiteral("EditorDraft")};
    QTimer writeTimer_;
    bool inEditor_ = false;
    std::optional<EditorDraft> offered_;
};

}  // namespace tessivo
