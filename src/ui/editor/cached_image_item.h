#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// CachedImageItem, the base item that shows a QImage from C++ without an image provider, keyed by
// the image's cache key; the editor photo, subject tiles and sticker thumbnails build on it.
#include <QImage>
#include <QQuickItem>
#include <QSizeF>

namespace tessivo {

// Shows a QImage from C++ (a store image, a subject thumbnail, a user sticker thumbnail). The
// texture is uploaded only when the image's cache key changes, so rebinding the same image costs
// nothing. Aspect fill centres the image and cuts off what overflows; `canvasSize` is then the
// size of the filled image and `cropOffset` how much of it lies left of and above the item. With
// `sourceCrop` set (a normalised part of the image, e.g. the part a print's window shows), aspect
// fill shows exactly that part instead, whatever the image's pixel proportions (a downscaled
// preview of a very long photo may be rounded off).
class CachedImageItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QRectF sourceCrop READ sourceCrop WRITE setSourceCrop NOTIFY sourceCropChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize NOTIFY layoutChanged)
    Q_PROPERTY(QSizeF cropOffset READ cropOffset NOTIFY layoutChanged)
public:
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop };
    Q_ENUM(FillMode)

    explicit CachedImageItem(QQuickItem* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode);
    bool hasImage() const { return !image_.isNull(); }
    QRectF sourceCrop() const { return sourceCrop_; }
    void setSourceCrop(const QRectF& crop);
    QSizeF canvasSize() const { return canvasSize_; }
    QSizeF cropOffset() const { return cropOffset_; }
    // How many textures this item has uploaded (tests check that an unchanged image is not re-sent).
    Q_INVOKABLE int textureUploadCount() const { return uploads_; }

signals:
    void imageChanged();
    void fillModeChanged();
    void sourceCropChanged();
    void layoutChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void updateLayout();

    QImage image_;
    FillMode fillMode_ = PreserveAspectCrop;
    QRectF sourceCrop_;
    QSizeF canvasSize_;
    QSizeF cropOffset_;
    qint64 uploadedKey_ = 0;
    bool needsUpload_ = false;
    int uploads_ = 0;
};

}  // namespace tessivo
