#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Output images for the engine with recycled large pixel buffers, so that repeated full-size
// renders do not map fresh memory each time.
#include <QImage>

namespace tessivo::engine {

// A new image for the engine's output. Large pixel buffers are recycled: a released buffer is
// kept (two at most) and handed to the next image of the same byte size, which spares the kernel
// from mapping and zeroing fresh pages for every 12-megapixel render. Contents are undefined.
QImage newImage(QSize size, QImage::Format format);

// Frees the kept buffers (part of the engine's caches).
void releaseImageBuffers();

}  // namespace tessivo::engine
