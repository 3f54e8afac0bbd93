#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The "image://store/…" provider that serves the store's image fields and saved photos to QML.
#include <QPointer>
#include <QQuickImageProvider>

namespace tessivo {

class TessivoStore;

// Serves the store's image fields to QML: "image://store/<field>/<revision>", where the revision
// (the image's cache key) makes QML reload when the field changes. "history/<index>/<revision>"
// serves one history image.
class StoreImageProvider : public QQuickImageProvider {
public:
    explicit StoreImageProvider(TessivoStore* store);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QPointer<TessivoStore> store_;
};

}  // namespace tessivo
