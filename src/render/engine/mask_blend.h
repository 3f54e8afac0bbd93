#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's mask kernels: the mono look as a luma curve, and the blend of two images through a
// grey mask (colour keep, regions, subject styles). ImageComposer's blend functions call these.
#include <QImage>

namespace tessivo::engine {

// "CIPhotoEffectMono" as its own kernel: the look depends on the luma alone, so it is a 4097-entry
// curve of a fixed-point luma (a weighted sum of the 8-bit channels, exact for white). Format_RGB32/ARGB32
// in and out, alpha kept.
QImage renderMono(const QImage& image);

// "CIBlendWithMask" on encoded values: out = background + (foreground − background) × m / 255 per
// channel (alpha too). All three the same size; foreground and background Format_RGB32/ARGB32,
// mask Format_Grayscale8.
QImage renderMaskBlend(const QImage& mask, const QImage& foreground, const QImage& background);

// renderMaskBlend(mask, image, renderMono(image)) in one pass.
QImage renderColourKeep(const QImage& mask, const QImage& image);

}  // namespace tessivo::engine
