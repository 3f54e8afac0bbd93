#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The seven tone adjustments of an edited photo and the one table that declares them. Every
// reader of an adjustment's facts (the setters, the change test, the signatures, the command
// line's options, the adjust panel's sliders, the render's stages) goes through this table,
// so adding an adjustment is one entry here plus its pixel code in the render.
#include "enums.h"

#include <array>
#include <cmath>

namespace tessivo {

// Nearest integer, halves away from zero.
inline long long roundHalfAway(double v) { return static_cast<long long>(std::llround(v)); }

struct PhotoAdjustments;

// One adjustment's facts. The display value of the slider is round((value − displayOffset) ×
// displayScale): exposure 0.75 → 50, contrast 0.9 → -10.
struct AdjustmentParameter {
    PhotoAdjustmentKind kind;
    const char* key;  // raw value: "exposure"; the option "--exposure", the text key "adjust.exposure"
    double PhotoAdjustments::*field;
    double neutral;
    double minimum;
    double maximum;
    double displayOffset;
    double displayScale;
    const char* symbol;  // the slider's icon
};

// The table in declaration order of PhotoAdjustmentKind (which is the signatures' order).
const std::array<AdjustmentParameter, 7>& adjustmentParameters();
// The entry of `kind`; a kind outside the table (an integer from QML) gives the first entry.
const AdjustmentParameter& adjustmentParameter(PhotoAdjustmentKind kind);
bool isAdjustmentKind(int value);

// The one rule for "changed": a value differs from its neutral by `changeTolerance` or more.
// The tiny slack keeps decimal inputs such as 1.001 on the changed side despite binary rounding.
inline constexpr double adjustmentChangeTolerance = 0.001;
inline bool isAdjustmentChange(double offsetFromNeutral) {
    return std::abs(offsetFromNeutral) >= adjustmentChangeTolerance - 1e-12;
}

// The adjustment values. Setting a value through `set` clamps it to its range.
struct PhotoAdjustments {
    double exposure = 0;
    double brightness = 0;
    double contrast = 1;
    double saturation = 1;
    double vibrance = 0;
    double warmth = 0;
    double tint = 0;

    static constexpr double changeTolerance = adjustmentChangeTolerance;

    static const PhotoAdjustments& neutral();
    static double neutralValue(PhotoAdjustmentKind kind) { return adjustmentParameter(kind).neutral; }
    static double minimum(PhotoAdjustmentKind kind) { return adjustmentParameter(kind).minimum; }
    static double maximum(PhotoAdjustmentKind kind) { return adjustmentParameter(kind).maximum; }

    double value(PhotoAdjustmentKind kind) const;  // 0 for a kind outside the table
    void set(PhotoAdjustmentKind kind, double value);  // clamps; NaN gives the neutral value
    // The slider's display value: exposure 0.75 → 50, contrast 0.9 → -10.
    int displayValue(PhotoAdjustmentKind kind) const;
    // "+50", "-10", "0".
    QString displayText(PhotoAdjustmentKind kind) const;
    // Differs from neutral by 0.001 or more (`isAdjustmentChange`).
    bool isChanged(PhotoAdjustmentKind kind) const { return isAdjustmentChange(value(kind) - neutralValue(kind)); }
    // No adjustment changed.
    bool isNeutral() const;

    bool operator==(const PhotoAdjustments&) const = default;
};

}  // namespace tessivo
