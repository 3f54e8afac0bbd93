#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The edit in progress kept on disk, so that closing the window (or a crash) does not lose it: the
// photo as a JPEG (PNG when it has transparency), each subject's mask as a PNG, and the document as
// JSON ("draft.json", written last: it is the draft; the image files it names were written before
// it). Every file is written to a temporary name and renamed into place, so a draft on disk is
// always whole; images already on disk for the same image are not written again.
//
// The folder is the app's own: a symbolic link in place of the folder or of one of its files is
// never written through or read from.
#include "document/editor_document.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tessivo {

struct EditorDraft {
    QImage photo;
    EditorDocument document;  // with its subjects' masks; the derived images are not kept
};

// User stickers are drawn from their decoded image; one whose file is gone from the sticker library
// is left out of the document (the user deleted it since).
void loadDraftStickerImages(EditorDocument& document);

class DraftFolder {
public:
    static constexpr int formatVersion = 1;
    static constexpr qint64 maximumDocumentBytes = 4 * 1024 * 1024;
    static constexpr const char* documentFileName = "draft.json";
    // What a read draft holds at most (an edit by hand stays far below; a larger file is cut to it).
    static constexpr qsizetype maximumStickers = 1000, maximumRegions = 200, maximumSubjects = 64;

    // "<app data folder>/Draft".
    static QString defaultDirectory();
    explicit DraftFolder(QString directory);
    const QString& directory() const { return directory_; }

    // Writes the draft; false (with a log line) when it could not, the previous draft then stays.
    bool write(const EditorDraft& draft);

    enum class State { none, readable, unreadable };
    struct ReadResult {
        State state = State::none;
        std::optional<EditorDraft> draft;
        QString error;  // why an unreadable draft could not be read
    };
    ReadResult read() const;
    // Moves an unreadable draft out of the way ("<folder>-unreadable-<UTC time>" beside it), so the
    // next start does not meet it again and the files stay for a look. False when it cannot be
    // moved (a read-only data folder): it then stays where it is, untouched.
    bool setAside() const;
    // Deletes the draft (saved, retaken or discarded).
    void remove() const;

private:
    bool prepareDirectory() const;
    QString session_;
    QString directory_;
};

}  // namespace tessivo
