// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing an asset image id (name, or icon with an optional hex colour) and drawing it at the
// requested size.
#include "asset_image_provider.h"

#include "render/assets/assets.h"

namespace tessivo {

namespace {

// Icons asked for without a requested size are drawn at this side in pixels.
constexpr int kDefaultIconSize = 64;

// Six hex digits become an opaque colour by OR-ing in a full alpha byte; eight digits are read as
// AARRGGBB, so "80ffffff" is half-transparent white. Any other length, or text that is not hex,
// gives an invalid colour.
QColor parseColour(const QString& hex) {
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok) return {};
    if (hex.size() == 6) return QColor::fromRgb(QRgb(0xff000000u | value));
    if (hex.size() == 8) return QColor::fromRgba(QRgb(value));
    return {};
}

}  // namespace

AssetImageProvider::AssetImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    QImage img;
    const QString path = id.section(QLatin1Char('?'), 0, 0);  // QML may append a cache breaker
    if (path.startsWith(QLatin1String("icon/"))) {
        const QStringList parts = path.mid(5).split(QLatin1Char('/'));
        // With no colour part the icon is white. An invalid colour leaves img null, so the request
        // answers with a null image.
        const QColor colour = parts.size() > 1 ? parseColour(parts.at(1)) : QColor(Qt::white);
        // The larger requested side is used: 0×48 gives 48, 0×0 gives 64.
        int side = std::max(requestedSize.width(), requestedSize.height());
        if (side <= 0) side = kDefaultIconSize;
        if (colour.isValid()) img = Assets::icon(parts.at(0), side, colour);
    } else {
        QSize target;
        const QSize natural = Assets::naturalSize(path);
        // With both sides requested, the natural size is fitted inside them keeping its aspect.
        // With one side, the other follows the natural aspect, at least 1: 200×100 at width 50
        // gives 50×25. With neither, target stays empty.
        if (requestedSize.width() > 0 && requestedSize.height() > 0)
            target = natural.isEmpty() ? requestedSize : natural.scaled(requestedSize, Qt::KeepAspectRatio);
        else if (requestedSize.width() > 0 && !natural.isEmpty())
            target = QSize(requestedSize.width(), std::max(1, requestedSize.width() * natural.height() / natural.width()));
        else if (requestedSize.height() > 0 && !natural.isEmpty())
            target = QSize(std::max(1, requestedSize.height() * natural.width() / natural.height()), requestedSize.height());
        img = Assets::image(path, target);
    }
    // The size reported to QML is the one actually drawn.
    if (size) *size = img.size();
    return img;
}

}  // namespace tessivo
