// SPDX-License-Identifier: GPL-3.0-or-later
// The composition pipeline: filtered image, colour keep, subject style, then the drawn layers
// (regions, subject outline, caption, stickers) and finally the frame.
#include "image_composer.h"

#include "composer_cache.h"
#include "core/log.h"
#include "render/layers/decorations.h"
#include "filters.h"
#include "render/masks/mask_analysis.h"
#include "render/layers/nubra.h"
#include "render/layers/print_layout.h"
#include "render/outlines/outlines.h"
#include "render/layers/regions.h"

#include <QPainter>
#include <vector>

namespace tessivo::ImageComposer {

namespace {

// The subject mask M: the explicit mask, else the union of the selected subjects' masks.
QImage subjectMaskOf(const EditorCompositionInput& input) {
    // An explicit mask takes precedence; the selected subjects are then ignored entirely.
    if (!input.subjectMask.isNull()) return input.subjectMask;
    QList<QImage> masks;
    for (const auto& subject : input.detectedSubjects)
        if (input.selectedSubjectIDs.contains(subject.id) && !subject.mask.isNull()) masks.append(subject.mask);
    return unionMask(masks);
}

// A mask whose pixels cannot be read counts as no mask.
QImage usableMask(const QImage& mask) {
    if (mask.isNull()) return {};
    // maskPixels returning nothing turns the mask into a null image, so every later stage treats
    // the photo as having no subject.
    return maskPixels(mask) ? mask : QImage();
}

// Filled by the render setup, completed by buildBase, then read by drawCompositionLayers.
struct LayerInputs {
    QImage source;    // the photo F was made from
    QImage filtered;  // F
    QImage kept;      // the colours colour keep brings back: F, or the adjusted photo under a colourless look
    QImage base;      // B
    QImage mask;      // M, null when none
    QImage outline;   // O or the computed outline, null when none
    bool colourKeep = false;
};

// Colour keep and the subject style on top of the filtered image.
// Returns false when cancelled.
bool buildBase(const EditorCompositionInput& input, LayerInputs& layers, const CancellationToken& cancel) {
    const QImage& F = layers.filtered;
    // Colour keep needs a subject mask or at least one region, and never applies together with a
    // subject style.
    layers.colourKeep = (!layers.mask.isNull() || !input.regions.isEmpty()) && input.nubraStyle == NubraStyle::none;
    layers.base = F;
    // With the original shown, base stays F and kept stays null; this is harmless because
    // colourKeep is false, so the drawing code never reads kept.
    if (input.showOriginalImage) {
        layers.colourKeep = false;
        return true;
    }
    layers.kept = F;
    // Under a colourless look F has no colour to bring back, so a second filter pass renders the
    // source with the adjustments alone; the kept subject then shows colour against the grey rest.
    if (layers.colourKeep && isColourlessLook(input.filter) && !layers.source.isNull()) {
        layers.kept = renderFilteredImage(PhotoFilter::none, input.adjustments, layers.source);
        if (cancel.isCancelled()) return false;
    }
    if (layers.colourKeep && !layers.mask.isNull()) {
        // When kept is F itself, colourKeepBlend does mono and blend in one pass; otherwise the
        // adjusted colours go over F, which is already grey under the colourless look.
        layers.base = layers.kept.cacheKey() == F.cacheKey() ? colourKeepBlend(layers.mask, F) : blendWithMask(layers.mask, layers.kept, F);
        if (cancel.isCancelled()) return false;
    } else if (layers.colourKeep) {
        // Regions only: mono everywhere, the regions bring the colour back when drawn.
        layers.base = monochromeImage(F);
        if (cancel.isCancelled()) return false;
    }
    // The style image is sized in points, the pixel size divided by the scale: 2000×1500 pixels at
    // scale 2 gives 1000×750. It is blended through grownMask(M) instead of M; a null style leaves
    // the base as it is.
    if (input.nubraStyle != NubraStyle::none && !layers.mask.isNull()) {
        const QSize points = (QSizeF(F.size()) / F.devicePixelRatio()).toSize();
        const QImage style = nubraStyleImage(input.nubraStyle, layers.mask, points.width(), points.height());
        if (!style.isNull()) layers.base = blendWithMask(grownMask(layers.mask), style, layers.base);
        if (cancel.isCancelled()) return false;
    }
    return true;
}

// These conditions must match what drawCompositionLayers draws: a false answer while something
// would be drawn returns the bare base, and that layer is lost.
bool hasDrawnLayers(const EditorCompositionInput& input, const LayerInputs& layers) {
    if (!input.regions.isEmpty()) return true;
    if (input.showStroke && input.strokeStyle != EditorStrokeStyle::none && !layers.outline.isNull()) return true;
    if (!input.showOriginalImage && input.nubraTextIsVisible && !input.nubraText.isEmpty()) return true;
    return !input.stickers.isEmpty();
}

// The opaque canvas at F's scale with every drawn layer. Null when cancelled.
QImage drawCompositionLayers(const EditorCompositionInput& input, const LayerInputs& layers, const CancellationToken& cancel) {
    const QImage& F = layers.filtered;
    const QImage& shown = input.showOriginalImage ? F : layers.base;
    // An opaque base the size of the canvas covers the black fill completely; with nothing drawn
    // on top the base itself is the canvas.
    const bool baseCovers = !shown.hasAlphaChannel() && shown.size() == F.size();
    // The base is returned as is, with no copy and no painting.
    if (baseCovers && !hasDrawnLayers(input, layers)) return shown;

    QImage canvas;
    if (baseCovers) {
        // convertToFormat may share shown's data when the format already matches; detach gives the
        // canvas its own pixels, so painting leaves base and F untouched.
        canvas = shown.convertToFormat(QImage::Format_RGB32);
        canvas.detach();
    } else {
        // A base with alpha or of another size is drawn stretched over black.
        canvas = QImage(F.size(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
    }
    canvas.setDevicePixelRatio(F.devicePixelRatio());
    // Every layer is drawn in points: 3000×2000 pixels at scale 2 gives R = 1500×1000.
    const double W = F.width() / F.devicePixelRatio(), H = F.height() / F.devicePixelRatio();
    const QRectF R(0, 0, W, H);

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!baseCovers) painter.drawImage(R, shown);

    // Inside each region the kept colours are painted back through a clip. The stroke is drawn
    // whether or not colour keep applies.
    for (const auto& region : input.regions) {
        if (cancel.isCancelled()) return {};
        QPainterPath path = regionPath(R, region);
        // Winding fill makes a path that crosses itself fill completely instead of leaving holes
        // where it overlaps.
        path.setFillRule(Qt::WindingFill);
        if (layers.colourKeep) {
            painter.save();
            painter.setClipPath(path);
            painter.drawImage(R, layers.kept);
            painter.restore();
        }
        if (region.showStroke && region.strokeStyle != EditorStrokeStyle::none)
            drawRegionStroke(path, region.strokeStyle, painter, region.strokeWidth, W, H);
    }
    if (cancel.isCancelled()) return {};

    if (input.showStroke && input.strokeStyle != EditorStrokeStyle::none) {
        if (cancel.isCancelled()) return {};
        if (!layers.outline.isNull()) painter.drawImage(R, layers.outline);
    }

    if (!input.showOriginalImage && input.nubraTextIsVisible) {
        QPointF center(0.5, 0.5);
        // The caption centres on the subject's bounds, else on (0.5, 0.5).
        if (!layers.mask.isNull()) center = maskBounds(layers.mask).center();
        drawCaption(painter, input, QSizeF(W, H), center);
    }

    // Stickers go last, above the regions, the outline and the caption.
    for (const auto& sticker : input.stickers) {
        if (cancel.isCancelled()) return {};
        drawSticker(painter, sticker, QSizeF(W, H));
    }
    // The painter is ended before the canvas is returned, so the image is no longer in use as a
    // paint device.
    painter.end();
    return canvas;
}

// The preview pipeline shared by the editor preview and the outline preview base.
PreviewResult renderPreview(const EditorCompositionInput& input, std::optional<int> previewMax, const QImage& cachedFiltered,
                            const CancellationToken& cancel) {
    PreviewResult result;
    QImage source = input.source;
    // The source is downscaled before filtering, so the filter's cost follows the preview size.
    if (previewMax) source = downscaled(*previewMax, source);

    // The cached image is used as F without checks; it must come from the same filter, adjustments
    // and previewMax.
    QImage filtered = cachedFiltered;
    if (filtered.isNull()) {
        NamedInterval interval("PreviewFilter");
        filtered = renderFilteredImage(input.filter, input.adjustments, source);
    }
    // Filled in before any cancellation check, so a cancelled render still hands back its filtered
    // image for reuse.
    result.filtered = filtered;
    if (cancel.isCancelled()) return result;

    LayerInputs layers;
    layers.source = source;
    // Normalised here because a cached image passed in may still carry a pending orientation.
    layers.filtered = normalizedOrientation(filtered);
    layers.mask = usableMask(subjectMaskOf(input));
    if (input.showStroke) {
        layers.outline = input.subjectStrokeOverlay;
        if (layers.outline.isNull() && input.strokeStyle != EditorStrokeStyle::none && !layers.mask.isNull()) {
            NamedInterval interval("PreviewStrokeOverlay");
            layers.outline = renderSubjectStrokeOverlay(layers.mask, input.strokeStyle, input.strokeWidth, cancel);
            // Set only when the outline is computed here; a supplied overlay is not echoed back.
            result.subjectOutline = layers.outline;
        }
    }
    if (cancel.isCancelled()) return result;

    NamedInterval interval("PreviewComposition");
    if (!buildBase(input, layers, cancel)) return result;
    result.preview = drawCompositionLayers(input, layers, cancel);
    // A cancellation during drawing nulls the preview even if a canvas came back.
    if (cancel.isCancelled()) result.preview = QImage();
    return result;
}

}  // namespace

void releaseCaches() {
    // The registered caches and releasers are emptied first, then the filter engine's compiled
    // tables.
    releaseRegisteredCaches();
    releaseFilterEngineCaches();
}

QImage renderFilteredImage(PhotoFilter filter, const PhotoAdjustments& adjustments, const QImage& image) {
    const QImage upright = normalizedOrientation(image);
    if (upright.isNull()) return upright;
    // The neutral short-cut skips the engine and returns the upright image itself.
    if (filter == PhotoFilter::none && adjustments.isNeutral()) return upright;
    EngineImage engineImage = EngineImage::fromImage(upright);
    // If the image cannot be converted for the engine, the unfiltered upright image is returned
    // instead of null.
    if (engineImage.isNull()) return upright;
    // The extent is taken before any effect, so the render has exactly the input's pixel size.
    const QRect extent = engineImage.extent();
    engineImage = applyAdjustments(adjustments, applyFilterChain(filter, engineImage));
    QImage rendered = engineImage.render(extent);
    if (rendered.isNull()) return upright;
    // The rendered image is given the input's scale, so point sizes match those of the source.
    rendered.setDevicePixelRatio(upright.devicePixelRatio());
    return rendered;
}

namespace {

// The saved print of a composed canvas: the part its window shows, in its frame.
QImage printOf(const QImage& composed, const EditorCompositionInput& input) {
    // Documents without a print offset are framed whole, with no crop.
    if (!input.printOffset) return applyFrame(composed, input.frameStyle);
    const QImage upright = normalizedOrientation(composed);
    const QSizeF points = upright.deviceIndependentSize();
    // The crop is computed in points from the frame's window aspect and the offset (0.5 per axis
    // is centred), then converted to pixels.
    const QRectF crop = printCropRect(points, printWindowAspect(points, input.frameStyle), *input.printOffset);
    const QRect pixels = printCropPixels(upright.size(), crop);
    // When the crop covers the whole image, no copy is made.
    QImage kept = pixels == upright.rect() ? upright : upright.copy(pixels);
    // An empty crop returns the composition unframed.
    if (kept.isNull()) return composed;
    kept.setDevicePixelRatio(upright.devicePixelRatio());
    // The photo's orientation, taken from its point size, chooses the frame artwork.
    return framedPrint(kept, input.frameStyle, isLandscapePrint(points));
}

}  // namespace

QImage composeEditedImage(const EditorCompositionInput& input, const CancellationToken& cancel) {
    // A cancellation before any work returns the framed source, not null; a cancellation after
    // this point returns null.
    if (cancel.isCancelled()) return printOf(input.source, input);
    LayerInputs layers;
    layers.source = input.source;
    layers.filtered = renderFilteredImage(input.filter, input.adjustments, input.source);
    layers.mask = usableMask(subjectMaskOf(input));
    if (input.showStroke) {
        layers.outline = input.subjectStrokeOverlay;
        if (layers.outline.isNull() && input.strokeStyle != EditorStrokeStyle::none && !layers.mask.isNull())
            layers.outline = renderSubjectStrokeOverlay(layers.mask, input.strokeStyle, input.strokeWidth, cancel);
    }
    if (!buildBase(input, layers, cancel)) return {};
    const QImage composed = drawCompositionLayers(input, layers, cancel);
    if (composed.isNull() || cancel.isCancelled()) return {};
    return printOf(composed, input);
}

PreviewResult renderEditorPreview(const EditorCompositionInput& input, std::optional<int> previewMax, const QImage& cachedFiltered,
                                  const CancellationToken& cancel) {
    NamedInterval interval(previewMax ? "InteractivePreviewRender" : "PreviewRender");
    return renderPreview(input, previewMax, cachedFiltered, cancel);
}

QImage renderSubjectStrokePreviewBase(const EditorCompositionInput& input, const QImage& cachedFiltered,
                                      const CancellationToken& cancel) {
    NamedInterval interval("SubjectStrokeBaseRender");
    // Only regions, the outline and stickers are stripped; the caption and the subject style stay
    // in the base.
    EditorCompositionInput base = input;
    base.regions.clear();
    base.showStroke = false;
    base.subjectStrokeOverlay = QImage();
    base.stickers.clear();
    return renderPreview(base, std::nullopt, cachedFiltered, cancel).preview;
}

}  // namespace tessivo::ImageComposer
