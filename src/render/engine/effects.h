#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's named effects (colour controls, exposure, vibrance, white balance, the photo looks,
// sepia, vignette, posterize, comic): each a function returning one Step that the film looks and
// adjustments append to an EngineImage.
#include "step.h"

#include <QPointF>

namespace tessivo::engine {

// The engine's built-in effects, by the names the filter chains use. Each returns one Step; the
// definition of what it does to a pixel is written next to its implementation (effects.cpp,
// photo_effects.cpp, white_balance.cpp, comic_effect.cpp).

// "CIColorControls": saturation (1 = unchanged), brightness (0), contrast (1).
Step colorControls(float saturation, float brightness, float contrast);
// "CIExposureAdjust": exposure value in stops (linear light × 2^ev).
Step exposureAdjust(float ev);
// "CIVibrance": amount −1…1.
Step vibrance(float amount);
// "CITemperatureAndTint": white balance from `neutral` to `targetNeutral` (kelvin, tint).
Step temperatureAndTint(QPointF neutral, QPointF targetNeutral);
// "CISepiaTone": intensity 0…1.
Step sepiaTone(float intensity);
// "CIColorPosterize": levels per channel.
Step colorPosterize(int levels);
// "CIVignette": darkening towards the rim; radius in pixels, centred on the image.
Step vignette(float intensity, float radius);
// "CIComicEffect".
Step comicEffect();
// Crop to a pixel rectangle.
Step crop(const QRect& rect);

// "CIPhotoEffect…" looks.
enum class PhotoEffect { chrome, fade, instant, mono, noir, process, tonal, transfer };
Step photoEffect(PhotoEffect effect);
// The look as a plain colour function (also used directly by the mono kernel).
Rgb photoEffectColor(PhotoEffect effect, const Rgb& c);

// The 3 × 3 matrix (row-major, linear sRGB) of the temperature and tint adaptation.
struct Matrix3 {
    float m[9];
};
Matrix3 temperatureTintMatrix(QPointF neutral, QPointF targetNeutral);
// CIE 1931 xy chromaticity of a white given as (kelvin, tint) along the Planckian locus.
QPointF whiteChromaticity(double kelvin, double tint);

}  // namespace tessivo::engine
