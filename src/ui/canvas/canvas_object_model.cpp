// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of the canvas object model and their in-place updates.
#include "canvas_object_model.h"

namespace tessivo {

// Answers by role for one row; an invalid index or a row past the end gives an empty QVariant, as
// does any role outside the enum.
QVariant CanvasObjectModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case IdRole: return r.id;
    case CenterXRole: return r.center.x();
    case CenterYRole: return r.center.y();
    case BoxWidthRole: return r.size.width();
    case BoxHeightRole: return r.size.height();
    case RotationRole: return r.rotationDegrees;
    case SelectedRole: return r.selected;
    case ImageKeyRole: return r.imageKey;
    // The handle corners are handed to QML as QPointF, so the default delete corner (-1, -1)
    // arrives as a point with real coordinates.
    case RemoveCornerRole: return QPointF(r.removeCorner);
    case RotateCornerRole: return QPointF(r.rotateCorner);
    default: return {};
    }
}

// These names are the properties a QML delegate reads for each row; get() uses the same keys for
// its first seven fields.
QHash<int, QByteArray> CanvasObjectModel::roleNames() const {
    return {{IdRole, "objectId"},       {CenterXRole, "centerX"},   {CenterYRole, "centerY"},
            {BoxWidthRole, "boxWidth"}, {BoxHeightRole, "boxHeight"}, {RotationRole, "rotationDegrees"},
            {SelectedRole, "selected"}, {ImageKeyRole, "imageKey"},     {RemoveCornerRole, "removeCorner"},
            {RotateCornerRole, "rotateCorner"}};
}

void CanvasObjectModel::setRows(const QList<Row>& rows) {
    // Ids are compared position by position: [a, b] against [b, a] counts as different and resets
    // the model, so a reorder rebuilds every delegate.
    const bool sameIds = rows.size() == rows_.size() &&
                         std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        // The count comparison has to happen before rows_ is replaced.
        const bool countChanges = rows.size() != rows_.size();
        rows_ = rows;
        endResetModel();
        if (countChanges) emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The defaulted Row equality compares every field, so an untouched row emits nothing and a
        // moved one emits dataChanged for all roles.
        if (rows[i] == rows_[i]) continue;
        rows_[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

// Linear search that returns the first row with the id, or -1 when none has it.
int CanvasObjectModel::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return -1;
}

QVariantMap CanvasObjectModel::get(int row) const {
    // Out of range, including negative rows, gives an empty map; the image key and handle corners
    // are not part of the map.
    if (row < 0 || row >= rows_.size()) return {};
    const Row& r = rows_[row];
    return {{"objectId", r.id},           {"centerX", r.center.x()},       {"centerY", r.center.y()},
            {"boxWidth", r.size.width()}, {"boxHeight", r.size.height()}, {"rotationDegrees", r.rotationDegrees},
            {"selected", r.selected}};
}

}  // namespace tessivo
