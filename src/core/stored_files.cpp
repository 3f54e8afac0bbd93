// Stored files: reads that refuse links, special files and oversized files; links renamed aside;
// atomic writes of fresh files.
#include "stored_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivo {

namespace {

// Whether anything (a dangling link included) has this name.
bool nameTaken(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

StoredFileRead::Status openRegularFile(const QString& path, qint64 maximumBytes, QFile& file, StoredLinks links) {
    if (path.isEmpty()) return StoredFileRead::Status::missing;
    // No link is followed in the last step (unless asked), and a FIFO does not block the open.
    const int noFollow = links == StoredLinks::refused ? O_NOFOLLOW : 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | noFollow | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? StoredFileRead::Status::missing
               : errno == ELOOP                     ? StoredFileRead::Status::link
                                                    : StoredFileRead::Status::unreadable;
    }
    struct stat info {};
    StoredFileRead::Status status = StoredFileRead::Status::ok;
    if (::fstat(fd, &info) != 0) status = StoredFileRead::Status::unreadable;
    else if (!S_ISREG(info.st_mode)) status = StoredFileRead::Status::notRegular;
    else if (info.st_size > maximumBytes) status = StoredFileRead::Status::tooLarge;
    else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) status = StoredFileRead::Status::unreadable;
    if (status != StoredFileRead::Status::ok) ::close(fd);
    return status;
}

StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes, StoredLinks links) {
    StoredFileRead result;
    QFile file;
    result.status = openRegularFile(path, maximumBytes, file, links);
    if (!result.ok()) return result;
    // A file that grew since it was measured is still read no further than the limit.
    QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.status = StoredFileRead::Status::unreadable;
        return result;
    }
    if (bytes.size() > maximumBytes) {
        result.status = StoredFileRead::Status::tooLarge;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

QString storedFileProblem(StoredFileRead::Status status, qint64 maximumBytes) {
    switch (status) {
    case StoredFileRead::Status::ok: return {};
    case StoredFileRead::Status::missing: return QStringLiteral("is missing");
    case StoredFileRead::Status::link: return QStringLiteral("is a symbolic link");
    case StoredFileRead::Status::notRegular: return QStringLiteral("is not a regular file");
    case StoredFileRead::Status::tooLarge: return QStringLiteral("is larger than %1 bytes").arg(maximumBytes);
    case StoredFileRead::Status::unreadable: break;
    }
    return QStringLiteral("cannot be read");
}

StoredFileRead::Status storedFileStatus(const QString& path, qint64 maximumBytes) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? StoredFileRead::Status::missing
                                                                     : StoredFileRead::Status::unreadable;
    if (S_ISLNK(info.st_mode)) return StoredFileRead::Status::link;
    if (!S_ISREG(info.st_mode)) return StoredFileRead::Status::notRegular;
    if (info.st_size > maximumBytes) return StoredFileRead::Status::tooLarge;
    return StoredFileRead::Status::ok;
}

bool setAsideUnusableFile(const QString& path, qint64 maximumBytes) {
    switch (storedFileStatus(path, maximumBytes)) {
    case StoredFileRead::Status::ok:
    case StoredFileRead::Status::missing: return true;
    case StoredFileRead::Status::unreadable: return false;
    default: return !setAside(path).isEmpty();
    }
}

bool isStoredFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool prepareStoredFolder(const QString& path) {
    if (path.isEmpty()) return false;
    if (isStoredFolder(path)) return true;
    if (nameTaken(path) && setAside(path).isEmpty()) return false;
    return QDir().mkpath(path) && isStoredFolder(path);
}

bool isSymbolicLink(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QString setAsideFileName(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    const QString base = info.completeBaseName() + QStringLiteral("-unreadable-") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = dir.filePath(base + suffix);
    for (int n = 2; nameTaken(target); ++n) target = dir.filePath(base + QStringLiteral("-%1").arg(n) + suffix);
    return target;
}

QString setAside(const QString& path) {
    const QString target = setAsideFileName(path);
    // rename(2) moves the directory entry itself: a link stays a link under its new name.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) return {};
    return target;
}

bool setAsideLink(const QString& path) { return !isSymbolicLink(path) || !setAside(path).isEmpty(); }

bool writeStoredFile(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || !setAsideLink(path)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

}  // namespace tessivo
