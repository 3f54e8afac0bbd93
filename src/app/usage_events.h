#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The usage events the app sends and the value texts they carry; sent through the analytics client
// when there is one.
#include "document/types.h"

#include <QVariantMap>

namespace tessivo {

class AnalyticsClient;

// Where the active camera sits, as the capture service reports it.
enum class CameraPosition { unspecified, back, front, other };

// The value texts sent with usage events.
QString usageText(PhotoFilter filter);      // overexposure → "summer"
QString usageText(PhotoFrameStyle frame);   // "none", "frame1" …
QString usageText(NubraStyle style);
QString usageText(FlashMode mode);
QString usageText(CameraPosition position);
// Any adjustment away from neutral by 0.001 or more.
bool hasAdjustments(const PhotoAdjustments& adjustments);
// The caption holds something besides white space and new lines.
bool hasNubraText(const QString& caption);

struct PhotoSaveSummary {
    PhotoFilter filter = PhotoFilter::none;
    PhotoFrameStyle frameStyle = PhotoFrameStyle::none;
    int stickerCount = 0;
    int colorRegionCount = 0;
    int selectedSubjectCount = 0;
    PhotoAdjustments adjustments;
    NubraStyle nubraStyle = NubraStyle::none;
    QString caption;
};

// The events. Each builds its parameters and sends them when the client exists.
namespace UsageEvents {
QVariantMap photoCaptureParameters(PhotoFilter filter, FlashMode flash, CameraPosition position);
QVariantMap photoSaveParameters(const PhotoSaveSummary& summary);
void photoCapture(AnalyticsClient* client, PhotoFilter filter, FlashMode flash, CameraPosition position);
void photoSave(AnalyticsClient* client, const PhotoSaveSummary& summary);
void nubraOpen(AnalyticsClient* client);
void nubraStyleSelect(AnalyticsClient* client, NubraStyle style);
void nubraTextEdit(AnalyticsClient* client, const QString& caption);
}  // namespace UsageEvents

}  // namespace tessivo
