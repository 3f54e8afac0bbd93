#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Fast PNG writing for saved photos: stripes of the image compressed in parallel into one valid
// file. The photo library saves transparent photos with it.
#include <QByteArray>
#include <QImage>

namespace tessivo {

// A PNG encoder that compresses horizontal stripes of the image on several threads at once.
//
// Each stripe is filtered and deflated on its own and ends on a byte boundary (a sync flush), so
// the stripes join into one valid zlib stream: a standard 8-bit RGBA (or RGB for opaque images)
// PNG that any decoder reads. Splitting costs a little compression at the stripe seams and saves
// most of the time on large prints, where a single zlib stream would keep one core busy for
// seconds. Pixels are stored exactly: decoding gives back the image's straight (unpremultiplied)
// colours.
//
// `level` is the zlib level (1 fastest … 9 smallest). Returns an empty array for a null image or
// when compression fails. Thread-safe; blocks until the file is complete.
QByteArray encodePng(const QImage& image, int level = 1);

}  // namespace tessivo
