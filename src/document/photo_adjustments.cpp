// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment table and the clamping, display and change rules that read it.
#include "photo_adjustments.h"

#include <QString>
#include <algorithm>

namespace tessivo {

namespace {
using K = PhotoAdjustmentKind;
using P = PhotoAdjustments;
// Rows are in declaration order. Exposure's scale of 100/1.5 maps its ±1.5 range to ±100 on the
// slider. Contrast's offset of 1 and scale of 100 map 0.4…1.6 to −60…+60.
constexpr std::array<AdjustmentParameter, 7> kParameters{{
    // kind, key, field, neutral, minimum, maximum, display offset, display scale, symbol
    {K::exposure, "exposure", &P::exposure, 0, -1.5, 1.5, 0, 100 / 1.5, "plusminus.circle"},
    {K::brightness, "brightness", &P::brightness, 0, -0.35, 0.35, 0, 100 / 0.35, "sun.max.fill"},
    {K::contrast, "contrast", &P::contrast, 1, 0.4, 1.6, 1, 100, "circle.lefthalf.filled"},
    {K::saturation, "saturation", &P::saturation, 1, 0, 2, 1, 100, "drop.fill"},
    {K::vibrance, "vibrance", &P::vibrance, 0, -1, 1, 0, 100, "sparkles"},
    {K::warmth, "warmth", &P::warmth, 0, -1, 1, 0, 100, "thermometer.sun.fill"},
    {K::tint, "tint", &P::tint, 0, -1, 1, 0, 100, "eyedropper.halffull"},
}};

// Checked at compile time so that adjustmentParameter can index the table directly by kind.
constexpr bool tableFollowsTheEnumeration() {
    for (size_t i = 0; i < kParameters.size(); ++i)
        if (static_cast<size_t>(kParameters[i].kind) != i) return false;
    return true;
}
static_assert(tableFollowsTheEnumeration(), "one entry per PhotoAdjustmentKind, in declaration order");

// The defaults of PhotoAdjustments' fields are the table's neutral values.
constexpr bool defaultsAreNeutral() {
    // Reads each field of a default-built value through its member pointer; a default that differs
    // from its row's neutral stops compilation.
    constexpr P defaults{};
    for (const auto& p : kParameters)
        if (defaults.*p.field != p.neutral) return false;
    return true;
}
static_assert(defaultsAreNeutral(), "a field's default is its neutral value");
}  // namespace

const std::array<AdjustmentParameter, 7>& adjustmentParameters() { return kParameters; }

// Accepts 0…6 only; negatives are rejected before the unsigned comparison.
bool isAdjustmentKind(int value) { return value >= 0 && static_cast<size_t>(value) < kParameters.size(); }

const AdjustmentParameter& adjustmentParameter(PhotoAdjustmentKind kind) {
    // A kind outside the table falls back to entry 0, exposure, so the result is always a valid
    // reference.
    return kParameters[isAdjustmentKind(int(kind)) ? static_cast<size_t>(kind) : 0];
}

const PhotoAdjustments& PhotoAdjustments::neutral() {
    static const PhotoAdjustments value;
    return value;
}

double PhotoAdjustments::value(PhotoAdjustmentKind kind) const {
    return isAdjustmentKind(int(kind)) ? this->*adjustmentParameter(kind).field : 0;
}

void PhotoAdjustments::set(PhotoAdjustmentKind kind, double v) {
    if (!isAdjustmentKind(int(kind))) return;
    const auto& p = adjustmentParameter(kind);
    // NaN is replaced before clamping because std::clamp returns NaN unchanged. Infinities clamp
    // to the bounds.
    if (std::isnan(v)) v = p.neutral;
    this->*p.field = std::clamp(v, p.minimum, p.maximum);
}

int PhotoAdjustments::displayValue(PhotoAdjustmentKind kind) const {
    const auto& p = adjustmentParameter(kind);
    // For example, contrast 0.9 gives (0.9 − 1) × 100 = −10 and exposure 0.75 gives 50, with
    // halves rounded away from zero.
    return static_cast<int>(roundHalfAway((value(kind) - p.displayOffset) * p.displayScale));
}

QString PhotoAdjustments::displayText(PhotoAdjustmentKind kind) const {
    const int v = displayValue(kind);
    // Only positive values get a "+". Zero shows as "0", and negatives carry their own minus sign.
    return v >= 1 ? QStringLiteral("+%1").arg(v) : QString::number(v);
}

bool PhotoAdjustments::isNeutral() const {
    // Uses the same tolerance as isChanged, so a contrast of 1.0005 still counts as neutral.
    return std::none_of(kParameters.begin(), kParameters.end(), [this](const AdjustmentParameter& p) {
        return isAdjustmentChange(this->*p.field - p.neutral);
    });
}

}  // namespace tessivo
