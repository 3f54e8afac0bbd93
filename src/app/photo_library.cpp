// SPDX-License-Identifier: GPL-3.0-or-later
// The default and preferred folders, the access check, unique file names, and writing JPEG or PNG
// through a hidden temporary file in chunks that takes a photo name only when complete.
#include "photo_library.h"

#include "core/log.h"
#include "core/tasks.h"
#include "preferences.h"
#include "render/io/photo_decoding.h"
#include "render/io/png_encoder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivo {

namespace {
constexpr int jpegQuality = 92;
// zlib level 1: about twice as fast as the default level on a 12-megapixel print for files about
// 1.8 times as large; PNG stays lossless at every level.
constexpr int pngLevel = 1;
constexpr qint64 writeChunkSize = 1 << 20;
constexpr int maximumNameAttempts = 1000;
}  // namespace

QString PhotoLibrary::defaultFolder() {
    // Under QStandardPaths' test mode the data and settings folders move to throw-away ones, but the
    // pictures folder does not: test programs keep their photos in their own data folder and never
    // see or fill the user's real photos.
    QString pictures = QStandardPaths::isTestModeEnabled()
                           ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Pictures")
                           : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty()) pictures = QDir::homePath();
    return QDir(pictures).filePath(QStringLiteral("Tessivo"));
}

QString PhotoLibrary::folderFromPreferences(const Preferences& preferences) {
    const auto configured = preferences.textValue(folderPreferenceKey);
    if (!configured || configured->trimmed().isEmpty()) return defaultFolder();
    QString folder = configured->trimmed();
    // "~" is the home folder, as in a shell; any other relative path is kept as it is and refused by
    // the access check (it would depend on where the app was started).
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/"))) folder = QDir::homePath() + folder.mid(1);
    return QDir::cleanPath(folder);
}

PhotoLibrary::PhotoLibrary(QString folder) : folder_(QDir::cleanPath(std::move(folder))) {}

PhotoLibrary::AuthorizationStatus PhotoLibrary::authorizationStatus() const {
    if (QDir::isRelativePath(folder_)) return AuthorizationStatus::denied;
    const QFileInfo info(folder_);
    if (!info.exists()) return AuthorizationStatus::notDetermined;
    return info.isDir() && info.isWritable() ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
}

void PhotoLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> answer) {
    AuthorizationStatus status = authorizationStatus();
    if (status == AuthorizationStatus::notDetermined) {
        if (!QDir().mkpath(folder_)) qCWarning(pipelineLog) << "photo library folder cannot be created:" << folder_;
        status = authorizationStatus();
        if (status == AuthorizationStatus::notDetermined) status = AuthorizationStatus::denied;
    }
    answer(status);
}

void PhotoLibrary::addImage(const QImage& image, std::function<void(AddResult)> done) {
    runDetached(TaskPriority::userInitiated, [this, image, done = std::move(done)] { done(writeImage(image)); });
}

bool PhotoLibrary::hasTransparency(const QImage& image) {
    if (image.isNull() || !image.hasAlphaChannel()) return false;
    // Alpha reads the same premultiplied or not: only other formats need a conversion.
    const bool argb32 = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = argb32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return true;
    }
    return false;
}

QByteArray PhotoLibrary::encode(const QImage& image, QString* suffix) {
    if (image.isNull()) return {};
    if (hasTransparency(image)) {
        // Prints with transparent corners: compressed in stripes on every core.
        QByteArray bytes = encodePng(image, pngLevel);
        if (!bytes.isEmpty() && suffix) *suffix = QStringLiteral("png");
        return bytes;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    // JPEG has no alpha: an opaque image with an alpha channel is written without it.
    const QImage toWrite = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(toWrite)) return {};
    if (suffix) *suffix = QStringLiteral("jpg");
    return bytes;
}

qint64 PhotoLibrary::writeChunk(QFileDevice& file, const char* data, qint64 size) { return file.write(data, size); }

QString PhotoLibrary::publish(const QString& temporaryPath, const QString& suffix) const {
    const QDir dir(folder_);
    const QString stem = QStringLiteral("Tessivo_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? QStringLiteral("%1.%2").arg(stem, suffix)
                                          : QStringLiteral("%1_%2.%3").arg(stem).arg(attempt + 1).arg(suffix);
        const QString path = dir.filePath(name);
        // A hard link never replaces a file: two saves (or another program) can never take the same name.
        if (::link(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) == 0) return path;
        if (errno != EEXIST) return {};  // not a name clash: the folder refuses new names
    }
    return {};
}

PhotoLibrary::AddResult PhotoLibrary::writeImage(const QImage& image) {
    AddResult result;
    QString suffix;
    const QByteArray bytes = encode(image, &suffix);
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("the image could not be encoded");
        return result;
    }
    // The content goes to a hidden temporary file in the folder, and only the complete file takes a
    // photo's name: a save cut short, even by a kill, never leaves a photo name without its content.
    QByteArray temporaryName = QFile::encodeName(QDir(folder_).filePath(QStringLiteral(".Tessivo_saving_XXXXXX")));
    const int fd = ::mkostemp(temporaryName.data(), O_CLOEXEC);
    if (fd < 0) {
        result.error = QStringLiteral("no new file can be created in %1").arg(folder_);
        return result;
    }
    const QString temporaryPath = QFile::decodeName(temporaryName);
    ::fchmod(fd, 0644);  // readable like any photo (the temporary file starts private)
    QFile file;
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    QString problem = ok ? QString() : file.errorString();
    for (qint64 offset = 0; ok && offset < bytes.size(); offset += writeChunkSize) {
        const qint64 size = std::min<qint64>(writeChunkSize, bytes.size() - offset);
        ok = writeChunk(file, bytes.constData() + offset, size) == size;
        if (!ok) problem = QStringLiteral("the device took only part of the data (full disk or I/O error)");
    }
    if (ok && (!file.flush() || ::fsync(fd) != 0)) {
        ok = false;
        problem = file.error() == QFileDevice::ResourceError ? QStringLiteral("the disk is full") : file.errorString();
    }
    if (file.isOpen()) file.close();
    else ::close(fd);
    const QString path = ok ? publish(temporaryPath, suffix) : QString();
    if (ok && path.isEmpty()) {
        ok = false;
        problem = QStringLiteral("no new file can be created in %1").arg(folder_);
    }
    QFile::remove(temporaryPath);  // the photo keeps its own name
    if (!ok) {
        result.error = QStringLiteral("writing a photo to %1 failed: %2").arg(folder_, problem);
        qCWarning(pipelineLog) << "photo library:" << result.error;
        return result;
    }
    result.saved = true;
    result.filePath = path;
    return result;
}

}  // namespace tessivo

namespace tessivo {

QStringList PhotoLibrary::tidyInterruptedSaves(const QString& folder) {
    QStringList complete;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return complete;
    // A save of another Tessivo may be writing one now: only files left alone for a while count.
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QString& name : dir.entryList({QStringLiteral(".Tessivo_saving_*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (QFileInfo(path).lastModified().toUTC() > settled) continue;
        if (info.st_nlink > 1) {
            // The photo took its name (the same file under it): the hidden name only remains.
            QFile::remove(path);
            continue;
        }
        if (decodePhotoFile(path).ok()) complete << path;
        else {
            qCInfo(pipelineLog).noquote() << "a save cut short left the partial file" << path << "; it is removed";
            QFile::remove(path);
        }
    }
    return complete;
}

}  // namespace tessivo
