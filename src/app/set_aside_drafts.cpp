// SPDX-License-Identifier: GPL-3.0-or-later
// The drafts put aside (see set_aside_drafts.h): moving a draft folder in and back, listing and
// dropping the oldest.
#include "set_aside_drafts.h"

#include "core/log.h"
#include "editor_draft.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace tessivo {

namespace {

// The format gives 8 digits, a "T" and 9 digits (hours, minutes, seconds and milliseconds), so 18
// characters in all. isEntryName's pattern and the left(18) in list() both rely on that length,
// and sorting names as text sorts them by time.
const QString timeFormat = QStringLiteral("yyyyMMdd'T'hhmmsszzz");

// Names this class gives: the UTC time, and a counter when two arrive in the same millisecond.
bool isEntryName(const QString& name) {
    // The optional suffix allows one to three digits, which covers adopt's counter from "-2" up to
    // "-999". Any other name in the folder is never listed, moved back or dropped.
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{9}(-\\d{1,3})?$"));
    return pattern.match(name).hasMatch();
}

// The path itself is examined, not its target, so a link found here is treated as a link wherever
// it points.
bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

}  // namespace

// The result sits in the draft folder's parent directory. For a draft folder ".../Draft", it gives
// ".../SetAsideDrafts".
QString SetAsideDrafts::besideDraftFolder(const QString& draftDirectory) {
    return QFileInfo(draftDirectory).dir().filePath(QStringLiteral("SetAsideDrafts"));
}

SetAsideDrafts::SetAsideDrafts(QString directory) : directory_(std::move(directory)) {}

// Returns false when no folder is set, when a link in its place cannot be renamed aside, or when
// the folder cannot be created. An existing directory is used as it is, with its permissions
// unchanged.
bool SetAsideDrafts::prepare() const {
    if (directory_.isEmpty()) return false;
    if (isLink(directory_)) {
        // Never written through: the link itself is renamed aside and a fresh folder made.
        const QString aside = directory_ + QStringLiteral("-unreadable-") + QDateTime::currentDateTimeUtc().toString(timeFormat);
        qCWarning(pipelineLog) << "the folder of drafts put aside" << directory_ << "is a symbolic link; it is renamed to" << aside;
        if (!QFile::rename(directory_, aside)) return false;
    }
    // After a link was renamed aside, the path is free again, so this check fails and a new folder
    // is made below.
    if (QFileInfo(directory_).isDir()) return true;
    if (!QDir().mkpath(directory_)) return false;
    // Only a newly made folder is limited to its owner. The result of this call is not checked,
    // and the folder counts as ready either way.
    QFile::setPermissions(directory_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool SetAsideDrafts::putAside(const DraftFolder& draft) { return adopt(draft.directory()); }

bool SetAsideDrafts::adopt(const QString& folder) {
    // A missing folder or a link is refused before the set-aside folder is touched.
    if (!QFileInfo(folder).isDir() || isLink(folder)) return false;
    if (!prepare()) {
        qCWarning(pipelineLog) << "a draft cannot be put aside: the folder" << directory_ << "cannot be made; it stays in" << folder;
        return false;
    }
    const QDir dir(directory_);
    // The bare time is tried first, then base-2, base-3 and so on, until a free name is found. The
    // isLink check also counts a dangling link as taken. For example, two drafts put aside in the
    // same millisecond become "<time>" and "<time>-2". After "-999" the draft is not moved.
    const QString base = QDateTime::currentDateTimeUtc().toString(timeFormat);
    QString name = base;
    for (int n = 2; QFileInfo::exists(dir.filePath(name)) || isLink(dir.filePath(name)); ++n) {
        if (n > 999) return false;
        name = base + QStringLiteral("-%1").arg(n);
    }
    // One rename moves the whole folder, so on failure nothing has left the draft's place.
    if (!QDir().rename(folder, dir.filePath(name))) {
        qCWarning(pipelineLog) << "a draft cannot be put aside into" << directory_ << "; it stays, untouched, in" << folder;
        return false;
    }
    // Trimming runs only after a successful move, so the new entry counts towards keptCount. With
    // keptCount 5, the sixth entry removes the oldest one.
    dropOldest();
    return true;
}

QList<SetAsideDrafts::Entry> SetAsideDrafts::list() const {
    QList<Entry> entries;
    if (directory_.isEmpty() || isLink(directory_)) return entries;
    const QDir dir(directory_);
    // Names begin with the time, so reversed name order lists the newest first.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        const QString path = dir.filePath(name);
        if (!isEntryName(name) || isLink(path)) continue;
        const QString document = QDir(path).filePath(QLatin1String(DraftFolder::documentFileName));
        if (!QFileInfo(document).isFile() || isLink(document)) continue;
        Entry entry;
        entry.name = name;
        // Only the first 18 characters are parsed, which drops any "-n" counter. The parsed time
        // is then marked as UTC, so the clock fields written by adopt keep their UTC meaning.
        entry.time = QDateTime::fromString(name.left(18), timeFormat);
        entry.time.setTimeSpec(Qt::UTC);
        // The first "photo-*" file in the listing becomes the thumbnail. photoPath stays empty
        // when there is none.
        const QStringList photos = QDir(path).entryList({QStringLiteral("photo-*")}, QDir::Files);
        if (!photos.isEmpty()) entry.photoPath = QDir(path).filePath(photos.first());
        entries << entry;
    }
    return entries;
}

bool SetAsideDrafts::moveBack(const QString& name, const DraftFolder& draft) {
    // The name must match the entry pattern, so a name holding "/" or ".." is refused before any
    // path is built from it.
    if (!isEntryName(name)) return false;
    const QString path = QDir(directory_).filePath(name);
    if (isLink(directory_) || isLink(path) || !QFileInfo(path).isDir()) return false;
    // Nothing is overwritten: an existing file, folder or dangling link at the draft's place makes
    // the move fail.
    if (QFileInfo::exists(draft.directory()) || isLink(draft.directory())) return false;
    if (!QDir().rename(path, draft.directory())) {
        qCWarning(pipelineLog) << "the draft put aside in" << path << "cannot be moved back to" << draft.directory();
        return false;
    }
    return true;
}

void SetAsideDrafts::dropOldest() const {
    const QDir dir(directory_);
    QStringList names;
    // Links to folders are also listed and counted, but only names that match the entry pattern.
    // Other folders are never counted or removed.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
        if (isEntryName(name)) names << name;
    // Names are times: the first are the oldest.
    while (names.size() > keptCount) {
        const QString path = dir.filePath(names.takeFirst());
        // A link is removed as a link, so the folder it points to is never deleted. A real entry
        // is removed with all its contents.
        if (isLink(path)) QFile::remove(path);
        else QDir(path).removeRecursively();
    }
}

}  // namespace tessivo
