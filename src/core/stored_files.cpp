// SPDX-License-Identifier: GPL-3.0-or-later
// Safe reads of regular files (stored files and the user's own), refusing special and oversized
// files (stored files also links); links renamed aside; atomic writes of fresh files.
#include "stored_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivo {

namespace {

// Whether anything (a dangling link included) has this name.
bool nameTaken(const QString& path) {
    // Uses lstat, which does not follow a link, so a dangling link or a link loop still counts as
    // a taken name.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A name whose last step is a link pointing nowhere also fails with ENOENT. isSymbolicLink looks
// at the name itself, so that case reads as a dangling link rather than "no such file".
QString missingReason(const QString& path) {
    return isSymbolicLink(path) ? QStringLiteral("a symbolic link to a missing file") : QStringLiteral("no such file");
}

// Turns an errno into the short reason words. ENOTDIR, where a parent step is not a folder, counts
// as missing. ELOOP has two causes: with O_NOFOLLOW it is what open returns for a link in the last
// step, and while following links it means a loop. Any other error falls back to the C library's
// text in the local encoding.
QString errorReason(int error, const QString& path, bool followLinks) {
    if (error == ENOENT || error == ENOTDIR) return missingReason(path);
    if (error == ELOOP) return followLinks ? QStringLiteral("a loop of symbolic links") : QStringLiteral("a symbolic link");
    if (error == EACCES) return QStringLiteral("permission denied");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Sizes are shown in whole MB by integer division. For example, 3,500,000 bytes against a
// 1,048,576-byte limit reads "3 MB; at most 1 MB". A limit under 1 MB shows as 0 MB.
QString tooLargeReason(qint64 size, qint64 maximumBytes) {
    return QStringLiteral("the file is too large (%1 MB; at most %2 MB)").arg(size / (1024 * 1024)).arg(maximumBytes / (1024 * 1024));
}

// Reached only after S_ISREG has failed, so anything that is not a folder is named as a FIFO,
// device or socket.
QString notRegularReason(mode_t mode) {
    return S_ISDIR(mode) ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file (a FIFO, device or socket is not read)");
}

// Opens without blocking on a FIFO (O_NONBLOCK) and checks the open file is a regular one within the
// limit. With `followLinks` false a link in the last step is not followed. Returns the descriptor,
// or -1 with the status and reason filled in.
int openRegular(const QString& path, qint64 maximumBytes, bool followLinks, StoredFileRead& result, struct stat& info) {
    using Status = StoredFileRead::Status;
    // Every failure leaves no bytes and returns -1, so the caller only has to test the descriptor.
    const auto failed = [&result](Status status, const QString& reason) {
        result.status = status;
        result.reason = reason;
        result.bytes.clear();
        return -1;
    };
    // An empty name is reported as missing, with its own reason, and open is never called.
    if (path.isEmpty()) return failed(Status::missing, QStringLiteral("no file name"));
    // O_NONBLOCK makes opening a FIFO that has no writer return at once instead of waiting.
    // O_CLOEXEC keeps the descriptor out of child processes. O_NOFOLLOW makes a link in the last
    // step fail with ELOOP.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int error = errno;
        // errno is saved before any other call can change it. ELOOP maps to the link status
        // whether or not links are followed; only the reason text tells a loop apart.
        const Status status = error == ENOENT || error == ENOTDIR ? Status::missing : error == ELOOP ? Status::link : Status::unreadable;
        return failed(status, errorReason(error, path, followLinks));
    }
    // The type and size checked are those of the file actually opened, not of whatever the name
    // points to at some other moment.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(Status::unreadable, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return failed(Status::notRegular, notRegularReason(info.st_mode));
    }
    // A file of exactly maximumBytes passes.
    if (info.st_size > maximumBytes) {
        ::close(fd);
        return failed(Status::tooLarge, tooLargeReason(info.st_size, maximumBytes));
    }
    // On success the descriptor stays open, and the caller must close it or hand it on. The reason
    // stays empty.
    result.status = Status::ok;
    return fd;
}

// Reads a checked regular file to its end, never past the limit.
StoredFileRead readRegularFile(const QString& path, qint64 maximumBytes, bool followLinks) {
    using Status = StoredFileRead::Status;
    // A fresh result starts as missing, so every path out of the function sets the status it
    // means.
    StoredFileRead result;
    struct stat info {};
    const int fd = openRegular(path, maximumBytes, followLinks, result, info);
    if (fd < 0) return result;
    const auto failed = [&result](Status status, const QString& reason) {
        result.status = status;
        result.reason = reason;
        result.bytes.clear();
        return result;
    };
    // Read to the end; a file that grew since it was measured is still read no further than the limit.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    // The buffer is one byte larger than the measured size. A file that has not grown therefore
    // reaches end of file before the buffer is full, and no resize happens.
    qint64 filled = 0;
    for (;;) {
        // A full buffer means the file grew. Reading stops once more than the limit has been read.
        // Otherwise the buffer doubles, to at least 64 KiB and at most maximumBytes + 1. For
        // example, a 10-byte file with a 100,000-byte limit gets an 11-byte buffer; if the file
        // grew, the buffer becomes min(100001, max(22, 65536)) = 65536.
        if (filled == bytes.size()) {
            if (filled > maximumBytes) break;
            bytes.resize(qsizetype(std::min<qint64>(maximumBytes + 1, std::max<qint64>(2 * filled, 64 * 1024))));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return failed(Status::unreadable, QString::fromLocal8Bit(std::strerror(error)));
        }
        // A read of zero bytes is end of file.
        if (got == 0) break;
        filled += got;
    }
    ::close(fd);
    // Because the buffer never exceeds maximumBytes + 1, filled is at most one byte over the
    // limit. It only passes the limit when the file grew during the read.
    if (filled > maximumBytes) return failed(Status::tooLarge, tooLargeReason(filled, maximumBytes));
    // Drops the spare byte and any unfilled space.
    bytes.truncate(qsizetype(filled));
    result.status = Status::ok;
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace

// With the default, refused, the name is opened with O_NOFOLLOW, so a link at the name fails as a
// link.
StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes, StoredLinks links) {
    return readRegularFile(path, maximumBytes, links == StoredLinks::followed);
}

// Always follows links, so a user's linked photo is read like a plain file.
StoredFileRead readUserFile(const QString& path, qint64 maximumBytes) { return readRegularFile(path, maximumBytes, true); }

// Only the status is returned; the reason text is dropped. On success QFile owns the descriptor
// through AutoCloseHandle. If QFile refuses it, the descriptor is closed here so it does not leak.
StoredFileRead::Status openRegularFile(const QString& path, qint64 maximumBytes, QFile& file, StoredLinks links) {
    StoredFileRead result;
    struct stat info {};
    const int fd = openRegular(path, maximumBytes, links == StoredLinks::followed, result, info);
    if (fd < 0) return result.status;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return StoredFileRead::Status::unreadable;
    }
    return StoredFileRead::Status::ok;
}

// Uses stat, which follows links, to match readUserFile without opening the file, so a FIFO is
// never opened. The size is not checked. Errors are worded as when links are followed, so ELOOP
// reads "a loop of symbolic links".
QString userFileProblem(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("no file name");
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errorReason(errno, path, true);
    return S_ISREG(info.st_mode) ? QString() : notRegularReason(info.st_mode);
}

// Unreadable, and any value outside the enumeration, fall through to "cannot be read". Unlike
// tooLargeReason, this text gives the limit in bytes.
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

// lstat does not follow a link, so a link is reported as a link even when it points at a good
// file. An empty path is reported as missing without calling lstat.
StoredFileRead::Status storedFileStatus(const QString& path, qint64 maximumBytes) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? StoredFileRead::Status::missing
                                                                     : StoredFileRead::Status::unreadable;
    // Checked before S_ISREG so that a link gets its own status instead of notRegular.
    if (S_ISLNK(info.st_mode)) return StoredFileRead::Status::link;
    if (!S_ISREG(info.st_mode)) return StoredFileRead::Status::notRegular;
    if (info.st_size > maximumBytes) return StoredFileRead::Status::tooLarge;
    return StoredFileRead::Status::ok;
}

// Ok and missing leave nothing to move. Unreadable means lstat failed for some other reason, so
// nothing is touched and the result is false. Link, notRegular and tooLarge are renamed aside, and
// the result is true only if the rename worked.
bool setAsideUnusableFile(const QString& path, qint64 maximumBytes) {
    switch (storedFileStatus(path, maximumBytes)) {
    case StoredFileRead::Status::ok:
    case StoredFileRead::Status::missing: return true;
    case StoredFileRead::Status::unreadable: return false;
    default: return !setAside(path).isEmpty();
    }
}

// Uses lstat, so a link to a folder does not count.
bool isStoredFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A real folder is kept as it is. Anything else at the name, a dangling link included, is renamed
// aside first. The final check with lstat makes sure mkpath's success left a real folder and not
// something else under the name.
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

// completeBaseName is everything before the last dot, and suffix is everything after it. For
// example, "settings.ini" becomes "settings-unreadable-<stamp>.ini", then
// "settings-unreadable-<stamp>-2.ini" if that is taken. A name without a dot gets no suffix. The
// stamp is UTC to the millisecond.
QString setAsideFileName(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    const QString base = info.completeBaseName() + QStringLiteral("-unreadable-") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = dir.filePath(base + suffix);
    // Candidates are checked with lstat, so a dangling link also blocks a name.
    for (int n = 2; nameTaken(target); ++n) target = dir.filePath(base + QStringLiteral("-%1").arg(n) + suffix);
    return target;
}

// rename(2) gives no text on failure; the caller only sees an empty string.
QString setAside(const QString& path) {
    const QString target = setAsideFileName(path);
    // rename(2) moves the directory entry itself: a link stays a link under its new name.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) return {};
    return target;
}

// True when there was no link, or when the link was renamed away.
bool setAsideLink(const QString& path) { return !isSymbolicLink(path) || !setAside(path).isEmpty(); }

// A link that cannot be moved stops the write, so nothing is ever written through it. QSaveFile
// writes to a temporary file and replaces the name only on commit, so a half-written file never
// appears under it.
bool writeStoredFile(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || !setAsideLink(path)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // On a short write, cancelWriting followed by commit discards the temporary file and leaves
    // any existing file untouched. The result of that commit is ignored because the write has
    // already failed.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

}  // namespace tessivo
