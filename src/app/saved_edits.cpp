// SPDX-License-Identifier: GPL-3.0-or-later
// The edits behind saved photos (see saved_edits.h): keyed by the saved file's content, written and
// read in the draft folder's format.
#include "saved_edits.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace tessivo {

namespace {

// Only names shaped like a key, 64 lowercase hex digits as keyOf's toHex produces, count as kept
// edits, so dropOldest never touches any other entry in the directory.
bool isKey(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(name).hasMatch();
}

}  // namespace

QString SavedEdits::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/SavedEdits");
}

SavedEdits::SavedEdits(QString directory) : directory_(std::move(directory)) {}

QString SavedEdits::keyOf(const QString& savedFile) {
    const QFileInfo info(savedFile);
    // The size is checked before any byte is read, so a file over maximumPhotoBytes gets no key
    // and is never hashed.
    if (!info.isFile() || info.size() > maximumPhotoBytes) return {};
    QFile file(savedFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole file; a read error gives no key rather than the hash of a partial
    // read.
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool SavedEdits::write(const QString& savedFile, const EditorDraft& edit) const {
    const QString key = keyOf(savedFile);
    // No key means no edit is kept; a directory that is a link is refused outright rather than
    // followed.
    if (key.isEmpty() || directory_.isEmpty() || QFileInfo(directory_).isSymLink()) return false;
    if (!QFileInfo(directory_).isDir() && !QDir().mkpath(directory_)) return false;
    DraftFolder folder(QDir(directory_).filePath(key));
    if (!folder.write(edit)) {
        qCWarning(pipelineLog) << "the edit of" << savedFile << "could not be kept in" << directory_;
        return false;
    }
    // Trimming runs only after a successful write, so the new edit is already among the newest
    // when the count is taken.
    dropOldest();
    return true;
}

std::optional<EditorDraft> SavedEdits::read(const QString& savedFile) const {
    const QString key = keyOf(savedFile);
    if (key.isEmpty() || directory_.isEmpty() || QFileInfo(directory_).isSymLink()) return std::nullopt;
    const QString path = QDir(directory_).filePath(key);
    if (!QFileInfo(path).isDir()) return std::nullopt;
    DraftFolder::ReadResult result = DraftFolder(path).read();
    // A missing or empty draft returns quietly; only an unreadable one is worth a log line.
    if (!result.draft) {
        if (result.state == DraftFolder::State::unreadable)
            qCWarning(pipelineLog) << "the edit kept for" << savedFile << "cannot be read:" << result.error;
        return std::nullopt;
    }
    loadDraftStickerImages(result.draft->document);
    return result.draft;
}

void SavedEdits::dropOldest() const {
    const QDir dir(directory_);
    QFileInfoList entries;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        if (isKey(info.fileName())) entries << info;
    // Entries are ordered oldest first by modification time, so with 203 key folders the first 3
    // (203 − 200) are removed.
    if (entries.size() <= keptCount) return;
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (qsizetype i = 0; i < entries.size() - keptCount; ++i) {
        // A linked entry loses only its link, not the folder it points to.
        if (entries[i].isSymLink()) QFile::remove(entries[i].filePath());
        else QDir(entries[i].filePath()).removeRecursively();
    }
}

}  // namespace tessivo
