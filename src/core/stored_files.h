#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading files safely, and the app's own stored files. Every file the programs read (photos, masks,
// stickers, the camera's source file, stored files) is opened without blocking on a FIFO, read only
// when it is a regular file, and only up to a size limit. The app's own stored files (settings, the
// sticker index and images, the remote configuration cache and settings) are moreover read only when
// the name is a regular file itself, not a symbolic link, and written only as a fresh file. A link
// found where a stored file belongs is renamed aside (the link itself; whatever it points to is never
// read, copied or replaced). The app's own folders follow the same rule: a link, file or FIFO where
// one belongs is renamed aside and a fresh folder made.
#include <QByteArray>
#include <QString>

class QFile;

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

// Whether a read follows a symbolic link at the name: the app's own files never do; a file the user
// writes for the app (a settings file they may keep elsewhere and link) may.
enum class StoredLinks { refused, followed };

// The file's bytes when `path` is a regular file (not reached through a link, unless `links` says
// so) of at most `maximumBytes`.
StoredFileRead readStoredFile(const QString& path, qint64 maximumBytes, StoredLinks links = StoredLinks::refused);

// Opens `path` into `file` for reading when it is a regular file (not reached through a final link,
// unless `links` says so) of at most `maximumBytes`, without blocking on a FIFO or device; the status
// says why not. `file` is open only when the status is ok.
StoredFileRead::Status openRegularFile(const QString& path, qint64 maximumBytes, QFile& file,
                                       StoredLinks links = StoredLinks::refused);

// The reason a read gave, in words for a log line ("is not a regular file", …); empty for ok.
QString storedFileProblem(StoredFileRead::Status status, qint64 maximumBytes);

// What is at `path`, looked at without opening it (a link is not followed): ok for a regular file of
// at most `maximumBytes`.
StoredFileRead::Status storedFileStatus(const QString& path, qint64 maximumBytes);

// Renames aside whatever at `path` is not usable as a stored file of at most `maximumBytes` (a link,
// a folder, FIFO, socket or device, an oversized file), before a library that opens the name itself
// (QSettings, QLockFile) can block on it or follow it. True when the name is now free or holds a
// usable file.
bool setAsideUnusableFile(const QString& path, qint64 maximumBytes);

// True when `path` itself is a folder (not a link to one).
bool isStoredFolder(const QString& path);

// Makes `path` one of the app's own folders: a link, file or other non-folder there is renamed aside
// (a link as the link itself; where it points is never touched) and a fresh folder is made (missing
// parents included). True when a real folder is there afterwards.
bool prepareStoredFolder(const QString& path);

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
