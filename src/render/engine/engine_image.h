#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// EngineImage, the filter engine's image: a source bitmap and the recipe of effects to apply,
// rendered on demand. The film looks, the adjustments and the camera's live filter all go through
// it.
#include "step.h"

#include <QImage>
#include <vector>

namespace tessivo::engine {

// An image of the filter engine: a source bitmap plus the recipe of effects to apply to it.
// Nothing is computed until render(); appending effects is cheap. Its extent is the source's pixel
// rectangle, changed only by crops.
class EngineImage {
public:
    EngineImage() = default;
    // Null for a null image. Sources are held in Format_RGB32, or Format_ARGB32 when they have alpha.
    static EngineImage fromImage(const QImage& image);

    bool isNull() const { return source_.isNull(); }
    QRect extent() const { return extent_; }
    const QImage& source() const { return source_; }
    const std::vector<Step>& steps() const { return steps_; }

    EngineImage applying(Step step) const;
    EngineImage cropped(const QRect& rect) const;

    // The pixels of `rect` (within the extent) with every effect applied; null when there is
    // nothing to render. The result has the source's format and scale 1.
    QImage render(const QRect& rect) const;
    QImage render() const { return render(extent_); }

private:
    QImage source_;
    QRect extent_;
    std::vector<Step> steps_;
};

// Drops the compiled tables (the engine's internal caches).
void clearEngineCaches();
// Number of compiled tables held (tests).
int cachedTableCount();

}  // namespace tessivo::engine
