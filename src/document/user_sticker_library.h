#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own stickers on disk: one folder with a PNG cut-out and a PNG thumbnail per sticker and
// an "index.json" that lists them, newest first. The index codec, the locking that keeps every
// read-modify-write of the index whole (within this process and against a second running app), and
// the three operations that touch the folder: loading, adding already encoded stickers, removing.
#include "core/tasks.h"
#include "document/types.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

namespace tessivo {

// A stored file name is usable only when it is not empty, has no "/", "\" or NUL and ends in ".png"
// (it then names a file directly inside the sticker folder).
bool isValidUserStickerFileName(const QString& name);

// One sticker ready to be written: both images already encoded as PNG.
struct EncodedUserSticker {
    QByteArray imagePng;
    QByteArray thumbnailPng;
    QSize pixelSize;  // of the cut-out
};

// The index as read from disk.
struct DecodedStickerIndex {
    QList<UserStickerAsset> assets;  // the usable entries, newest first
    bool exists = false;             // the index file was there
    bool complete = true;            // every element decoded and was kept (false: some were dropped, or
                                     // the file could not be read or parsed at all)
};

// Every operation is safe on any thread and takes one process-wide lock. Those that read-modify-write
// the index also take a QLockFile inside the folder; they wait at most `lockTimeoutMs` for a second app
// and fail when it still holds the folder.
class UserStickerLibrary {
public:
    static constexpr const char* indexFileName = "index.json";
    static constexpr const char* lockFileName = "index.json.lock";
    static constexpr int defaultLockTimeoutMs = 3000;
    // A larger index (tens of thousands of entries) is not read: it counts as damaged.
    static constexpr qint64 maximumIndexBytes = 8 * 1024 * 1024;

    // `directory` is the sticker folder ("StickerHistory" in the app data folder); empty means the
    // library is unavailable: loading gives nothing and writing fails.
    explicit UserStickerLibrary(QString directory, int lockTimeoutMs = defaultLockTimeoutMs);
    const QString& directory() const { return directory_; }

    // The index newest first; empty when the folder or index is missing. Writes nothing, not even the
    // lock file.
    // Elements that do not decode, or whose file names are unusable, are dropped one by one.
    QList<UserStickerAsset> loadUserStickers() const;

    // Writes each sticker's two files and then the index with the new entries added; returns the new
    // assets in creation order (later ones have later `createdAt`). Stickers with an empty encoding are
    // skipped, and so are stickers whose cut-out the library already holds (the same encoded image
    // at the same size). `isCancelled` is polled before and between the file writes; on a failure or cancellation
    // part-way every file this run wrote is removed again and the result is empty. An index that was not
    // read completely is first copied aside (see `keptIndexFileNamePrefix`), so no entry of it is lost.
    using CancelCheck = std::function<bool()>;
    QList<UserStickerAsset> addEncodedStickers(const QList<EncodedUserSticker>& stickers,
                                               const CancelCheck& isCancelled = {}) const;
    QList<UserStickerAsset> addEncodedStickers(const QList<EncodedUserSticker>& stickers, const CancellationToken& cancel) const {
        return addEncodedStickers(stickers, [cancel] { return cancel.isCancelled(); });
    }

    // Removes the entry equal to `asset` (same id, names, size and `createdAt` to the millisecond) from
    // the index, then its two files. False when there is no such entry or the index cannot be written;
    // the files then stay.
    bool removeUserSticker(const UserStickerAsset& asset) const;

    // Damaged indexes are kept as "<prefix><UTC time>.json" inside the folder: a copy of an index that
    // did not decode whole; the index itself, renamed, when it is a link, not a regular file or too large.
    static constexpr const char* keptIndexFileNamePrefix = "index-unreadable-";

    // The index codec. Decoding never fails as a whole: unusable elements are dropped and counted.
    static DecodedStickerIndex decodeIndex(const QByteArray& json);
    static QByteArray encodeIndex(QList<UserStickerAsset> assets);
    // One index element: the asset as an object, and back (none when any field is missing or wrong).
    static QJsonObject encodeAsset(const UserStickerAsset& asset);
    static std::optional<UserStickerAsset> decodeAsset(const QJsonValue& value);
    // Newest first; equal times keep their order.
    static void sortNewestFirst(QList<UserStickerAsset>& assets);
    // Equality as stored: `createdAt` at millisecond precision.
    static bool sameAsset(const UserStickerAsset& a, const UserStickerAsset& b);
    // "subject_<UUID>.png" and "subject_<UUID>_thumb.png", upper-case UUID text.
    static QString imageFileNameFor(const QUuid& id);
    static QString thumbnailFileNameFor(const QUuid& id);

private:
    class Lock;
    DecodedStickerIndex readIndex() const;
    bool keepDamagedIndex() const;
    bool writeIndex(const QList<UserStickerAsset>& assets) const;
    // Whether the stored asset's image file holds exactly the sticker's encoded cut-out.
    bool holdsImage(const UserStickerAsset& asset, const EncodedUserSticker& sticker) const;
    QString path(const QString& name) const;

    QString directory_;
    int lockTimeoutMs_;
};

}  // namespace tessivo
