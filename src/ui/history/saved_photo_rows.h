#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SavedPhotoRows, the saved-photos grid as rows for a list view that creates only the rows in view:
// a row per day's date, then that day's photos `columns` to a row (three in a phone-sized window,
// more in a wide one), newest first.
#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

namespace tessivo {

class SavedPhotoRows : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int defaultColumns = 3;

    // A date row has a dateText and no photos; a photo row has 1 to `columns` photos.
    enum Role {
        DateTextRole = Qt::UserRole + 1,  // the day in the user's locale, short format
        PhotosRole,                       // the row's photos as file URLs, newest first
        FirstDayRole,                     // a date row of the newest day (nothing above it)
        LastOfDayRole,                    // a photo row that ends its day
    };

    struct Row {
        QString dateText;
        QList<QUrl> photos;
        bool firstDay = false;
        bool lastOfDay = false;
    };

    // One saved photo: its file and the local day it was saved on.
    struct Entry {
        QString path;
        QDate day;
    };

    using QAbstractListModel::QAbstractListModel;

    // `entries` newest first.
    void setEntries(const QList<Entry>& entries);
    const QList<Row>& rows() const { return rows_; }
    // Photos to a row (at least one); the same entries are grouped again when it changes.
    int columns() const { return columns_; }
    void setColumns(int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void regroup();

    QList<Entry> entries_;
    int columns_ = defaultColumns;
    QList<Row> rows_;
};

}  // namespace tessivo
