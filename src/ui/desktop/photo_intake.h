#pragma once
// Photos that reach the app from the desktop: named on the command line, handed over by a second
// launch, dropped on the window or pasted with Ctrl+V. Each goes through the camera screen's
// import (read and decoded off the main thread, "media.import.failed" when unusable). While an
// edit is open the root view first asks the retake question; the photo is opened only once the
// user confirms. Lives in the root view (ContentView.qml), which shows the question.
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
    Q_PROPERTY(bool hasPendingPhoto READ hasPendingPhoto NOTIFY hasPendingPhotoChanged)
    // The names the "not opened" toast shows in its "%1".
    Q_PROPERTY(QString notOpenedNames READ notOpenedNames NOTIFY notOpenedNamesChanged)
public:
    // The toast naming photos that were not opened: only the first of several is.
    static inline const QString notOpenedToastKey = QStringLiteral("media.open.notOpened");

    explicit PhotoIntake(QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    CaptureSequence* sequence() const { return sequence_; }
    void setSequence(CaptureSequence* sequence);
    bool hasPendingPhoto() const { return pending_.has_value(); }
    const QString& notOpenedNames() const { return notOpenedNames_; }

    // Opens the first photo; the names of the others are shown in a toast.
    Q_INVOKABLE void openFiles(const QStringList& paths);
    // Drops: local files only (a drag of anything else is refused on entering).
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool openDropped(const QList<QUrl>& urls);
    // Ctrl+V: file names copied in a file manager, or image data of a format the decoder reads.
    // False when the clipboard holds neither (text stays text).
    Q_INVOKABLE bool pasteFromClipboard();

    // The answer to the retake question for the photo that waits.
    Q_INVOKABLE void confirmPending();
    Q_INVOKABLE void cancelPending();

    // An edit is open: the root view asks the retake question, then calls confirmPending or
    // cancelPending.
    Q_SIGNAL void confirmationNeeded();
    Q_SIGNAL void storeChanged();
    Q_SIGNAL void sequenceChanged();
    Q_SIGNAL void hasPendingPhotoChanged();
    Q_SIGNAL void notOpenedNamesChanged();

private:
    struct Photo {
        QUrl file;        // a file to read, or
        QByteArray data;  // encoded image data
    };
    void open(Photo photo);
    void start(const Photo& photo);
    void setPending(std::optional<Photo> photo);

    QPointer<TessivoStore> store_;
    QPointer<CaptureSequence> sequence_;
    std::optional<Photo> pending_;
    QString notOpenedNames_;
};

}  // namespace tessivo
