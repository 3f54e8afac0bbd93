#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a picked photo into the editor: decoding it upright, reading a picked file, and the
// camera control an import stops and restarts.
#include "core/tasks.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace tessivo {

class TessivoStore;

// What an import needs from the camera: stop it while a picked photo is decoded, start it again
// when the photo cannot be used.
class ImportCameraControl {
public:
    virtual ~ImportCameraControl() = default;
    virtual void stopCapture() = 0;
    virtual void startCamera() = 0;
};

// Decodes a picked photo (any format the photo decoder reads) and turns it upright; null when the
// data is not a usable image, which the log says with `source` (the file's name) and the reason.
QImage decodeImportedPhoto(const QByteArray& data, const QString& source = {});

// Reads a picked file as raw data; none when it cannot be read (not a regular file, or far too large
// to be a photo), which the log says with the file's name and the reason.
std::optional<QByteArray> loadPickedPhotoData(const QUrl& url);

// The camera screen's import of a photo picked from the library. Each change of `selectedPhoto`
// starts one import: the data is loaded, the camera stopped, the photo decoded in the background
// and accepted as a photo that does not come from the camera. Every failure shows the toast
// "media.import.failed" and leaves the camera running. The selection is emptied at the end, so
// picking the same photo again is a new change.
class PhotoImport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl selectedPhoto READ selectedPhoto WRITE setSelectedPhoto NOTIFY selectedPhotoChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
public:
    static inline const QString failureToastKey = QStringLiteral("media.import.failed");

    PhotoImport(TessivoStore* store, ImportCameraControl* camera, QObject* parent = nullptr);

    const QUrl& selectedPhoto() const { return selectedPhoto_; }
    void setSelectedPhoto(const QUrl& url);
    bool isImporting() const { return isImporting_; }

    // The import task for data the picker delivered; none means the picker could not load it.
    void importData(const std::optional<QByteArray>& data);

    Q_SIGNAL void selectedPhotoChanged();
    Q_SIGNAL void isImportingChanged();
    // The end of one import: accepted or not.
    Q_SIGNAL void importFinished(bool imported);

private:
    void finish(bool imported);
    void setImporting(bool value);

    QPointer<TessivoStore> store_;
    ImportCameraControl* camera_;
    QUrl selectedPhoto_;
    bool isImporting_ = false;
    Token importToken_ = freshToken();
};

}  // namespace tessivo
