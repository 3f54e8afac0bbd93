// SPDX-License-Identifier: GPL-3.0-or-later
// The user sticker folder: index codec, the two-level lock and the read-modify-write operations.
#include "user_sticker_library.h"

#include "core/stored_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

namespace tessivo {

namespace {

// QLockFile's few lines (process id, application name, host name).
constexpr qint64 maximumLockFileBytes = 4096;

// `createdAt` is stored in seconds since 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateMs = 978307200000;
// Times beyond this many seconds from the reference date are not real creation times.
constexpr double maximumStoredSeconds = 1e11;

// Serialises every read-modify-write of the index within this process.
QMutex& userStickerLibraryLock() {
    static QMutex mutex;
    return mutex;
}

std::optional<QString> stringField(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<int> pixelField(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > INT_MAX) return std::nullopt;
    return int(d);
}

std::optional<UserStickerAsset> decodeAssetValue(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = stringField(o, "id");
    const auto image = stringField(o, "imageFileName");
    const auto thumbnail = stringField(o, "thumbnailFileName");
    const auto width = pixelField(o, "pixelWidth");
    const auto height = pixelField(o, "pixelHeight");
    const QJsonValue created = o.value(QLatin1String("createdAt"));
    if (!id || !image || !thumbnail || !width || !height || !created.isDouble()) return std::nullopt;
    const double seconds = created.toDouble();
    if (!std::isfinite(seconds) || std::abs(seconds) > maximumStoredSeconds) return std::nullopt;
    const QUuid uuid = QUuid::fromString(*id);
    if (uuid.isNull()) return std::nullopt;

    UserStickerAsset asset;
    asset.id = uuid;
    asset.imageFileName = *image;
    asset.thumbnailFileName = *thumbnail;
    // Whole milliseconds, so an entry read back compares equal to the one that was written.
    asset.createdAt = QDateTime::fromMSecsSinceEpoch(referenceDateMs + std::llround(seconds * 1000.0), Qt::UTC);
    asset.pixelWidth = *width;
    asset.pixelHeight = *height;
    return asset;
}

QJsonObject encodeAssetObject(const UserStickerAsset& asset) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), asset.id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("imageFileName"), asset.imageFileName);
    o.insert(QStringLiteral("thumbnailFileName"), asset.thumbnailFileName);
    o.insert(QStringLiteral("createdAt"), double(asset.createdAt.toMSecsSinceEpoch() - referenceDateMs) / 1000.0);
    o.insert(QStringLiteral("pixelWidth"), asset.pixelWidth);
    o.insert(QStringLiteral("pixelHeight"), asset.pixelHeight);
    return o;
}

}  // namespace

QJsonObject UserStickerLibrary::encodeAsset(const UserStickerAsset& asset) { return encodeAssetObject(asset); }
std::optional<UserStickerAsset> UserStickerLibrary::decodeAsset(const QJsonValue& value) { return decodeAssetValue(value); }

bool isValidUserStickerFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) && name.endsWith(QStringLiteral(".png"));
}

// Holds the process-wide lock and, while the folder exists, the folder's lock file against a second
// running app. The lock file (declared last) is released before the mutex.
class UserStickerLibrary::Lock {
public:
    Lock(const QString& directory, bool createDirectory, int timeoutMs) : guard_(&userStickerLibraryLock()) {
        if (directory.isEmpty()) return;
        // The folder is the app's own: a link in its place (or anything else that is not a folder)
        // is renamed aside before a fresh folder is made, so nothing is written where it points.
        folderExists_ = createDirectory ? prepareStoredFolder(directory) : isStoredFolder(directory);
        if (!folderExists_) return;
        // QLockFile reads a lock file it finds and would wait forever on a FIFO there.
        const QString lockPath = QDir(directory).filePath(QLatin1String(lockFileName));
        if (!setAsideUnusableFile(lockPath, maximumLockFileBytes)) return;
        file_ = std::make_unique<QLockFile>(lockPath);
        held_ = file_->tryLock(timeoutMs);
    }
    bool folderExists() const { return folderExists_; }
    bool held() const { return held_; }

private:
    QMutexLocker<QMutex> guard_;
    std::unique_ptr<QLockFile> file_;
    bool folderExists_ = false;
    bool held_ = false;
};

UserStickerLibrary::UserStickerLibrary(QString directory, int lockTimeoutMs)
    : directory_(std::move(directory)), lockTimeoutMs_(lockTimeoutMs) {}

QString UserStickerLibrary::path(const QString& name) const {
    if (directory_.isEmpty() || !isValidUserStickerFileName(name)) return {};
    return QDir(directory_).filePath(name);
}

QString UserStickerLibrary::imageFileNameFor(const QUuid& id) {
    return QStringLiteral("subject_") + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
}

QString UserStickerLibrary::thumbnailFileNameFor(const QUuid& id) {
    return QStringLiteral("subject_") + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("_thumb.png");
}

bool UserStickerLibrary::sameAsset(const UserStickerAsset& a, const UserStickerAsset& b) {
    return a.id == b.id && a.imageFileName == b.imageFileName && a.thumbnailFileName == b.thumbnailFileName &&
           a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight &&
           a.createdAt.isValid() == b.createdAt.isValid() &&
           a.createdAt.toMSecsSinceEpoch() == b.createdAt.toMSecsSinceEpoch();
}

void UserStickerLibrary::sortNewestFirst(QList<UserStickerAsset>& assets) {
    std::stable_sort(assets.begin(), assets.end(), [](const UserStickerAsset& a, const UserStickerAsset& b) {
        return a.createdAt.toMSecsSinceEpoch() > b.createdAt.toMSecsSinceEpoch();
    });
}

DecodedStickerIndex UserStickerLibrary::decodeIndex(const QByteArray& json) {
    DecodedStickerIndex index;
    index.exists = true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        index.complete = false;
        return index;
    }
    for (const QJsonValue& element : document.array()) {
        const auto asset = decodeAsset(element);
        if (!asset || !isValidUserStickerFileName(asset->imageFileName) ||
            !isValidUserStickerFileName(asset->thumbnailFileName)) {
            index.complete = false;
            continue;
        }
        index.assets.append(*asset);
    }
    sortNewestFirst(index.assets);
    return index;
}

QByteArray UserStickerLibrary::encodeIndex(QList<UserStickerAsset> assets) {
    sortNewestFirst(assets);
    QJsonArray array;
    for (const auto& asset : assets) array.append(encodeAsset(asset));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

DecodedStickerIndex UserStickerLibrary::readIndex() const {
    DecodedStickerIndex index;
    if (directory_.isEmpty()) return index;
    // A link, a special file, an oversized or unreadable index is there but not read: no entry of it
    // is usable, and the next write sets it aside first.
    const StoredFileRead read = readStoredFile(QDir(directory_).filePath(QLatin1String(indexFileName)), maximumIndexBytes);
    if (read.ok()) return decodeIndex(read.bytes);
    index.exists = read.unusable();
    index.complete = !index.exists;
    return index;
}

bool UserStickerLibrary::keepDamagedIndex() const {
    const QString indexPath = QDir(directory_).filePath(QLatin1String(indexFileName));
    // A link, a FIFO or other special file, or an oversized index is renamed aside (a link as a link:
    // what it points to is never copied or replaced; a FIFO is never opened); the new index then
    // takes the free name. A folder in its place is left as it is, and the run fails.
    const StoredFileRead::Status status = storedFileStatus(indexPath, maximumIndexBytes);
    if (status != StoredFileRead::Status::ok && !isStoredFolder(indexPath)) return !setAside(indexPath).isEmpty();
    // A copy, not a rename: the damaged index stays in place until the new one atomically replaces it.
    return QFile::copy(indexPath, setAsideFileName(indexPath));
}

bool UserStickerLibrary::writeIndex(const QList<UserStickerAsset>& assets) const {
    if (!prepareStoredFolder(directory_)) return false;
    return writeStoredFile(QDir(directory_).filePath(QLatin1String(indexFileName)), encodeIndex(assets));
}

QList<UserStickerAsset> UserStickerLibrary::loadUserStickers() const {
    if (directory_.isEmpty()) return {};
    // Reading needs no lock file (and so writes nothing): the index is only ever replaced whole, so
    // what is read is one complete version, whoever writes it.
    const QMutexLocker guard(&userStickerLibraryLock());
    if (!isStoredFolder(directory_)) return {};
    return readIndex().assets;
}

QList<UserStickerAsset> UserStickerLibrary::addEncodedStickers(const QList<EncodedUserSticker>& stickers,
                                                               const CancelCheck& isCancelled) const {
    const auto cancelled = [&] { return isCancelled && isCancelled(); };
    if (stickers.isEmpty() || directory_.isEmpty() || cancelled()) return {};
    const Lock lock(directory_, true, lockTimeoutMs_);
    if (!lock.folderExists() || !lock.held()) return {};
    const DecodedStickerIndex index = readIndex();

    QStringList written;
    const auto abandon = [&] {
        for (const QString& name : written) QFile::remove(path(name));
        return QList<UserStickerAsset>();
    };

    QList<UserStickerAsset> all = index.assets;
    QList<UserStickerAsset> created;
    qint64 lastCreatedMs = LLONG_MIN;
    for (const auto& sticker : stickers) {
        if (cancelled()) return abandon();
        if (sticker.imagePng.isEmpty() || sticker.thumbnailPng.isEmpty()) continue;
        // The same cut-out (the same photo under the same mask, as when a photo is opened again) is
        // kept once.
        if (std::any_of(all.begin(), all.end(), [&](const UserStickerAsset& a) { return holdsImage(a, sticker); })) continue;
        QUuid id;
        do {
            id = QUuid::createUuid();
        } while (QFileInfo::exists(path(imageFileNameFor(id))) || QFileInfo::exists(path(thumbnailFileNameFor(id))));
        const QString imageName = imageFileNameFor(id), thumbnailName = thumbnailFileNameFor(id);

        if (!writeStoredFile(path(imageName), sticker.imagePng)) return abandon();
        written << imageName;
        if (cancelled()) return abandon();
        if (!writeStoredFile(path(thumbnailName), sticker.thumbnailPng)) return abandon();
        written << thumbnailName;

        UserStickerAsset asset;
        asset.id = id;
        asset.imageFileName = imageName;
        asset.thumbnailFileName = thumbnailName;
        // Strictly increasing within one run, so the later sticker sorts first.
        lastCreatedMs = std::max(QDateTime::currentMSecsSinceEpoch(), lastCreatedMs + 1);
        asset.createdAt = QDateTime::fromMSecsSinceEpoch(lastCreatedMs, Qt::UTC);
        asset.pixelWidth = std::max(0, sticker.pixelSize.width());
        asset.pixelHeight = std::max(0, sticker.pixelSize.height());
        all.append(asset);
        created.append(asset);
    }
    if (created.isEmpty()) return {};
    if (cancelled()) return abandon();
    if (index.exists && !index.complete && !keepDamagedIndex()) return abandon();
    if (!writeIndex(all)) return abandon();
    return created;
}

bool UserStickerLibrary::holdsImage(const UserStickerAsset& asset, const EncodedUserSticker& sticker) const {
    if (asset.pixelWidth != sticker.pixelSize.width() || asset.pixelHeight != sticker.pixelSize.height()) return false;
    const StoredFileRead stored = readStoredFile(path(asset.imageFileName), sticker.imagePng.size());
    return stored.ok() && stored.bytes == sticker.imagePng;
}

bool UserStickerLibrary::removeUserSticker(const UserStickerAsset& asset) const {
    if (directory_.isEmpty()) return false;
    const Lock lock(directory_, false, lockTimeoutMs_);
    if (!lock.folderExists() || !lock.held()) return false;
    const DecodedStickerIndex index = readIndex();
    const auto entry = std::find_if(index.assets.begin(), index.assets.end(),
                                    [&](const UserStickerAsset& a) { return sameAsset(a, asset); });
    if (entry == index.assets.end()) return false;
    const UserStickerAsset stored = *entry;

    QList<UserStickerAsset> remaining = index.assets;
    remaining.removeIf([&](const UserStickerAsset& a) { return a.id == asset.id; });
    if (!index.complete && !keepDamagedIndex()) return false;
    if (!writeIndex(remaining)) return false;
    // A failed removal leaves an unlisted file behind, nothing worse.
    if (const QString p = path(stored.imageFileName); !p.isEmpty()) QFile::remove(p);
    if (const QString p = path(stored.thumbnailFileName); !p.isEmpty()) QFile::remove(p);
    return true;
}

}  // namespace tessivo
