#pragma once
// The app's own stored files (settings, the sticker index and images, the remote configuration
// cache): read only when the name is a regular file itself, not a symbolic link, and within a size
// limit; written only as a fresh file. A link found where a stored file belongs is renamed aside
// (the link itself; whatever it points to is never read, copied or replaced).
#include <QByteArray>
#include <QString>

namespace tessivo {

struct StoredFileRead {
    enum class Status { ok, missing, link, notRegular, tooLarge, unreadable };
    Status status = Status::missing;
    QByteArray bytes;  // the whole file when ok
    bool ok() const { return status == Status::ok; }
    // Present but not usable: a link, a folder or device, too large, or unreadable.
    bool unusable() const { return status != Status::ok && status != Status::missing; }
};

// The file's bytes when `path` is a regular file (not reached through a link) of at most
// `maximumBytes`.
StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes);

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
