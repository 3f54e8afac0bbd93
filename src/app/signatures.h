#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The text signatures that identify images and document parts: the store keys its render caches and
// skips redundant renders by them.
#include "document/types.h"
#include "render/composition/composition_input.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tessivo {

// Text identities of images and documents. They key every render cache and suppress redundant
// renders: two inputs with equal signatures render the same pixels.
//
// Numbers are written as the decimal integer of value × 10000 rounded to the nearest integer
// (halves away from zero), Booleans as "1" or "0", enumerations by their raw value.

QString signatureNumber(double value);
QString signatureFlag(bool value);

// "image:nil" for no image, else "cg:<bitmap identity>:<w>x<h>:<scale×10000>". The identity is the
// image's cache key: images sharing one bitmap share it, a redrawn copy gets a new one.
QString imageSignature(const QImage& image);

// The values in the adjustment table's order (exposure, brightness, contrast, saturation, vibrance,
// warmth, tint).
QString adjustmentsSignature(const PhotoAdjustments& adjustments);
QString regionSignature(const ColorRegion& region);
QString stickerSignature(const PhotoSticker& sticker);
// Element signatures joined with ","; empty for an empty list.
QString regionsSignature(const QList<ColorRegion>& regions);
QString stickersSignature(const QList<PhotoSticker>& stickers);

// "<image signature>|<filter>|<adjustments>": identifies the filtered preview source.
QString filteredSourceSignature(const QImage& previewSource, PhotoFilter filter, const PhotoAdjustments& adjustments);

// The twenty-part signature of one editor preview render. `input` is the preview input exactly as
// it goes to the render (regions and caption text already left out where the tool says so, no
// stickers); `colorRange` is colour keep without an active subject style; previewMax is the longest
// side of an interactive render, none for a full preview.
QString editorPreviewSignature(const EditorCompositionInput& input, bool colorRange, std::optional<int> previewMax);

// The preview signature of the still base under the live outline: no regions, no stickers, no
// outline, always a full preview.
QString subjectStrokePreviewBaseSignature(const EditorCompositionInput& input, bool colorRange);

// "<bitmap identity>-<w>x<h>-<style>-<clamped width×10000>", or none for style none or no mask.
std::optional<QString> subjectStrokeOverlayKey(const QImage& mask, EditorStrokeStyle style, double width);

// The image signature of the identification input.
QString identificationSourceSignature(const QImage& input);

}  // namespace tessivo
