#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SavedPhotoFolder, the photos the user has saved as the screens list them: the image files of the
// photo library folder, newest first, with the date each was saved (as rows of a grid), and opening
// that folder in the desktop's file manager.
#include "saved_photo_rows.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

namespace tessivo {

class TessivoStore;

// The saved photos in the store's photo library folder, newest first by the time each file was
// written, grouped into days. It reads the folder when the store is set, after every successful
// save and on `refresh`. Main thread only.
class SavedPhotoFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY photosChanged)
    // The grid's rows: each day's date, then its photos `columns` to a row, newest first.
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    // Photos to a row of the grid (three; more in a wide window).
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The newest saved photo as a file URL (empty when there is none): the camera's library tile.
    Q_PROPERTY(QUrl newestPhoto READ newestPhoto NOTIFY photosChanged)
    // The folder as the user knows it: the home folder written as "~" ("~/Pictures/Tessivo").
    Q_PROPERTY(QString displayPath READ displayPath NOTIFY storeChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY storeChanged)
public:
    struct Photo {
        QString path;
        QDateTime savedAt;
    };

    using QObject::QObject;

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    int count() const { return int(photos_.size()); }
    QString displayPath() const;
    QUrl folderUrl() const;
    const QList<Photo>& photos() const { return photos_; }

    QAbstractListModel* rows() { return &rows_; }
    int columns() const { return rows_.columns(); }
    void setColumns(int columns);
    QUrl newestPhoto() const { return photos_.isEmpty() ? QUrl() : QUrl::fromLocalFile(photos_.first().path); }

    // Reads the folder again.
    Q_INVOKABLE void refresh();
    // Opens the folder in the desktop's file manager; false when nothing could open it.
    Q_INVOKABLE bool openFolder() const;

    // The image files of a folder, newest first (by the time each was written, then by name).
    static QList<Photo> listPhotos(const QString& folder);

signals:
    void storeChanged();
    void photosChanged();
    void columnsChanged();

private:
    QString folder() const;

    QPointer<TessivoStore> store_;
    QList<Photo> photos_;
    SavedPhotoRows rows_;
    QMetaObject::Connection saveConnection_;
};

}  // namespace tessivo
