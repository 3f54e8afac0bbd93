#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The edit behind each saved photo, so that a saved photo opens again as its edit (the original
// photo and the document, undo history starting there) rather than as a framed print inside a new
// print. Each save keeps its edit in "<app data folder>/SavedEdits/<key>/", in the draft folder's
// format (editor_draft.h), where the key is the SHA-256 of the saved file's bytes.
//
// Why a sidecar keyed by content and not metadata embedded in the photo: the edit holds the whole
// original photo (megabytes, more than metadata blocks are meant for, and parts the print cut away
// that the user may not want to send along with it), and writing it into the file would tie the
// edit to every encoder. Keyed by content, the edit follows the photo when it is renamed, moved or
// copied back into the library, and a photo changed elsewhere (or any other photo) finds none and
// opens as a new photo. The newest `keptCount` edits stay; older ones are deleted.
#include "editor_draft.h"

#include <QString>
#include <optional>

namespace tessivo {

class SavedEdits {
public:
    static constexpr int keptCount = 200;
    // Files larger than this are not photos this app saved: no key.
    static constexpr qint64 maximumPhotoBytes = 256ll * 1024 * 1024;

    // "<app data folder>/SavedEdits".
    static QString defaultDirectory();
    explicit SavedEdits(QString directory);
    const QString& directory() const { return directory_; }

    // The key of a saved file (hex SHA-256 of its bytes); empty when it cannot be read.
    static QString keyOf(const QString& savedFile);
    // Keeps the edit that made `savedFile`; false (with a log line) when it could not.
    bool write(const QString& savedFile, const EditorDraft& edit) const;
    // The edit that made `savedFile`, when this app saved it and still keeps it.
    std::optional<EditorDraft> read(const QString& savedFile) const;

private:
    void dropOldest() const;
    QString directory_;
};

}  // namespace tessivo
