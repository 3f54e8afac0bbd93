// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in sticker names per category, the "mine" category of user stickers, and frame
// thumbnail lookup.
#include "catalog.h"

namespace tessivo {

// For example, ("Symbol", 27, true) gives "Symbol_01" … "Symbol_09", then "Symbol_10" …
// "Symbol_27". A count of zero or less gives an empty list.
QStringList builtInStickerNames(const QString& prefix, int count, bool leadingZero) {
    QStringList names;
    names.reserve(count);
    for (int n = 1; n <= count; ++n)
        names << prefix + QLatin1Char('_') + (leadingZero && n <= 9 ? QStringLiteral("0%1").arg(n) : QString::number(n));
    return names;
}

namespace {
// Keeps the order of the names.
QList<StickerKind> kinds(const QStringList& names) {
    QList<StickerKind> out;
    out.reserve(names.size());
    for (const auto& n : names) out << StickerKind::builtIn(n);
    return out;
}
}  // namespace

const QList<StickerCategory>& builtInStickerCategories() {
    // A function-local static is built once, on the first call, even when callers race. The
    // returned reference lives until the program ends.
    static const QList<StickerCategory> categories = [] {
        QStringList letters;
        // Gives 26 names, "letter_A1" to "letter_Z1". The symbol list then holds 27 Symbol names
        // followed by number_0 to number_9, 37 in all.
        for (char c = 'A'; c <= 'Z'; ++c) letters << QStringLiteral("letter_") + QLatin1Char(c) + QLatin1Char('1');
        QStringList symbols = builtInStickerNames("Symbol", 27, true);
        for (int d = 0; d <= 9; ++d) symbols << QStringLiteral("number_%1").arg(d);
        return QList<StickerCategory>{
            {"y2k", "Y2K", kinds(builtInStickerNames("sticker", 25, false))},
            {"letter", "Letter", kinds(letters)},
            {"symbol", "Symbol", kinds(symbols)},
            {"decoration", "Decoration", kinds(builtInStickerNames("Decoration", 20, true))},
            {"pixel", "Pixel", kinds(builtInStickerNames("Pixel", 20, true))},
        };
    }();
    return categories;
}

QList<StickerCategory> stickerCategories(const QList<UserStickerAsset>& userStickers) {
    // "mine" always comes first, even when it is empty. Its title is translated through qtTrId,
    // while the built-in titles are fixed text.
    StickerCategory mine{"mine", qtTrId("sticker.category.mine"), {}};
    for (const auto& asset : userStickers) mine.stickers << StickerKind::user(asset);
    QList<StickerCategory> out{mine};
    out << builtInStickerCategories();
    return out;
}

QString frameThumbnailName(PhotoFrameStyle style, const AssetExists& exists) {
    const QString small = QStringLiteral("Frame%1_small").arg(frameNumber(style));
    // The small thumbnail is preferred. The overlay is tried only when it has a name, so exists is
    // never asked about an empty name.
    if (exists(small)) return small;
    const QString overlay = frameOverlayName(style);
    if (!overlay.isEmpty() && exists(overlay)) return overlay;
    return {};
}

}  // namespace tessivo
