#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// ImageComposer, the rendering entry points of the editor: the full-size composition for saving,
// the live preview, the base under the live outline, the filtered image, and the mask blends and
// image helpers the pipeline is built from. Its functions are stateless apart from the process-wide
// caches, and safe on any thread.
#include "composition_input.h"
#include "core/tasks.h"

#include <QImage>
#include <functional>
#include <optional>

namespace tessivo {

// Stateless rendering operations; the only state is a set of process-wide caches.
//
// Pixel formats: photos and every colour result are Format_RGB32 (opaque 0xffRRGGBB; the filter
// engine also accepts ARGB32 and keeps its alpha). Masks are Format_Grayscale8, white = selected;
// any other format is accepted and converted as if drawn over black. An image's scale is its
// devicePixelRatio and its point size is its pixel size divided by it. A null QImage means "none".
namespace ImageComposer {

struct PreviewResult {
    QImage preview;         // null when cancelled
    QImage filtered;        // the filtered image the preview was built on
    QImage subjectOutline;  // outline computed by this render, null when none
};

// Full-size render with the frame (saving).
QImage composeEditedImage(const EditorCompositionInput& input, const CancellationToken& cancel = CancellationToken::none());

// Live editor preview without the frame. previewMax (longest side) for interactive renders;
// cachedFiltered reuses the filtered source.
PreviewResult renderEditorPreview(const EditorCompositionInput& input, std::optional<int> previewMax = std::nullopt,
                                  const QImage& cachedFiltered = QImage(),
                                  const CancellationToken& cancel = CancellationToken::none());

// The preview with no regions, no outline and no stickers (under the live outline preview).
QImage renderSubjectStrokePreviewBase(const EditorCompositionInput& input, const QImage& cachedFiltered = QImage(),
                                      const CancellationToken& cancel = CancellationToken::none());

// Filter then adjustments; the neutral short-cut returns the orientation-normalised input itself.
QImage renderFilteredImage(PhotoFilter filter, const PhotoAdjustments& adjustments, const QImage& image);

QImage monochromeImage(const QImage& image);
// blendWithMask(mask, image, monochromeImage(image)) in one pass: the subject in colour over mono.
QImage colourKeepBlend(const QImage& mask, const QImage& image);
// Foreground where the mask is white, background where it is black; background when mask is null.
QImage blendWithMask(const QImage& mask, const QImage& foreground, const QImage& background);
// Per-pixel maximum of the masks of the first mask's size; null for an empty list.
QImage unionMask(const QList<QImage>& masks);
// Applies a pending orientation (see photo decoding) so that the image is upright.
QImage normalizedOrientation(const QImage& image);
// Longest side at most maxSide, good-quality area resampling; unchanged when already small enough.
QImage downscaled(int maxSide, const QImage& image);

struct MaskPixels {
    QByteArray pixels;  // one byte per pixel, rows top to bottom, bytes per row = width
    int width = 0;
    int height = 0;
};
std::optional<MaskPixels> maskPixels(const QImage& mask);

// "<hash of the bitmap identity>-<w>x<h>": keys every mask-derived cache.
QString maskIdentityKey(const QImage& mask);

// The mask as Format_Grayscale8 (same scale); null for a null mask.
QImage greyMask(const QImage& mask);
// The mask at most longestSide pixels long (area resampling), cached by mask key plus side.
QImage downscaledMask(const QImage& mask, int longestSide);
// The mask stretched to exactly `size` pixels, grey (cached like downscaledMask).
QImage maskScaledTo(const QImage& mask, QSize size);
// Area-resampled copy at exactly `size` pixels (bilinear when enlarging).
QImage resizedArea(const QImage& image, QSize size);

// Empties every process-wide cache: the composer's own, the filter engine's, and every cache
// registered with registerCacheReleaser.
void releaseCaches();
// Layers that keep their own process-wide caches (contours, outlines, stickers, grown masks,
// style images) register a function that empties them; releaseCaches calls each one.
void registerCacheReleaser(std::function<void()> releaser);

}  // namespace ImageComposer
}  // namespace tessivo
