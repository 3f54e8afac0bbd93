// SPDX-License-Identifier: GPL-3.0-or-later
// The resource index (built once from the compiled-in artwork folder), rasterisation of SVG and
// raster sources at a requested size, tinting of symbol icons, the bounded raster cache, and the
// font family lookup and substitutions behind Assets::font.
#include "assets.h"

#include "render/composition/composer_cache.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace tessivo::Assets {

namespace {

const QString kArtworkRoot = QStringLiteral(":/tessivo/artwork");
const QString kSymbolFolder = QStringLiteral("symbols");
const QString kPhotoFolder = QStringLiteral("photos");

struct Index {
    QHash<QString, QString> images;   // name → resource path
    QHash<QString, QString> symbols;  // symbol name → resource path
};

// Every file under the artwork root, keyed by its name without extension. Symbols live in their
// own folder because their names contain dots and would otherwise collide with image names.
const Index& index() {
    // Built on first use and never refreshed. The name is the file name minus the text after its
    // last dot, so "arrow.left.svg" is "arrow.left". When two files share a name, the one iterated
    // later replaces the earlier.
    static const Index idx = [] {
        Index out;
        QDirIterator it(kArtworkRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            // Only the immediate parent folder's name decides, so a "symbols" folder at any depth
            // holds symbols.
            const QString folder = info.dir().dirName();
            QString name = info.fileName();
            name.chop(info.suffix().size() + 1);
            if (folder == kSymbolFolder)
                out.symbols.insert(name, path);
            else
                out.images.insert(name, path);
        }
        return out;
    }();
    return idx;
}

bool isSvg(const QString& path) { return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive); }

// An unreadable source gives an empty size. For a raster, the whole image is decoded just to read
// its size.
QSize sourceSize(const QString& path) {
    if (isSvg(path)) {
        QSvgRenderer renderer(path);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    return QImage(path).size();
}

// An empty size means the SVG's default size. Both kinds are stretched to the exact size, ignoring
// aspect ratio. opaque only affects SVGs: white background, then alpha dropped via RGB32.
QImage rasterise(const QString& path, QSize size, bool opaque) {
    if (isSvg(path)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        if (size.isEmpty()) size = renderer.defaultSize();
        if (size.isEmpty()) return {};
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        if (img.isNull()) return {};
        img.fill(opaque ? Qt::white : Qt::transparent);
        QPainter painter(&img);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
        painter.end();
        return opaque ? img.convertToFormat(QImage::Format_RGB32) : img;
    }
    QImage img(path);
    if (img.isNull()) return {};
    if (!size.isEmpty() && size != img.size())
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

// Rasterised images by (path, size, tint), bounded in bytes so that a session that browses every
// sticker does not keep them all; and the natural size of each source.
ComposerCache<QImage>& rasterCache() {
    static ComposerCache<QImage> cache(4096, 128ll * 1024 * 1024);
    return cache;
}

ComposerCache<QSize>& sourceSizeCache() {
    static ComposerCache<QSize> cache(4096);
    return cache;
}

// Example: a 64×64 white tint gives "…@64x64#ffffffff", and no tint gives "#00000000". opaque is
// not in the key; image() derives it from the path.
QString cacheKey(const QString& path, QSize size, const QColor& tint = {}) {
    return QStringLiteral("%1@%2x%3#%4").arg(path).arg(size.width()).arg(size.height())
        .arg(tint.isValid() ? tint.rgba() : 0u, 8, 16, QLatin1Char('0'));
}

// Empty sizes are cached too, so an unreadable source is opened only once.
QSize cachedSourceSize(const QString& path) {
    if (auto cached = sourceSizeCache().find(path)) return *cached;
    const QSize size = sourceSize(path);
    sourceSizeCache().insert(path, size);
    return size;
}

// Null rasters are not cached, so a failing source is retried on every call. The cost is at least
// 1 byte even for an empty image.
QImage cachedRaster(const QString& path, QSize size, bool opaque, const QColor& tint = {}) {
    const QString key = cacheKey(path, size, tint);
    if (auto cached = rasterCache().find(key)) return *cached;
    QImage img = rasterise(path, size, opaque);
    if (img.isNull()) return {};
    if (tint.isValid()) {
        // Symbols are drawn white; the tint keeps their coverage and replaces the colour.
        QPainter painter(&img);
        // SourceIn multiplies the tint by the existing alpha: a pixel at half coverage becomes the
        // tint at half coverage.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(img.rect(), tint);
    }
    rasterCache().insert(key, img, std::max<qsizetype>(1, img.sizeInBytes()));
    return img;
}

}  // namespace

QImage image(const QString& name) { return image(name, QSize()); }

// An empty pixelSize means the source's natural size. Files directly inside the photos folder are
// rendered opaque.
QImage image(const QString& name, const QSize& pixelSize) {
    const auto& images = index().images;
    auto it = images.constFind(name);
    if (it == images.cend()) return {};
    const QSize size = pixelSize.isEmpty() ? cachedSourceSize(*it) : pixelSize;
    if (size.isEmpty()) return {};
    const bool opaque = QFileInfo(*it).dir().dirName() == kPhotoFolder;
    return cachedRaster(*it, size, opaque);
}

// SVGs are rendered as vectors straight into the target, uncached. Rasters are drawn from their
// cached natural-size image and scaled by the painter.
bool draw(const QString& name, QPainter& painter, const QRectF& target) {
    const auto& images = index().images;
    auto it = images.constFind(name);
    if (it == images.cend() || target.isEmpty()) return false;
    if (isSvg(*it)) {
        QSvgRenderer renderer(*it);
        if (!renderer.isValid()) return false;
        renderer.render(&painter, target);
        return true;
    }
    const QImage raster = cachedRaster(*it, QSize(), false);
    if (raster.isNull()) return false;
    painter.drawImage(target, raster);
    return true;
}

// Unlike hasIcon, this requires the source to load with a non-empty size, not just an index entry.
bool exists(const QString& name) {
    auto it = index().images.constFind(name);
    return it != index().images.cend() && !cachedSourceSize(*it).isEmpty();
}

QSize naturalSize(const QString& name) {
    auto it = index().images.constFind(name);
    return it == index().images.cend() ? QSize() : cachedSourceSize(*it);
}

QStringList names() {
    QStringList out = index().images.keys();
    out.sort();
    return out;
}

// Icons are square. A non-positive size or an invalid colour gives a null image.
QImage icon(const QString& symbolName, int pixelSize, const QColor& color) {
    auto it = index().symbols.constFind(symbolName);
    if (it == index().symbols.cend() || pixelSize <= 0 || !color.isValid()) return {};
    return cachedRaster(*it, QSize(pixelSize, pixelSize), false, color);
}

bool hasIcon(const QString& symbolName) { return index().symbols.contains(symbolName); }

QStringList iconNames() {
    QStringList out = index().symbols.keys();
    out.sort();
    return out;
}

namespace {

struct FontFace {
    QString family;
    int weight = QFont::Normal;
    int stretch = QFont::Unstretched;
};

// The first installed face for every caption font name of the font map.
const QHash<QString, FontFace>& resolvedFonts() {
    // Expects {"fonts": {name: [{family, weight, stretch}, …]}}. The first candidate whose family
    // is installed wins, and names with no installed candidate are left out. Resolved once, so
    // fonts installed later are not seen. A missing file gives an empty map.
    static const QHash<QString, FontFace> fonts = [] {
        QHash<QString, FontFace> out;
        QFile file(QStringLiteral(":/tessivo/fonts/font_map.json"));
        if (!file.open(QIODevice::ReadOnly)) return out;
        const QJsonObject map = QJsonDocument::fromJson(file.readAll()).object().value("fonts").toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            for (const auto& candidate : it.value().toArray()) {
                const QJsonObject face = candidate.toObject();
                const QString family = face.value("family").toString();
                if (family.isEmpty() || !QFontDatabase::hasFamily(family)) continue;
                out.insert(it.key(), {family, face.value("weight").toInt(QFont::Normal),
                                      face.value("stretch").toInt(QFont::Unstretched)});
                break;
            }
        }
        return out;
    }();
    return fonts;
}

}  // namespace

// An unknown name gives an empty family.
QString fontFamily(const QString& fontName) { return resolvedFonts().value(fontName).family; }

QFont font(const QString& fontName, qreal pixelSize) {
    // The size is rounded and kept at least 1: 0.4 gives 1, 12.6 gives 13.
    const int px = std::max(1, qRound(pixelSize));
    auto it = resolvedFonts().constFind(fontName);
    if (it == resolvedFonts().cend()) {
        // An unknown name gets the system's general font at medium weight rather than failing.
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPixelSize(px);
        fallback.setWeight(QFont::Medium);
        return fallback;
    }
    QFont f(it->family);
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(it->weight));
    f.setStretch(it->stretch);
    return f;
}

// Maps each caption font name to its resolved family, so a QFont built from the caption name
// elsewhere resolves to that family.
void installFontSubstitutions() {
    const auto& fonts = resolvedFonts();
    for (auto it = fonts.begin(); it != fonts.end(); ++it)
        QFont::insertSubstitution(it.key(), it->family);
}

}  // namespace tessivo::Assets
