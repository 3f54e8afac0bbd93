#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// When a drag closes the feedback sheet: the drag must be mostly vertical and downward, and go
// past 46 points or be predicted (from its release velocity) to end past 110 points. Both ways
// need the drag to be mostly vertical, so a sideways flick never closes the sheet.
#include <QPointF>
#include <cmath>

namespace tessivo {

inline constexpr double feedbackSheetCloseDistance = 46;
inline constexpr double feedbackSheetPredictedCloseDistance = 110;
// How far a released drag carries on, in seconds of its release velocity: a deceleration of
// 0.998 per millisecond, as scroll views decelerate, carries v · 0.998 / (1 − 0.998) / 1000.
inline constexpr double dragProjectionSeconds = 0.998 / (1 - 0.998) / 1000;

inline double projectedDragEnd(double translation, double velocity) { return translation + velocity * dragProjectionSeconds; }

inline bool shouldCloseFeedbackSheet(QPointF translation, QPointF predictedEndTranslation) {
    const bool mostlyVertical = std::abs(translation.y()) > std::abs(translation.x());
    if (!mostlyVertical || translation.y() <= 0) return false;
    return translation.y() > feedbackSheetCloseDistance || predictedEndTranslation.y() > feedbackSheetPredictedCloseDistance;
}

}  // namespace tessivo
