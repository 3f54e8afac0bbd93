// SPDX-License-Identifier: GPL-3.0-or-later
// The raw-value tables of every enumeration and the lookups from raw values and keys.
#include "enums.h"

#include "photo_adjustments.h"

#include <QMetaEnum>
#include <array>

namespace tessivo {

namespace {

// The case is cast to its index in declaration order, so each table must list its texts in that
// order. An index past the table, such as an integer cast from QML, gives an empty string instead
// of a read past the array.
template <typename E, size_t N>
QString lookup(const std::array<const char*, N>& table, E v) {
    const auto i = static_cast<size_t>(v);
    return i < N ? QString::fromUtf8(table[i]) : QString();
}

// Builds the cases 0…N−1 at compile time by casting indexes. This holds only while an
// enumeration's cases are consecutive from 0, as every one in enums.h is declared without explicit
// values.
template <typename E, size_t N>
constexpr std::array<E, N> casesUpTo() {
    std::array<E, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<E>(i);
    return out;
}

}  // namespace

// The static array gives the returned span storage that outlives the call. N must equal the
// enumeration's case count: a smaller N hides the last cases from fromRawValue, and a larger one
// yields values that are no case.
#define TESSIVO_CASES(E, N)                              \
    template <> std::span<const E> allCases<E>() {       \
        static constexpr auto cases = casesUpTo<E, N>(); \
        return cases;                                    \
    }
// Each count matches the number of cases declared in enums.h, for example 9 for EditorStrokeStyle
// and 12 for PhotoFilter.
TESSIVO_CASES(AppStage, 6)
TESSIVO_CASES(EditorTool, 8)
TESSIVO_CASES(FlashMode, 3)
TESSIVO_CASES(PhotoFilter, 12)
TESSIVO_CASES(PhotoAdjustmentKind, 7)
TESSIVO_CASES(NubraStyle, 5)
TESSIVO_CASES(EditorStrokeStyle, 9)
TESSIVO_CASES(SelectiveShape, 10)
TESSIVO_CASES(PhotoFrameStyle, 9)
TESSIVO_CASES(NubraTextFont, 8)
TESSIVO_CASES(TextOverlayAlignment, 3)
#undef TESSIVO_CASES

QString rawValue(AppStage v) {
    static constexpr std::array<const char*, 6> t{"launch", "camera", "settings", "developing", "editor", "history"};
    return lookup(t, v);
}
QString rawValue(EditorTool v) {
    static constexpr std::array<const char*, 8> t{"Shape", "Entity", "Nubra", "Text", "Stroke", "Sticker", "Frame", "Adjust"};
    return lookup(t, v);
}
QString rawValue(FlashMode v) {
    static constexpr std::array<const char*, 3> t{"auto", "on", "off"};
    return lookup(t, v);
}
QString rawValue(PhotoFilter v) {
    // These raw values are not the case names: overexposure reads "Summer" and newspaper reads
    // "Old Newspaper". The raw values are the persisted text, so changing an entry stops stored
    // documents from decoding.
    static constexpr std::array<const char*, 12> t{"无滤镜", "CCD Diary", "Livehouse", "Summer", "Old Newspaper", "Polaroid",
                                                   "Film Leak", "Fade", "Tonal", "Mono", "Comic", "Posterize"};
    return lookup(t, v);
}
QString rawValue(PhotoAdjustmentKind v) {
    // The key comes from the adjustment table. A kind outside it is rejected here rather than
    // taking the first entry's key, which adjustmentParameter would fall back to.
    return isAdjustmentKind(int(v)) ? QString::fromUtf8(adjustmentParameter(v).key) : QString();
}
QString rawValue(NubraStyle v) {
    static constexpr std::array<const char*, 5> t{"none", "style1", "style2", "style3", "style4"};
    return lookup(t, v);
}
QString rawValue(EditorStrokeStyle v) {
    static constexpr std::array<const char*, 9> t{"none", "dash", "solid", "dotDash", "orangeDouble", "blueDouble", "flower", "star", "heart"};
    return lookup(t, v);
}
// The raw value is the index plus one, so shape1 gives "shape1". No bound is checked, so an
// out-of-range integer still yields a text such as "shape11".
QString rawValue(SelectiveShape v) { return QStringLiteral("shape%1").arg(static_cast<int>(v) + 1); }
QString rawValue(PhotoFrameStyle v) {
    // The frame number is the enumeration value itself, because none occupies 0: frame3 gives
    // "Frame3".
    return v == PhotoFrameStyle::none ? QStringLiteral("none") : QStringLiteral("Frame%1").arg(static_cast<int>(v));
}
QString rawValue(NubraTextFont v) {
    static constexpr std::array<const char*, 8> t{"reenie", "fulu", "luori", "zihun", "mushin", "guoqi", "tape", "xiansheng"};
    return lookup(t, v);
}
QString rawValue(TextOverlayAlignment v) {
    static constexpr std::array<const char*, 3> t{"left", "center", "right"};
    return lookup(t, v);
}

template <typename E> QString caseName(E v) {
    // Relies on the Q_ENUM_NS registration; a value with no key gives a null string.
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(v)));
}
template <typename E> std::optional<E> fromCaseName(const QString& name) {
    bool ok = false;
    // Matches the C++ case name exactly, so FlashMode accepts "automatic" but not its raw value
    // "auto"; any unmatched name gives none.
    const int value = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok) return std::nullopt;
    return static_cast<E>(value);
}
// The templates are defined only in this file, so an enumeration missing from this list fails at
// link time when caseName or fromCaseName is used with it.
#define TESSIVO_CASE_NAMES(E)                                   \
    template QString caseName<E>(E);                            \
    template std::optional<E> fromCaseName<E>(const QString&);
TESSIVO_CASE_NAMES(AppStage)
TESSIVO_CASE_NAMES(EditorTool)
TESSIVO_CASE_NAMES(FlashMode)
TESSIVO_CASE_NAMES(PhotoFilter)
TESSIVO_CASE_NAMES(PhotoAdjustmentKind)
TESSIVO_CASE_NAMES(NubraStyle)
TESSIVO_CASE_NAMES(EditorStrokeStyle)
TESSIVO_CASE_NAMES(SelectiveShape)
TESSIVO_CASE_NAMES(PhotoFrameStyle)
TESSIVO_CASE_NAMES(NubraTextFont)
TESSIVO_CASE_NAMES(TextOverlayAlignment)
#undef TESSIVO_CASE_NAMES

QString localizationKey(PhotoFilter v) {
    // The keys follow the case names, not the raw values: overexposure maps to "filter.summer".
    static constexpr std::array<const char*, 12> t{"filter.none", "filter.ccdDiary", "filter.livehouse", "filter.summer",
                                                   "filter.oldNewspaper", "filter.polaroid", "filter.filmLeak", "filter.fade",
                                                   "filter.tonal", "filter.mono", "filter.comic", "filter.posterize"};
    return lookup(t, v);
}

// Built from the raw value, so center gives "text.style.alignment.center"; an invalid value leaves
// just the prefix.
QString localizationKey(TextOverlayAlignment v) { return QStringLiteral("text.style.alignment.") + rawValue(v); }

QList<EditorTool> availableEditorTools(bool isNubraEnabled) {
    // shape is never offered as a tab. entity comes first, and nubra is second only when enabled.
    QList<EditorTool> tools{EditorTool::entity};
    if (isNubraEnabled) tools << EditorTool::nubra;
    tools << EditorTool::text << EditorTool::stroke << EditorTool::sticker << EditorTool::frame << EditorTool::adjust;
    return tools;
}

bool isDirectManipulationTool(EditorTool tool) { return tool == EditorTool::shape || tool == EditorTool::sticker; }

QString nubraPickerImageName(NubraStyle style) {
    // For example, style2 gives "Nubra_style2_small".
    return style == NubraStyle::none ? QStringLiteral("circle.slash") : QStringLiteral("Nubra_%1_small").arg(rawValue(style));
}

QString nubraPickerTitle(NubraStyle style) {
    return style == NubraStyle::none ? qtTrId("nubra.style.none") : QStringLiteral("Nubra ") + rawValue(style);
}

// An empty name for none lets callers skip drawing an overlay.
QString frameOverlayName(PhotoFrameStyle style) { return style == PhotoFrameStyle::none ? QString() : rawValue(style); }

// none is 0 and frame3 is 3, the same numbering used in the raw values.
int frameNumber(PhotoFrameStyle style) { return static_cast<int>(style); }

}  // namespace tessivo
