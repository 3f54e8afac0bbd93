// SPDX-License-Identifier: GPL-3.0-or-later
// The behaviour of the document's value types: tone adjustment values, caption clamping and
// truncation, sticker identities, the subject hit test, and the caption fonts offered per locale.
#include "types.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace tessivo {

// NaN falls back to 1 and is then clamped to the caption's scale range.
void TextOverlay::setScale(double value) { scale = std::clamp(std::isnan(value) ? 1.0 : value, minimumScale, maximumScale); }

void TextOverlay::setLayoutWidth(double value) {
    // NaN falls back to 0.36 before clamping.
    layoutWidth = std::clamp(std::isnan(value) ? 0.36 : value, minimumLayoutWidth, maximumLayoutWidth);
}

void TextOverlay::setPosition(QPointF value) {
    // Each axis is handled on its own, with NaN meaning centred (0.5).
    auto clampAxis = [](double v) { return std::clamp(std::isnan(v) ? 0.5 : v, minimumPosition, maximumPosition); };
    position = QPointF(clampAxis(value.x()), clampAxis(value.y()));
}

// Counts grapheme clusters, so a character built from several code points is never cut. For "abc"
// with a limit of 2, the boundaries 1 and 2 give "ab". Text shorter than the limit runs out of
// boundaries and is returned whole. A limit of zero or below gives an empty string.
QString truncatedToCharacters(const QString& text, int maximumCharacters) {
    if (maximumCharacters <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < maximumCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        position = next;
        ++count;
    }
    return text.left(position);
}

QString StickerKind::identity() const {
    // A user sticker is keyed by its braceless uppercase id; a built-in sticker with no asset name
    // becomes "built-in-missing".
    if (userSticker) return QStringLiteral("user-") + userSticker->id.toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("built-in-") + builtInAssetName.value_or(QStringLiteral("missing"));
}

bool SubjectHitTestMask::hits(QPointF p) const {
    // An empty or zero-sized mask never hits.
    if (width <= 0 || height <= 0 || pixels.isEmpty()) return false;
    const double x = std::clamp(p.x(), 0.0, 1.0), y = std::clamp(p.y(), 0.0, 1.0);
    // The point is floored and then clamped, so x = 1.0 on a width of 100 lands in column 99, not
    // 100.
    const int column = std::clamp(static_cast<int>(std::floor(x * width)), 0, width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(y * height)), 0, height - 1);
    const qsizetype index = qsizetype(row) * width + column;
    // Guards against a pixel buffer shorter than width × height.
    if (index >= pixels.size()) return false;
    // The byte is read as unsigned, and a hit needs a value strictly above the threshold.
    return static_cast<unsigned char>(pixels[index]) > hitThreshold;
}

LocaleInfo LocaleInfo::system() {
    LocaleInfo info;
    info.preferredLanguages = QLocale::system().uiLanguages();
    const auto territory = QLocale::system().territory();
    // An unknown territory leaves currentRegion empty, so only the languages decide.
    if (territory != QLocale::AnyTerritory) info.currentRegion = QLocale::territoryToCode(territory);
    return info;
}

bool isChineseLocale(const LocaleInfo& locale) {
    static const QStringList chineseRegions{"CN", "TW", "HK"};
    if (!locale.preferredLanguages.isEmpty()) {
        const QString tag = locale.preferredLanguages.first();
        // Only the first preferred language is tested. "zh-Hant-TW" matches on its language, and
        // "en-HK" matches on its two-letter region subtag. The locale's region is the last resort.
        const QString languageCode = tag.section(QRegularExpression("[-_]"), 0, 0).toLower();
        if (languageCode == QLatin1String("zh")) return true;
        // The region subtag of the first preferred language (script subtags are four letters).
        const QStringList parts = tag.split(QRegularExpression("[-_]"));
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts[i].size() == 2 && chineseRegions.contains(parts[i].toUpper())) return true;
    }
    return chineseRegions.contains(locale.currentRegion.toUpper());
}

QList<NubraTextFont> fontPickerOrder(const LocaleInfo& locale) {
    const QList<NubraTextFont> chinese{NubraTextFont::fulu,  NubraTextFont::luori, NubraTextFont::zihun,    NubraTextFont::mushin,
                                       NubraTextFont::guoqi, NubraTextFont::tape,  NubraTextFont::xiansheng};
    QList<NubraTextFont> order;
    // A Chinese locale puts reenie last; any other locale puts it first, followed by the same
    // seven fonts.
    if (isChineseLocale(locale)) {
        order = chinese;
        order << NubraTextFont::reenie;
    } else {
        order << NubraTextFont::reenie << chinese;
    }
    return order;
}

}  // namespace tessivo
