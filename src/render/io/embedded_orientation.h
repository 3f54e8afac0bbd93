#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF orientation of formats whose Qt readers do not report one: PNG (an eXIf chunk) and WebP
// (an EXIF chunk). JPEG's is reported by Qt's reader itself.
#include <QByteArray>

namespace tessivo {

// The orientation value 1…8 stored in the file's EXIF chunk; 1 when the file is neither PNG nor
// WebP, has no EXIF chunk or orientation, or stores a value outside 1…8.
int embeddedExifOrientation(const QByteArray& file);

}  // namespace tessivo
