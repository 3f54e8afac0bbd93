/*
 * Stub definitions: the style image is always a null image, and the grown mask is the input
 * unchanged.
 */
#include "nubra.h"

namespace tessivo {

QImage nubraStyleImage(NubraStyle, const QImage&, int, int) { return {}; }

QImage grownMask(const QImage& mask) { return mask; }

}  // namespace tessivo
