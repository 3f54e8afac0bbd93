#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Drafts put aside: when the user opens another photo while a kept edit waits, that edit is not
// replaced but moved, whole, into "<app data folder>/SetAsideDrafts/<UTC time>/" (a rename of the
// draft folder, so nothing is copied and nothing is half kept). The newest `keptCount` stay; older
// ones are deleted as new ones arrive. One can be moved back into place to be continued.
//
// The folder is the app's own: a symbolic link in its place, or in place of an entry, is never
// followed (a link is renamed aside, as the app's other stored files are).
#include <QDateTime>
#include <QList>
#include <QString>

namespace tessivo {

class DraftFolder;

class SetAsideDrafts {
public:
    static constexpr int keptCount = 5;

    struct Entry {
        QString name;       // the entry's folder name (its UTC time)
        QString photoPath;  // the draft's photo, for a thumbnail
        QDateTime time;     // when it was put aside (UTC)
    };

    // "SetAsideDrafts" beside the draft folder.
    static QString besideDraftFolder(const QString& draftDirectory);
    explicit SetAsideDrafts(QString directory);
    const QString& directory() const { return directory_; }

    // Moves the draft folder in, whole; false (with a log line) when it cannot be moved, and then
    // the draft stays where it is, untouched.
    bool putAside(const DraftFolder& draft);
    // Adds a folder that is not the draft folder (a recovered photo's draft), as putAside does.
    bool adopt(const QString& folder);
    // Newest first; only entries that hold a draft document.
    QList<Entry> list() const;
    // Moves the entry back to `draft`'s place (which must be free); false when it cannot.
    bool moveBack(const QString& name, const DraftFolder& draft);

private:
    bool prepare() const;
    void dropOldest() const;
    QString directory_;
};

}  // namespace tessivo
