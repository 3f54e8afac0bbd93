#pragma once
#include "document/enums.h"

#include <QImage>

namespace tessivo {

// The style's artwork filling a W × H canvas for the subject mask; null when none.
QImage nubraStyleImage(NubraStyle style, const QImage& subjectMask, int width, int height);

// The subject mask grown for the style blend.
QImage grownMask(const QImage& mask);

}  // namespace tessivo
