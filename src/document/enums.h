#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The enumerations of the edited photo and of the app's state, with their raw values (the texts
// used in signatures, settings and the command line), registered for QML.
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <span>

namespace tessivo {
Q_NAMESPACE

// Enumerations of the edited photo and the app's top-level state. Each enumeration has a
// table of cases in declaration order; raw values are the texts used in signatures,
// comparisons and persistence.

enum class AppStage { launch, camera, settings, developing, editor, history };
Q_ENUM_NS(AppStage)

enum class EditorTool { shape, entity, nubra, text, stroke, sticker, frame, adjust };
Q_ENUM_NS(EditorTool)

// `auto` is a C++ keyword; the case is called `automatic` and keeps the raw value "auto".
enum class FlashMode { automatic, on, off };
Q_ENUM_NS(FlashMode)

enum class PhotoFilter { none, ccdDiary, livehouse, overexposure, newspaper, polaroid, filmLeak, fade, tonal, mono, comic, posterize };
Q_ENUM_NS(PhotoFilter)

enum class PhotoAdjustmentKind { exposure, brightness, contrast, saturation, vibrance, warmth, tint };
Q_ENUM_NS(PhotoAdjustmentKind)

enum class NubraStyle { none, style1, style2, style3, style4 };
Q_ENUM_NS(NubraStyle)

enum class EditorStrokeStyle { none, dash, solid, dotDash, orangeDouble, blueDouble, flower, star, heart };
Q_ENUM_NS(EditorStrokeStyle)

enum class SelectiveShape { shape1, shape2, shape3, shape4, shape5, shape6, shape7, shape8, shape9, shape10 };
Q_ENUM_NS(SelectiveShape)

enum class PhotoFrameStyle { none, frame1, frame2, frame3, frame4, frame5, frame6, frame7, frame8 };
Q_ENUM_NS(PhotoFrameStyle)

enum class NubraTextFont { reenie, fulu, luori, zihun, mushin, guoqi, tape, xiansheng };
Q_ENUM_NS(NubraTextFont)

enum class TextOverlayAlignment { left, center, right };
Q_ENUM_NS(TextOverlayAlignment)

// Every case of an enumeration, in declaration order.
template <typename E> std::span<const E> allCases();

// Raw value of a case (the text in signatures, comparisons and persistence).
QString rawValue(AppStage v);
QString rawValue(EditorTool v);
QString rawValue(FlashMode v);
QString rawValue(PhotoFilter v);
QString rawValue(PhotoAdjustmentKind v);
QString rawValue(NubraStyle v);
QString rawValue(EditorStrokeStyle v);
QString rawValue(SelectiveShape v);
QString rawValue(PhotoFrameStyle v);
QString rawValue(NubraTextFont v);
QString rawValue(TextOverlayAlignment v);

// The case whose raw value is `raw`, or none.
template <typename E> std::optional<E> fromRawValue(const QString& raw) {
    for (E v : allCases<E>())
        if (rawValue(v) == raw) return v;
    return std::nullopt;
}

// The case whose C++ case name is `name` (used by the command line: "ccdDiary", "posterize").
template <typename E> std::optional<E> fromCaseName(const QString& name);
template <typename E> QString caseName(E v);

// Localisation keys.
QString localizationKey(PhotoFilter v);                 // "filter.none", "filter.summer", ...
QString localizationKey(TextOverlayAlignment v);        // "text.style.alignment.center"

// Editor tools.
// Tools offered as tabs, in order; `nubra` only while Nubra is enabled.
QList<EditorTool> availableEditorTools(bool isNubraEnabled);
bool isDirectManipulationTool(EditorTool tool);

// Nubra style picker.
QString nubraPickerImageName(NubraStyle style);   // "Nubra_style1_small"; none uses the symbol "circle.slash"
QString nubraPickerTitle(NubraStyle style);       // "Nubra style1"; none gives the localised "nubra.style.none"

// Frames: the overlay image name (empty for none) and the number (0 for none).
QString frameOverlayName(PhotoFrameStyle style);
int frameNumber(PhotoFrameStyle style);

}  // namespace tessivo
