#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The print a photo becomes: portrait or landscape paper, the photo window on it, and the part of
// the photo that window shows. The editor's paper, the developing print, the saved file and the
// command line all take their geometry from here, so every screen shows the part that is saved.
//
// A plain print keeps the photo's own proportions between 9 : 16 and 16 : 9, so ordinary photos
// keep their whole picture; a wider or taller photo (a panorama, a long screenshot) gets the
// nearest of those two shapes and `offset` chooses the part kept. A framed print takes the window
// of the frame's artwork, portrait for portrait and square photos, landscape for landscape ones,
// and the photo fills that window the same way.
#include "document/enums.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

namespace tessivo {

// Proportions (width / height) of the widest and the tallest plain print.
inline constexpr double widestPrintAspect = 16.0 / 9.0;
inline constexpr double tallestPrintAspect = 9.0 / 16.0;
// The box the editor fits its paper into (points), and the plain paper's margin around the photo.
inline constexpr double printPaperBoxWidth = 337, printPaperBoxHeight = 499;
inline constexpr double plainPaperMargin = 8;
// Longest side of a framed print: never larger, and never smaller (a tiny photo is enlarged to it).
inline constexpr int largestFramedSide = 6000;
inline constexpr int smallestFramedSide = 1000;

// Photos wider than tall are printed on landscape paper.
bool isLandscapePrint(QSizeF photo);

// Width / height of the photo window for this photo and frame.
double printWindowAspect(QSizeF photo, PhotoFrameStyle frame);

// The largest part of the photo with the window's proportions, normalised to the photo. `offset`
// (0…1 per axis, clamped; 0.5 is centred) places it along the axis on which the photo overflows.
QRectF printCropRect(QSizeF photo, double windowAspect, QPointF offset);

// That part in pixels of an image of `pixels`: rounded, at least one pixel, inside the image.
QRect printCropPixels(QSize pixels, const QRectF& crop);

struct PrintLayout {
    bool landscape = false;
    PhotoFrameStyle frame = PhotoFrameStyle::none;
    QSizeF paper;   // points, fitted into the box
    QRectF window;  // the photo window on the paper, points
    QRectF crop;    // the part of the photo the window shows, normalised
};

// The print of a photo of this point size. `box` is the area the paper is fitted into.
PrintLayout printLayout(QSizeF photo, PhotoFrameStyle frame, QPointF offset,
                        QSizeF box = QSizeF(printPaperBoxWidth, printPaperBoxHeight));

// The paper of a document made before prints followed the photo: always the portrait box, the
// frame's window stretched over it, the photo centred by aspect fill (the saved file then held the
// whole photo, which such a document keeps doing).
PrintLayout legacyPrintLayout(QSizeF photo, PhotoFrameStyle frame,
                              QSizeF box = QSizeF(printPaperBoxWidth, printPaperBoxHeight));

// The layout as the screens read it: landscape, paperWidth, paperHeight, window (paper points),
// crop (normalised), movableX and movableY (the photo overflows the window on that axis).
QVariantMap printLayoutMap(const PrintLayout& layout);

// The saved print of an already cropped photo (its proportions are the window's): unframed, the
// photo itself; framed, the landscape or portrait artwork drawn from its vectors at the size
// whose window holds the photo at its own resolution (within the framed side limits), the photo
// in the window and the artwork over it.
QImage framedPrint(const QImage& photo, PhotoFrameStyle frame, bool landscape);

}  // namespace tessivo
