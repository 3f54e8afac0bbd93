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

StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes) {
    StoredFileRead result;
    if (path.isEmpty()) return result;
    // No link is followed in the last step, and a FIFO does not block the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? StoredFileRead::Status::missing
                        : errno == ELOOP                     ? StoredFileRead::Status::link
                                                             : StoredFileRead::Status::unreadable;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        result.status = StoredFileRead::Status::unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = StoredFileRead::Status::notRegular;
        return result;
    }
    if (info.st_size > maximumBytes) {
        ::close(fd);
        result.status = StoredFileRead::Status::tooLarge;
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.status = StoredFileRead::Status::unreadable;
        return result;
    }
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
    result.status = StoredFileRead::Status::ok;
    result.bytes = std::move(bytes);
    return result;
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
