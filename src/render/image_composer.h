#pragma once
#include "composition_input.h"
#include "core/tasks.h"

#include <QImage>
#include <optional>

namespace tessivo {

// Stateless rendering operations; the only state is a set of process-wide caches.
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

// Empties every process-wide cache.
void releaseCaches();

}  // namespace ImageComposer
}  // namespace tessivo
