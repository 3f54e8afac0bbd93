#pragma once
#include <QImage>

namespace tessivo::engine {

// "CIComicEffect" on a Format_RGB32 / Format_ARGB32 image (alpha kept); see comic_effect.cpp.
QImage renderComicEffect(const QImage& image);

}  // namespace tessivo::engine
