// SPDX-License-Identifier: GPL-3.0-or-later
// The value texts of filters, frames, Nubra styles, flash and camera positions, and the events'
// parameter sets.
#include "usage_events.h"

#include "analytics_client.h"

#include <array>

namespace tessivo {

// Entry n is the text for the filter whose underlying value is n, so the list order must follow
// PhotoFilter's declaration order; the texts need not match the enumerator names.
QString usageText(PhotoFilter filter) {
    static constexpr std::array<const char*, 12> t{"none",     "ccd_diary", "livehouse", "summer", "old_newspaper", "polaroid",
                                                   "film_leak", "fade",     "tonal",     "mono",   "comic",         "posterize"};
    return QString::fromLatin1(t[static_cast<size_t>(filter)]);
}

// The raw value in lower case, so the event text does not depend on how rawValue capitalises it.
QString usageText(PhotoFrameStyle frame) { return rawValue(frame).toLower(); }

QString usageText(NubraStyle style) { return rawValue(style); }

QString usageText(FlashMode mode) { return rawValue(mode); }

// Each named position maps to its own text; other breaks out of the switch and, like any value
// outside the four enumerators, is sent as "unknown".
QString usageText(CameraPosition position) {
    switch (position) {
    case CameraPosition::unspecified: return QStringLiteral("unspecified");
    case CameraPosition::back: return QStringLiteral("back");
    case CameraPosition::front: return QStringLiteral("front");
    case CameraPosition::other: break;
    }
    return QStringLiteral("unknown");
}

bool hasAdjustments(const PhotoAdjustments& adjustments) { return !adjustments.isNeutral(); }

// Trimming strips white space at both ends, so a caption of only spaces and new lines counts as
// empty.
bool hasNubraText(const QString& caption) { return !caption.trimmed().isEmpty(); }

namespace UsageEvents {

namespace {
// With no client the event is dropped without error; the caller's parameters are still built
// first.
void send(AnalyticsClient* client, const QString& name, const QVariantMap& parameters) {
    if (client) client->logEvent(name, parameters);
}
}  // namespace

QVariantMap photoCaptureParameters(PhotoFilter filter, FlashMode flash, CameraPosition position) {
    return {{"filter", usageText(filter)}, {"flash_mode", usageText(flash)}, {"camera_position", usageText(position)}};
}

// Counts go into the map as int and the two flags as bool, so receivers get numbers and booleans,
// not texts.
QVariantMap photoSaveParameters(const PhotoSaveSummary& s) {
    return {{"filter", usageText(s.filter)},
            {"frame_style", usageText(s.frameStyle)},
            {"sticker_count", s.stickerCount},
            {"color_region_count", s.colorRegionCount},
            {"selected_subject_count", s.selectedSubjectCount},
            {"has_adjustments", hasAdjustments(s.adjustments)},
            {"nubra_style", usageText(s.nubraStyle)},
            {"has_nubra_text", hasNubraText(s.caption)}};
}

void photoCapture(AnalyticsClient* client, PhotoFilter filter, FlashMode flash, CameraPosition position) {
    send(client, "photo_capture", photoCaptureParameters(filter, flash, position));
}

void photoSave(AnalyticsClient* client, const PhotoSaveSummary& summary) {
    send(client, "photo_save", photoSaveParameters(summary));
}

// Sent with an empty parameter map.
void nubraOpen(AnalyticsClient* client) { send(client, "nubra_open", {}); }

void nubraStyleSelect(AnalyticsClient* client, NubraStyle style) {
    send(client, "nubra_style_select", {{"nubra_style", usageText(style)}});
}

void nubraTextEdit(AnalyticsClient* client, const QString& caption) {
    send(client, "nubra_text_edit", {{"has_nubra_text", hasNubraText(caption)}});
}

}  // namespace UsageEvents
}  // namespace tessivo
