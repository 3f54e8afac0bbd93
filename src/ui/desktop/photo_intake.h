#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Photos that reach the app from the desktop: named on the command line, handed over by a second
// launch, dropped on the window or pasted with Ctrl+V, or picked from the saved photos. Each goes
// through the camera screen's import (read and decoded off the main thread, "media.import.failed"
// when unusable). Nothing replaces an edit without the user's word: while an edit is open the root
// view first asks the retake question; while a kept draft waits (or the look for one at start has
// not ended) it asks whether to continue the draft or put it aside and open the photo. A photo
// that arrives while a prompt shows (`busy`) waits behind it, in order. Lives in the root view
// (ContentView.qml), which shows the questions.
#include "app/draft_keeper.h"
#include "app/tessivo_store.h"
#include "camera/capture_sequence.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace tessivo {

class PhotoIntake : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(tessivo::CaptureSequence* sequence READ sequence WRITE setSequence NOTIFY sequenceChanged)
    Q_PROPERTY(tessivo::DraftKeeper* draft READ draft WRITE setDraft NOTIFY draftChanged)
    // A prompt or sheet shows, or a photo develops: photos that arrive now wait.
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool hasPendingPhoto READ hasPendingPhoto NOTIFY hasPendingPhotoChanged)
    // The photo waiting for the answer to a question, by name (for the draft question's text).
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY hasPendingPhotoChanged)
    // The draft question is to be asked now (a photo waits and a kept draft is offered).
    Q_PROPERTY(bool asksDraft READ asksDraft NOTIFY hasPendingPhotoChanged)
    // The names the "not opened" toast shows in its "%1".
    Q_PROPERTY(QString notOpenedNames READ notOpenedNames NOTIFY notOpenedNamesChanged)
public:
    // The toast naming photos that were not opened: only the first of several is.
    static inline const QString notOpenedToastKey = QStringLiteral("media.open.notOpened");
    // Photos that may wait behind a prompt; later ones are dropped (with a log line).
    static constexpr int maximumWaiting = 16;

    explicit PhotoIntake(QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    CaptureSequence* sequence() const { return sequence_; }
    void setSequence(CaptureSequence* sequence);
    DraftKeeper* draft() const { return draft_; }
    void setDraft(DraftKeeper* draft);
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    bool hasPendingPhoto() const { return pending_.has_value(); }
    QString pendingName() const;
    bool asksDraft() const;
    int waitingCount() const { return int(waiting_.size()); }
    const QString& notOpenedNames() const { return notOpenedNames_; }

    // Opens the first photo; the names of the others are shown in a toast.
    Q_INVOKABLE void openFiles(const QStringList& paths);
    // Drops: local files only (a drag of anything else is refused on entering).
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool openDropped(const QList<QUrl>& urls);
    // Ctrl+V: file names copied in a file manager, or image data of a format the decoder reads.
    // False when the clipboard holds neither (text stays text).
    Q_INVOKABLE bool pasteFromClipboard();
    // A photo of the saved photos: it opens as the edit that made it when the store keeps that edit
    // (the original photo and its document, undo history starting there), else as a new photo.
    Q_INVOKABLE void openSavedPhoto(const QUrl& file);

    // The answer to the retake question for the photo that waits.
    Q_INVOKABLE void confirmPending();
    Q_INVOKABLE void cancelPending();
    // The answers to the draft question: the photo opens and the draft is put aside, or the draft
    // continues and the photo is not opened.
    Q_INVOKABLE void openPendingPuttingDraftAside();
    Q_INVOKABLE void continueDraftInstead();

    // An edit is open: the root view asks the retake question, then calls confirmPending or
    // cancelPending.
    Q_SIGNAL void confirmationNeeded();
    // A kept draft waits: the root view asks the draft question, then calls
    // openPendingPuttingDraftAside or continueDraftInstead.
    Q_SIGNAL void draftDecisionNeeded();
    Q_SIGNAL void draftChanged();
    Q_SIGNAL void busyChanged();
    Q_SIGNAL void storeChanged();
    Q_SIGNAL void sequenceChanged();
    Q_SIGNAL void hasPendingPhotoChanged();
    Q_SIGNAL void notOpenedNamesChanged();

private:
    struct Photo {
        QUrl file;        // a file to read, or
        QByteArray data;  // encoded image data
        bool saved = false;  // one of the saved photos: its edit is looked for
    };
    void open(Photo photo);
    // Takes the next waiting photo when nothing is asked and nothing blocks.
    void takeNext();
    void takeNextSoon();
    bool photoOnItsWay() const;
    void start(const Photo& photo);
    void setPending(std::optional<Photo> photo);

    QPointer<TessivoStore> store_;
    QPointer<CaptureSequence> sequence_;
    QPointer<DraftKeeper> draft_;
    bool busy_ = false;
    // The photo a question is asked about (or that waits for the look at start), and the ones that
    // arrived after it.
    std::optional<Photo> pending_;
    bool pendingAsksDraft_ = false;
    QList<Photo> waiting_;
    QString notOpenedNames_;
};

}  // namespace tessivo
