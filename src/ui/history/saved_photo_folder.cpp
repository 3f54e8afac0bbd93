// SPDX-License-Identifier: GPL-3.0-or-later
// The saved photos read from the photo library folder, and opening that folder.
#include "saved_photo_folder.h"

#include "app/photo_library.h"
#include "app/tessivo_store.h"

#include <QDesktopServices>
#include <QDir>
#include <algorithm>

namespace tessivo {

void SavedPhotoFolder::setStore(TessivoStore* store) {
    if (store_ == store) return;
    // Disconnecting a default-constructed connection does nothing, so the first setStore needs no
    // special case.
    disconnect(saveConnection_);
    store_ = store;
    if (store)
        saveConnection_ = connect(store, &TessivoStore::saveFinished, this, [this](bool saved) {
            // Only a successful save re-reads the folder; a failed one leaves the list as it was.
            if (saved) refresh();
        });
    emit storeChanged();
    // Refresh runs even for a null store. folder() is then empty, so the list and the grid's rows
    // become empty.
    refresh();
}

QString SavedPhotoFolder::folder() const { return store_ ? store_->photoLibrary()->folder() : QString(); }

QString SavedPhotoFolder::displayPath() const {
    const QString path = QDir::cleanPath(folder());
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home) return QStringLiteral("~");
    // With home /home/u, the path /home/u/Pictures/Tessivo becomes "~/Pictures/Tessivo". The added
    // '/' keeps /home/u2 from matching /home/u.
    if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    return QDir::toNativeSeparators(path);
}

QUrl SavedPhotoFolder::folderUrl() const {
    const QString path = folder();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QList<SavedPhotoFolder::Photo> SavedPhotoFolder::listPhotos(const QString& folder) {
    QList<Photo> photos;
    if (folder.isEmpty()) return photos;
    // What the library writes (JPEG, PNG), and images a user put there by hand.
    const QStringList filters{"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.bmp", "*.gif", "*.tif", "*.tiff"};
    // Name filters are matched case-sensitively, so only these lowercase extensions are listed.
    const QFileInfoList files = QDir(folder).entryInfoList(filters, QDir::Files | QDir::Readable | QDir::CaseSensitive);
    for (const QFileInfo& info : files) {
        if (info.size() == 0) continue;  // a name reserved by a save still writing
        photos.append({info.absoluteFilePath(), info.lastModified()});
    }
    // Newest first; equal times break by path in descending order, so photos saved in the same
    // instant keep a fixed order.
    std::sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.path > b.path;
    });
    return photos;
}

void SavedPhotoFolder::refresh() {
    photos_ = listPhotos(folder());
    QList<SavedPhotoRows::Entry> entries;
    entries.reserve(photos_.size());
    // Each photo's day is taken in local time, so days split at the user's midnight.
    for (const Photo& photo : photos_) entries.append({photo.path, photo.savedAt.toLocalTime().date()});
    rows_.setEntries(entries);
    emit photosChanged();
}

void SavedPhotoFolder::setColumns(int columns) {
    const int before = rows_.columns();
    // rows_ clamps the value to at least one, so the signal compares the stored result. Setting 0
    // when it is already 1 emits nothing.
    rows_.setColumns(columns);
    if (rows_.columns() != before) emit columnsChanged();
}

bool SavedPhotoFolder::openFolder() const {
    const QUrl url = folderUrl();
    if (url.isEmpty()) return false;
    // The folder is created before opening, so the file manager has something to show before the
    // first save.
    QDir().mkpath(folder());
    return QDesktopServices::openUrl(url);
}

}  // namespace tessivo
