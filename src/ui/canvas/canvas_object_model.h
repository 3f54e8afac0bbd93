#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The list model behind the canvas controls of one kind of object (regions or stickers): one row
// per object in document order with its on-screen geometry. Rows keep their identity while only
// geometry or selection changes, so the controls of a moving object are not rebuilt mid-gesture.
#include <QAbstractListModel>
#include <QPoint>
#include <QPointF>
#include <QSizeF>

namespace tessivo {

class CanvasObjectModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Geometry in the canvas layer's coordinates (the photo window), design points.
    struct Row {
        QString id;
        QPointF center;
        QSizeF size;              // the object's box before rotation
        double rotationDegrees = 0;
        bool selected = false;
        qint64 imageKey = 0;      // stickers: identity of the drawn image
        // Corners of the delete and rotation handles, -1 for left or top and 1 for right or bottom.
        QPoint removeCorner{-1, -1};
        QPoint rotateCorner{1, 1};
        bool operator==(const Row&) const = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, CenterXRole, CenterYRole, BoxWidthRole, BoxHeightRole, RotationRole, SelectedRole, ImageKeyRole, RemoveCornerRole, RotateCornerRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }
    // Replaces the rows: changed rows are updated in place when the ids are the same in the same
    // order, otherwise the model is reset.
    void setRows(const QList<Row>& rows);
    Q_INVOKABLE int indexOf(const QString& id) const;
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QList<Row> rows_;
};

}  // namespace tessivo
