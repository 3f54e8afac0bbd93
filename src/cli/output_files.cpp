// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli's output files: which names can take an output, free names beside a taken one, and
// writing a whole file under a name that either was free (never replacing anything) or, when asked,
// replaces a regular file or a link (the link itself, never what it points to).
#include "cli.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivo::cli {

namespace {

// Names tried beside a taken one before giving up.
constexpr int kMaximumNameAttempts = 10000;

bool lstatPath(const QString& path, struct stat& info) { return ::lstat(QFile::encodeName(path).constData(), &info) == 0; }

// "<base>-<n>.<suffix>" beside `path` ("<base>-<n>" without a suffix).
QString numberedName(const QString& path, int n) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

QString errnoText(int error) {
    if (error == ENOSPC || error == EDQUOT) return QStringLiteral("the disk is full");
    if (error == EACCES || error == EPERM) return QStringLiteral("permission denied");
    return QString::fromLocal8Bit(std::strerror(error));
}

// A fresh hidden file in `folder` holding `bytes`, flushed to the disk; its name, or an error.
struct Temporary {
    QString path;
    QString error;
};
Temporary writeTemporary(const QString& folder, const QByteArray& bytes, const QString& outputPath, mode_t keepMode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(QStringLiteral(".tessivo-cli-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        // Created new (never through a link); the mode follows the umask as for any new file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {{}, QStringLiteral("cannot write %1: %2").arg(outputPath, errnoText(errno))};
        if (keepMode) ::fchmod(fd, keepMode);
        int error = 0;
        for (qint64 done = 0; done < bytes.size() && !error;) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            else done += n;
        }
        if (!error && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (error) {
            ::unlink(QFile::encodeName(path).constData());
            return {{}, QStringLiteral("cannot write %1: %2").arg(outputPath, errnoText(error))};
        }
        return {path, {}};
    }
    return {{}, QStringLiteral("cannot write %1: no temporary name is free in %2").arg(outputPath, folder)};
}

// Gives the temporary file the name `path` only when nothing has that name; false with errno
// EEXIST when something has.
bool publishWithoutReplacing(const QByteArray& temporary, const QByteArray& path) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link never replaces a name either.
    if (::link(temporary.constData(), path.constData()) != 0) return false;
    ::unlink(temporary.constData());
    return true;
}

}  // namespace

QString outputFileProblem(const QString& path) {
    struct stat info {};
    const QFileInfo file(path);
    if (lstatPath(path, info)) {
        if (S_ISDIR(info.st_mode)) return QStringLiteral("cannot write %1: it is a folder").arg(path);
        // A link is never followed: it is a taken name like a file.
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return QStringLiteral("cannot write %1: not a regular file (a device, FIFO or socket is never replaced)").arg(path);
        return {};
    }
    if (!QFileInfo(file.absolutePath()).isDir())
        return QStringLiteral("cannot write %1: there is no folder %2").arg(path, file.absolutePath());
    return {};
}

WrittenOutput writeOutputFile(const QByteArray& bytes, const QString& path, ExistingOutput existing) {
    if (const QString problem = outputFileProblem(path); !problem.isEmpty()) return {{}, problem};
    const QString folder = QFileInfo(path).absolutePath();
    struct stat present {};
    const bool taken = lstatPath(path, present);
    // A replaced regular file keeps its permissions.
    const mode_t keepMode = existing == ExistingOutput::replace && taken && S_ISREG(present.st_mode) ? (present.st_mode & 07777) : 0;
    const Temporary temporary = writeTemporary(folder, bytes, path, keepMode);
    if (!temporary.error.isEmpty()) return {{}, temporary.error};
    const QByteArray temporaryName = QFile::encodeName(temporary.path);
    const auto dropTemporary = [&] { ::unlink(temporaryName.constData()); };

    if (existing == ExistingOutput::replace) {
        // rename(2) replaces the name itself: a link is replaced as a link, its target untouched.
        if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
            const int error = errno;
            dropTemporary();
            return {{}, QStringLiteral("cannot write %1: %2").arg(path, error == EISDIR ? QStringLiteral("it is a folder") : errnoText(error))};
        }
        return {path, {}};
    }
    QString name = path;
    for (int n = 2; n <= kMaximumNameAttempts; ++n) {
        if (publishWithoutReplacing(temporaryName, QFile::encodeName(name))) return {name, {}};
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) {
            const int error = errno;
            dropTemporary();
            return {{}, QStringLiteral("cannot write %1: %2").arg(name, errnoText(error))};
        }
        name = numberedName(path, n);
    }
    dropTemporary();
    return {{}, QStringLiteral("cannot write %1: no free name beside it").arg(path)};
}

QString freeOutputName(const QString& path, const std::function<bool(const QString&)>& alsoTaken) {
    struct stat info {};
    QString name = path;
    for (int n = 2; n <= kMaximumNameAttempts && (lstatPath(name, info) || (alsoTaken && alsoTaken(name))); ++n) name = numberedName(path, n);
    return name;
}

WrittenOutput writeImage(const QImage& image, const QString& path, ExistingOutput existing) {
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty()) format = "png";
    if (!QImageWriter::supportedImageFormats().contains(format))
        return {{}, QStringLiteral("cannot write '%1' files (%2)").arg(QString::fromLatin1(format), path)};
    if (const QString problem = outputFileProblem(path); !problem.isEmpty()) return {{}, problem};
    // Encoded in memory first: the codec's errors and the disk's stay apart.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    const bool jpeg = format == "jpg" || format == "jpeg";
    if (jpeg) writer.setQuality(92);
    if (!writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB32) : image))
        return {{}, QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString())};
    return writeOutputFile(encoded, path, existing);
}

void noteOtherName(const QString& asked, const WrittenOutput& written) {
    if (written.path.isEmpty() || written.path == asked) return;
    std::printf("wrote %s (%s exists; --overwrite replaces it)\n", qPrintable(written.path), qPrintable(asked));
    std::fflush(stdout);
}

}  // namespace tessivo::cli
