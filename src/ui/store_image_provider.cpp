// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing a store image id, reading the image on the store's thread, and scaling it to the
// requested size.
#include "store_image_provider.h"

#include "app/tessivo_store.h"
#include "core/blocking_call.h"

#include <QCoreApplication>

namespace tessivo {

StoreImageProvider::StoreImageProvider(TessivoStore* store)
    : QQuickImageProvider(QQuickImageProvider::Image), store_(store) {}

QImage StoreImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QStringList parts = id.split('/');
    QImage image;
    auto read = [&] {
        if (!store_ || parts.isEmpty()) return;
        if (parts[0] == QLatin1String("history")) {
            const int index = parts.value(1).toInt();
            if (index >= 0 && index < store_->savedPhotos().size()) image = store_->savedPhotos().at(index);
        } else if (parts[0] == QLatin1String("displaySourceImage")) {
            image = store_->displaySourceImage();
        } else {
            image = store_->property(parts[0].toLatin1().constData()).value<QImage>();
        }
    };
    // The store belongs to the main thread, which may destroy it at any moment; image requests may
    // come from the scene graph's thread, which therefore never touches the store itself: it asks
    // the application, on the main thread, where the guard is tested.
    if (QCoreApplication* app = QCoreApplication::instance())
        runOnAndWait(app, read);
    else
        read();
    if (size) *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

}  // namespace tessivo
