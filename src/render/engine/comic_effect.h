#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The comic look as its own neighbourhood kernel (it cannot be a colour table); the engine runs it
// when a recipe holds the comic step.
#include <QImage>

namespace tessivo::engine {

// "CIComicEffect" on a Format_RGB32 / Format_ARGB32 image (alpha kept); see comic_effect.cpp.
QImage renderComicEffect(const QImage& image);

}  // namespace tessivo::engine
