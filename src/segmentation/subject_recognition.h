#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic subject recognition on top of a foreground-instance engine: the instance masks of a
// photo, their cleaning into hard full-size masks, the subjects built from them, the subject under a
// tapped point (growing regions of interest) and subject thumbnails.
#include "core/tasks.h"
#include "document/types.h"
#include "foreground_instance_engine.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <optional>

namespace tessivo {

// Sides of the square regions of interest tried for a tap, as fractions of the image side, in order.
inline constexpr double kIdentificationRegionSides[] = {0.28, 0.42, 0.58, 0.76};
// Longest side of a subject thumbnail and of a hit-test mask.
inline constexpr int kSubjectThumbnailSide = 160;
inline constexpr int kHitTestMaskSide = 256;

// The engine's masks of the orientation-normalised image, optionally restricted to a region.
// Throws SubjectMaskError.
QList<QImage> foregroundInstanceMasks(ForegroundInstanceEngine& engine, const QImage& image,
                                      const std::optional<InstanceRegion>& region = std::nullopt,
                                      const CancellationToken& cancel = CancellationToken::none());

// Hard 8-bit mask: binarised at 128 (from the alpha channel when `useAlpha`), closed with a
// 4-neighbour cross, specks removed and small holes filled (up to a million pixels), then resampled by
// nearest neighbour to the target size unless `keepSize`. Any failure returns the input.
QImage cleanMask(const QImage& mask, bool useAlpha, int targetWidth, int targetHeight, bool keepSize);

// A subject from a mask already at the image's size: its bounds, hit-test mask and a new id; no
// thumbnail. None when the cleaned mask has no foreground (an empty subject would be the whole photo).
std::optional<DetectedSubject> subjectFromMask(const QImage& cleanedMask);

// Every foreground subject of the image, in the engine's order; empty on any failure or cancellation.
QList<DetectedSubject> recognizeSubjects(ForegroundInstanceEngine& engine, const QImage& image,
                                         const CancellationToken& cancel = CancellationToken::none());

// The subject mask under the normalised point (origin top left): the regions of interest of
// kIdentificationRegionSides are tried in turn. Throws SubjectMaskError::noForegroundInstance.
QImage identifySubject(ForegroundInstanceEngine& engine, const QImage& image, double x, double y,
                       const CancellationToken& cancel = CancellationToken::none());

// Index of the subject whose bounds cover the largest area of `visible` (the normalised part of the
// photo that is shown; the earlier one on equal areas). When none reaches into it, the subject with
// the largest bounds. None when empty.
std::optional<qsizetype> largestSubjectIndex(const QList<DetectedSubject>& subjects,
                                             const QRectF& visible = QRectF(0, 0, 1, 1));

// The square region of side `side` around the point, kept inside the image (normalised).
QRectF identificationRegion(double side, double x, double y);

// The thumbnail of a subject: the cut-out of `bounds` reduced to kSubjectThumbnailSide; null when
// no cut-out can be made.
QImage subjectThumbnail(const QImage& image, const QImage& mask, const QRectF& bounds);

}  // namespace tessivo
