// The behaviour of the document's value types: tone adjustment values, caption clamping and
// truncation, sticker identities, the subject hit test, and the caption fonts offered per locale.
#include "types.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {
struct AdjustmentRange {
    double neutral, minimum, maximum, displayOffset, displayScale;
};
// display value = round((value - offset) * scale)
constexpr std::array<AdjustmentRange, 7> kRanges{{
    {0, -1.5, 1.5, 0, 100 / 1.5},
    {0, -0.35, 0.35, 0, 100 / 0.35},
    {1, 0.4, 1.6, 1, 100},
    {1, 0, 2, 1, 100},
    {0, -1, 1, 0, 100},
    {0, -1, 1, 0, 100},
    {0, -1, 1, 0, 100},
}};
const AdjustmentRange& range(PhotoAdjustmentKind kind) { return kRanges[static_cast<size_t>(kind)]; }
}  // namespace

const PhotoAdjustments& PhotoAdjustments::neutral() {
    static const PhotoAdjustments value;
    return value;
}
double PhotoAdjustments::neutralValue(PhotoAdjustmentKind kind) { return range(kind).neutral; }
double PhotoAdjustments::minimum(PhotoAdjustmentKind kind) { return range(kind).minimum; }
double PhotoAdjustments::maximum(PhotoAdjustmentKind kind) { return range(kind).maximum; }

double PhotoAdjustments::value(PhotoAdjustmentKind kind) const {
    switch (kind) {
    case PhotoAdjustmentKind::exposure: return exposure;
    case PhotoAdjustmentKind::brightness: return brightness;
    case PhotoAdjustmentKind::contrast: return contrast;
    case PhotoAdjustmentKind::saturation: return saturation;
    case PhotoAdjustmentKind::vibrance: return vibrance;
    case PhotoAdjustmentKind::warmth: return warmth;
    case PhotoAdjustmentKind::tint: return tint;
    }
    return 0;
}

void PhotoAdjustments::set(PhotoAdjustmentKind kind, double v) {
    const auto& r = range(kind);
    if (std::isnan(v)) v = r.neutral;
    v = std::clamp(v, r.minimum, r.maximum);
    switch (kind) {
    case PhotoAdjustmentKind::exposure: exposure = v; break;
    case PhotoAdjustmentKind::brightness: brightness = v; break;
    case PhotoAdjustmentKind::contrast: contrast = v; break;
    case PhotoAdjustmentKind::saturation: saturation = v; break;
    case PhotoAdjustmentKind::vibrance: vibrance = v; break;
    case PhotoAdjustmentKind::warmth: warmth = v; break;
    case PhotoAdjustmentKind::tint: tint = v; break;
    }
}

int PhotoAdjustments::displayValue(PhotoAdjustmentKind kind) const {
    const auto& r = range(kind);
    return static_cast<int>(roundHalfAway((value(kind) - r.displayOffset) * r.displayScale));
}

QString PhotoAdjustments::displayText(PhotoAdjustmentKind kind) const {
    const int v = displayValue(kind);
    return v >= 1 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

bool PhotoAdjustments::isChanged(PhotoAdjustmentKind kind) const {
    // The tiny slack keeps decimal inputs such as 1.001 on the changed side despite binary rounding.
    return std::abs(value(kind) - range(kind).neutral) >= changeTolerance - 1e-12;
}

bool PhotoAdjustments::isNeutral() const {
    return std::none_of(allCases<PhotoAdjustmentKind>().begin(), allCases<PhotoAdjustmentKind>().end(),
                        [this](PhotoAdjustmentKind k) { return isChanged(k); });
}

void TextOverlay::setScale(double value) { scale = std::clamp(std::isnan(value) ? 1.0 : value, minimumScale, maximumScale); }

void TextOverlay::setLayoutWidth(double value) {
    layoutWidth = std::clamp(std::isnan(value) ? 0.36 : value, minimumLayoutWidth, maximumLayoutWidth);
}

void TextOverlay::setPosition(QPointF value) {
    auto clampAxis = [](double v) { return std::clamp(std::isnan(v) ? 0.5 : v, minimumPosition, maximumPosition); };
    position = QPointF(clampAxis(value.x()), clampAxis(value.y()));
}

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
    if (userSticker) return QStringLiteral("user-") + userSticker->id.toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("built-in-") + builtInAssetName.value_or(QStringLiteral("missing"));
}

bool SubjectHitTestMask::hits(QPointF p) const {
    if (width <= 0 || height <= 0 || pixels.isEmpty()) return false;
    const double x = std::clamp(p.x(), 0.0, 1.0), y = std::clamp(p.y(), 0.0, 1.0);
    const int column = std::clamp(static_cast<int>(std::floor(x * width)), 0, width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(y * height)), 0, height - 1);
    const qsizetype index = qsizetype(row) * width + column;
    if (index >= pixels.size()) return false;
    return static_cast<unsigned char>(pixels[index]) > hitThreshold;
}

LocaleInfo LocaleInfo::system() {
    LocaleInfo info;
    info.preferredLanguages = QLocale::system().uiLanguages();
    const auto territory = QLocale::system().territory();
    if (territory != QLocale::AnyTerritory) info.currentRegion = QLocale::territoryToCode(territory);
    return info;
}

bool isChineseLocale(const LocaleInfo& locale) {
    static const QStringList chineseRegions{"CN", "TW", "HK"};
    if (!locale.preferredLanguages.isEmpty()) {
        const QString tag = locale.preferredLanguages.first();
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
    if (isChineseLocale(locale)) {
        order = chinese;
        order << NubraTextFont::reenie;
    } else {
        order << NubraTextFont::reenie << chinese;
    }
    return order;
}

}  // namespace tessivo
