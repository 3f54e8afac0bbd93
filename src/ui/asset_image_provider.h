#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The "image://assets/…" provider through which QML shows the app's artwork and tinted icons.
#include <QQuickImageProvider>

namespace tessivo {

// "image://assets/<name>" serves the image resource of that name (Assets::image), drawn at the
// requested source size when one is given.
// "image://assets/icon/<symbol>" serves an icon ("image://assets/icon/chevron.left"), white by
// default; "image://assets/icon/<symbol>/<colour>" tints it, the colour as hex digits
// RRGGBB or AARRGGBB without "#" ("image://assets/icon/eye.slash/80ffffff").
class AssetImageProvider : public QQuickImageProvider {
public:
    AssetImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace tessivo
