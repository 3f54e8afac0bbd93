#pragma once
// Reading files safely, and the app's own stored files. Every file the programs read (photos, masks,
// stickers, the camera's source file, stored files) is opened without blocking on a FIFO, read only
// when it is a regular file, and only up to a size limit. The app's own stored files (settings, the
// sticker index and images, the remote configuration cache) are moreover read only when the name is
// a regular file itself, not a symbolic link, and written only as a fresh file. A link found where a
// stored file belongs is renamed aside (the link itself; whatever it points to is never read, copied
// or replaced).
#include <QByteArray>
#include <QString>

namespace tessivo {

struct StoredFileRead {
    enum class Status { ok, missing, link, notRegular, tooLarge, unreadable };
    Status status = Status::missing;
    QByteArray bytes;  // the whole file when ok
    QString reason;    // what is wrong, in a few words without the path ("no such file"), when not ok
    bool ok() const { return status == Status::ok; }
    // Present but not usable: a link, a folder or device, too large, or unreadable.
    bool unusable() const { return status != Status::ok && status != Status::missing; }
};

// The file's bytes when `path` is a regular file (not reached through a link) of at most
// `maximumBytes`.
StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes);

// The file's bytes when `path` is a regular file, or a link to one, of at most `maximumBytes`: how
// the user's own files (photos, masks, stickers, the camera's source file) are read. A FIFO, device
// or socket is refused without being read, a folder too; a link loop is named as such.
StoredFileRead readUserFile(const QString& path, qint64 maximumBytes);

// Why `path` is not a regular file (or a link to one) that readUserFile could read, in readUserFile's
// words; empty when it is one. Looks at the file without opening it, for files handed on by name
// (a video the media player opens).
QString userFileProblem(const QString& path);

// True when `path` itself is a symbolic link, dangling or not.
bool isSymbolicLink(const QString& path);

// An unused name beside `path` for keeping an unusable file: "<base>-unreadable-<UTC time>.<suffix>"
// ("-2", "-3", … before the suffix when taken).
QString setAsideFileName(const QString& path);

// Renames what is at `path` (the link itself for a link) to setAsideFileName(path). Returns the new
// name, or an empty string when it could not be renamed.
QString setAside(const QString& path);

// Renames a symbolic link at `path` aside; true when no link is left there (there was none, or it was
// moved).
bool setAsideLink(const QString& path);

// Writes `bytes` atomically as a fresh file at `path`, after moving aside a link found there.
bool writeStoredFile(const QString& path, const QByteArray& bytes);

}  // namespace tessivo
