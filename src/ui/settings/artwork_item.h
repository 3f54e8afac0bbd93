#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// An application image drawn by C++: optionally tinted as a template (every opaque pixel in one
// colour, its alpha kept) and optionally clipped to a rounded rectangle given in the item's own
// coordinates. QML has no tinting or rounded clipping without graphical effects, which draw
// nothing under the software scene graph.
#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>

namespace tessivo {

class ArtworkItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Transparent (the default): the image's own colours.
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // Empty (the default): no clipping.
    Q_PROPERTY(QRectF clipRect READ clipRect WRITE setClipRect NOTIFY clipRectChanged)
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY clipRadiusChanged)
public:
    explicit ArtworkItem(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    QRectF clipRect() const { return clipRect_; }
    void setClipRect(const QRectF& rect);
    qreal clipRadius() const { return clipRadius_; }
    void setClipRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void tintChanged();
    void clipRectChanged();
    void clipRadiusChanged();

private:
    QString name_;
    QColor tint_ = Qt::transparent;
    QRectF clipRect_;
    qreal clipRadius_ = 0;
};

}  // namespace tessivo
