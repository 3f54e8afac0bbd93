// SPDX-License-Identifier: GPL-3.0-or-later
// The document's JSON coding: enumerations by raw value, points and sizes as two-number arrays,
// user stickers as their sticker-library index entries.
#include "document_json.h"

#include "user_sticker_library.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

// Thrown inside the decoder only; decodeDocumentJson turns it into the error text.
struct DecodeError {
    // The message decodeDocumentJson returns, naming the first key that failed.
    QString what;
};

QJsonArray pair(double a, double b) { return QJsonArray{a, b}; }

// Only a missing key fails here. A JSON null is present, so it fails later in the type check
// instead.
QJsonValue field(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) throw DecodeError{QStringLiteral("missing \"%1\"").arg(QLatin1String(key))};
    return v;
}

// Anything that is not a finite number rejects the document. A finite number out of range is
// clamped rather than rejected; for example, a strokeWidth of 1.7 in 0 … 1 becomes 1.
double number(const QJsonObject& o, const char* key, double low, double high) {
    const QJsonValue v = field(o, key);
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || !std::isfinite(d)) throw DecodeError{QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key))};
    return std::clamp(d, low, high);
}

bool flag(const QJsonObject& o, const char* key) {
    const QJsonValue v = field(o, key);
    if (!v.isBool()) throw DecodeError{QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key))};
    return v.toBool();
}

QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = field(o, key);
    if (!v.isString()) throw DecodeError{QStringLiteral("\"%1\" is not text").arg(QLatin1String(key))};
    return v.toString();
}

// Raw text that fromRawValue does not know rejects the whole document rather than falling back to
// a default.
template <typename E> E enumeration(const QJsonObject& o, const char* key) {
    const auto value = fromRawValue<E>(text(o, key));
    if (!value) throw DecodeError{QStringLiteral("\"%1\" has an unknown value").arg(QLatin1String(key))};
    return *value;
}

// Text QUuid cannot parse gives the null identifier, and a null identifier written out in full is
// refused the same way.
QUuid identifier(const QJsonObject& o, const char* key) {
    const QUuid id = QUuid::fromString(text(o, key));
    if (id.isNull()) throw DecodeError{QStringLiteral("\"%1\" is not an identifier").arg(QLatin1String(key))};
    return id;
}

// Each number is clamped on its own. For example, a centre of [3, -0.5] in -1 … 2 becomes (2,
// -0.5).
std::pair<double, double> numberPair(const QJsonObject& o, const char* key, double low, double high) {
    const QJsonValue v = field(o, key);
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble() || !std::isfinite(a[0].toDouble()) ||
        !std::isfinite(a[1].toDouble()))
        throw DecodeError{QStringLiteral("\"%1\" is not two numbers").arg(QLatin1String(key))};
    return {std::clamp(a[0].toDouble(), low, high), std::clamp(a[1].toDouble(), low, high)};
}

// Every element is checked before any of them is decoded, so a mixed list fails with this message
// and not part-way through.
QJsonArray objects(const QJsonObject& o, const char* key) {
    const QJsonValue v = field(o, key);
    if (!v.isArray()) throw DecodeError{QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key))};
    const QJsonArray a = v.toArray();
    for (const QJsonValue& element : a)
        if (!element.isObject()) throw DecodeError{QStringLiteral("\"%1\" holds something else than objects").arg(QLatin1String(key))};
    return a;
}

QJsonObject object(const QJsonObject& o, const char* key) {
    const QJsonValue v = field(o, key);
    if (!v.isObject()) throw DecodeError{QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key))};
    return v.toObject();
}

// Identifiers are written without braces; QUuid::fromString reads that form back.
QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

// Positions and sizes are fractions of the photo; a little beyond it is allowed (a sticker hanging
// over the edge), far beyond is not a real edit.
constexpr double placeLow = -1, placeHigh = 2;
// A size may reach twice the photo; a negative size is clamped to 0.
constexpr double sizeLow = 0, sizeHigh = 2;
// Bounds rotations, which are otherwise unlimited, so a wild number cannot come in.
constexpr double angleLimit = 1000;  // radians

// The keys written here must match those decodeRegion reads, or a saved region can no longer be
// loaded.
QJsonObject encodeRegion(const ColorRegion& r) {
    QJsonObject o;
    o.insert("id", idText(r.id));
    o.insert("shape", rawValue(r.shape));
    o.insert("center", pair(r.center.x(), r.center.y()));
    o.insert("size", pair(r.size.width(), r.size.height()));
    o.insert("rotation", r.rotation);
    o.insert("showStroke", r.showStroke);
    o.insert("strokeStyle", rawValue(r.strokeStyle));
    o.insert("strokeWidth", r.strokeWidth);
    return o;
}

// Keys are read in this order and the first failure throws, so a region with several faults
// reports only the first.
ColorRegion decodeRegion(const QJsonObject& o) {
    ColorRegion r;
    r.id = identifier(o, "id");
    r.shape = enumeration<SelectiveShape>(o, "shape");
    const auto [cx, cy] = numberPair(o, "center", placeLow, placeHigh);
    r.center = {cx, cy};
    const auto [w, h] = numberPair(o, "size", sizeLow, sizeHigh);
    r.size = {w, h};
    r.rotation = number(o, "rotation", -angleLimit, angleLimit);
    r.showStroke = flag(o, "showStroke");
    r.strokeStyle = enumeration<EditorStrokeStyle>(o, "strokeStyle");
    r.strokeWidth = number(o, "strokeWidth", 0, 1);
    return r;
}

// Writes exactly one of userSticker or builtIn. A kind with neither writes builtIn as empty text.
QJsonObject encodeSticker(const PhotoSticker& s) {
    QJsonObject o;
    o.insert("id", idText(s.id));
    if (s.kind.userSticker) o.insert("userSticker", UserStickerLibrary::encodeAsset(*s.kind.userSticker));
    else o.insert("builtIn", s.kind.builtInAssetName.value_or(QString()));
    o.insert("center", pair(s.center.x(), s.center.y()));
    o.insert("scale", s.scale);
    o.insert("rotation", s.rotation);
    return o;
}

// The presence of userSticker decides the kind. Without it, builtIn is required, and its text is
// taken as it stands, even when empty.
PhotoSticker decodeSticker(const QJsonObject& o) {
    PhotoSticker s;
    s.id = identifier(o, "id");
    if (o.contains(QLatin1String("userSticker"))) {
        const auto asset = UserStickerLibrary::decodeAsset(o.value(QLatin1String("userSticker")));
        if (!asset) throw DecodeError{QStringLiteral("a user sticker entry is damaged")};
        s.kind = StickerKind::user(*asset);
    } else {
        s.kind = StickerKind::builtIn(text(o, "builtIn"));
    }
    const auto [cx, cy] = numberPair(o, "center", placeLow, placeHigh);
    s.center = {cx, cy};
    // Scale shares the size bounds, 0 … 2.
    s.scale = number(o, "scale", sizeLow, sizeHigh);
    s.rotation = number(o, "rotation", -angleLimit, angleLimit);
    return s;
}

// The colour is written as four channels, red, green, blue and alpha. Position is written only
// when set.
QJsonObject encodeCaption(const TextOverlay& c) {
    QJsonObject o;
    o.insert("content", c.content);
    o.insert("isVisible", c.isVisible);
    o.insert("color", QJsonArray{c.color.red, c.color.green, c.color.blue, c.color.alpha});
    o.insert("font", rawValue(c.font));
    o.insert("scale", c.scale);
    o.insert("layoutWidth", c.layoutWidth);
    o.insert("alignment", rawValue(c.alignment));
    if (c.position) o.insert("position", pair(c.position->x(), c.position->y()));
    return o;
}

TextOverlay decodeCaption(const QJsonObject& o) {
    TextOverlay c;
    // Text that is too long is cut to TextOverlay::maximumLength characters rather than refused.
    c.content = truncatedToCharacters(text(o, "content"), TextOverlay::maximumLength);
    c.isVisible = flag(o, "isVisible");
    const QJsonValue colour = field(o, "color");
    const QJsonArray channels = colour.toArray();
    // toArray gives an empty array for a non-array, so the size check fails in that case too.
    if (!colour.isArray() || channels.size() != 4) throw DecodeError{QStringLiteral("\"color\" is not four numbers")};
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const double d = channels[i].toDouble(std::nan(""));
        if (!channels[i].isDouble() || !std::isfinite(d)) throw DecodeError{QStringLiteral("\"color\" is not four numbers")};
        // Each channel is clamped to 0 … 1; for example, 1.2 becomes 1.
        values[i] = std::clamp(d, 0.0, 1.0);
    }
    c.color = {values[0], values[1], values[2], values[3]};
    c.font = enumeration<NubraTextFont>(o, "font");
    // Values are clamped to TextOverlay's own bounds before they go through its setters.
    c.setScale(number(o, "scale", TextOverlay::minimumScale, TextOverlay::maximumScale));
    c.setLayoutWidth(number(o, "layoutWidth", TextOverlay::minimumLayoutWidth, TextOverlay::maximumLayoutWidth));
    c.alignment = enumeration<TextOverlayAlignment>(o, "alignment");
    // Without a position, the caption keeps its default.
    if (o.contains(QLatin1String("position"))) {
        const auto [x, y] = numberPair(o, "position", TextOverlay::minimumPosition, TextOverlay::maximumPosition);
        c.setPosition({x, y});
    }
    return c;
}

}  // namespace

// Every adjustment is written under its parameter's key, so decodeDocumentJson can require each
// one.
QJsonObject encodeDocumentJson(const EditorDocument& d) {
    QJsonObject o;
    o.insert("filter", rawValue(d.selectedFilter));
    QJsonObject adjustments;
    for (const AdjustmentParameter& p : adjustmentParameters()) adjustments.insert(QLatin1String(p.key), d.photoAdjustments.value(p.kind));
    o.insert("adjustments", adjustments);
    QJsonArray regions;
    for (const ColorRegion& r : d.colorRegions) regions.append(encodeRegion(r));
    o.insert("colorRegions", regions);
    QJsonArray stickers;
    for (const PhotoSticker& s : d.stickers) stickers.append(encodeSticker(s));
    o.insert("stickers", stickers);
    o.insert("frame", rawValue(d.selectedFrameStyle));
    o.insert("showStroke", d.showStroke);
    o.insert("strokeStyle", rawValue(d.strokeStyle));
    o.insert("strokeWidth", d.strokeWidth);
    o.insert("nubraStyle", rawValue(d.nubraStyle));
    o.insert("caption", encodeCaption(d.caption));
    o.insert("regionShowStroke", d.regionShowStroke);
    o.insert("regionStrokeStyle", rawValue(d.regionStrokeStyle));
    o.insert("regionStrokeWidth", d.regionStrokeWidth);
    // Absent for a document that keeps saving the whole photo (one made before prints followed the
    // photo's shape).
    if (d.printOffset) o.insert("printOffset", pair(d.printOffset->x(), d.printOffset->y()));
    return o;
}

// Any DecodeError gives no document plus its text; other exceptions pass through. A single bad
// region, sticker or adjustment rejects the whole document. There is no partial result.
DecodedDocument decodeDocumentJson(const QJsonObject& o) {
    try {
        EditorDocument d;
        d.selectedFilter = enumeration<PhotoFilter>(o, "filter");
        const QJsonObject adjustments = object(o, "adjustments");
        for (const AdjustmentParameter& p : adjustmentParameters())
            d.photoAdjustments.set(p.kind, number(adjustments, p.key, p.minimum, p.maximum));
        for (const QJsonValue& r : objects(o, "colorRegions")) d.colorRegions.append(decodeRegion(r.toObject()));
        for (const QJsonValue& s : objects(o, "stickers")) d.stickers.append(decodeSticker(s.toObject()));
        d.selectedFrameStyle = enumeration<PhotoFrameStyle>(o, "frame");
        d.showStroke = flag(o, "showStroke");
        d.strokeStyle = enumeration<EditorStrokeStyle>(o, "strokeStyle");
        d.strokeWidth = number(o, "strokeWidth", 0, 1);
        d.nubraStyle = enumeration<NubraStyle>(o, "nubraStyle");
        d.caption = decodeCaption(object(o, "caption"));
        d.regionShowStroke = flag(o, "regionShowStroke");
        d.regionStrokeStyle = enumeration<EditorStrokeStyle>(o, "regionStrokeStyle");
        d.regionStrokeWidth = number(o, "regionStrokeWidth", 0, 1);
        // printOffset is optional and clamped to 0 … 1 on both axes.
        if (o.contains(QLatin1String("printOffset"))) {
            const auto [x, y] = numberPair(o, "printOffset", 0, 1);
            d.printOffset = QPointF(x, y);
        }
        // An empty error text goes with a decoded document.
        return {d, {}};
    } catch (const DecodeError& error) {
        return {std::nullopt, error.what};
    }
}

}  // namespace tessivo
