// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-photos grid's rows: date rows and photo rows of `columns` photos.
#include "saved_photo_rows.h"

#include <QLocale>
#include <algorithm>

namespace tessivo {

void SavedPhotoRows::setEntries(const QList<Entry>& entries) {
    entries_ = entries;
    // The rows are regrouped on every call, even when the entries are unchanged.
    regroup();
}

void SavedPhotoRows::setColumns(int columns) {
    // Zero or negative counts become one column.
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    regroup();
}

void SavedPhotoRows::regroup() {
    QList<Row> rows;
    QDate day;
    // With 3 columns and entries A, B, C, D on one day and E on the next: date row (firstDay), [A
    // B C], [D] lastOfDay, date row, [E] lastOfDay.
    for (const Entry& entry : entries_) {
        if (rows.isEmpty() || entry.day != day) {
            // rows.last() is still the previous day's final photo row here, so it is that row that
            // ends its day.
            if (!rows.isEmpty()) rows.last().lastOfDay = true;
            day = entry.day;
            // rows.isEmpty() is read before the append, so only the first date row gets firstDay.
            rows.append(Row{QLocale().toString(day, QLocale::ShortFormat), {}, rows.isEmpty(), false});
            rows.append(Row{});
        } else if (rows.last().photos.size() == columns_) {
            rows.append(Row{});
        }
        rows.last().photos.append(QUrl::fromLocalFile(entry.path));
    }
    if (!rows.isEmpty()) rows.last().lastOfDay = true;
    // A full model reset replaces every row at once.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SavedPhotoRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant SavedPhotoRows::data(const QModelIndex& index, int role) const {
    // isValid excludes negative rows, and the bound check covers indexes left from before a reset.
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_.at(index.row());
    switch (role) {
    case DateTextRole: return row.dateText;
    case PhotosRole: {
        QVariantList photos;
        for (const QUrl& url : row.photos) photos.append(url);
        return photos;
    }
    case FirstDayRole: return row.firstDay;
    case LastOfDayRole: return row.lastOfDay;
    default: return {};
    }
}

QHash<int, QByteArray> SavedPhotoRows::roleNames() const {
    return {{DateTextRole, "dateText"}, {PhotosRole, "photos"}, {FirstDayRole, "firstDay"}, {LastOfDayRole, "lastOfDay"}};
}

}  // namespace tessivo
