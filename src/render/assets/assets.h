#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The app's artwork and fonts by name: SVG and raster resources compiled into the binary,
// rasterised on demand and cached, the symbol icons the screens draw, and the caption fonts. Every
// layer that draws artwork (frames, stickers, Nubra, outline glyphs) and the QML image provider
// read resources through here.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tessivo::Assets {

// The application's image resources, found by name ("Frame1", "sticker_3", "logo", …).
// Sources are SVG files compiled into the binary (a few raster files too); they are rasterised
// on first use and cached (thread-safe). A null image when the resource does not exist.
QImage image(const QString& name);
// The same resource rasterised at `pixelSize` (stretched to it; use naturalSize() to keep the
// aspect). An empty size means the natural size.
QImage image(const QString& name, const QSize& pixelSize);
// Draws the resource into `target` (stretched to it): an SVG source as vectors at the resolution of
// the painter's device, so a large print stays sharp and nothing large is cached; a raster source
// resampled. False when the resource does not exist or cannot be drawn.
bool draw(const QString& name, QPainter& painter, const QRectF& target);
bool exists(const QString& name);
// The size the resource is drawn at by image(name); empty when it does not exist.
QSize naturalSize(const QString& name);
// Every image resource name, sorted.
QStringList names();

// Icons named like the platform symbols the screens use ("chevron.left", "xmark", "trash.fill").
// Drawn as a square of `pixelSize` in `color` (alpha of the colour applies). Null when unknown.
QImage icon(const QString& symbolName, int pixelSize = 64, const QColor& color = Qt::white);
bool hasIcon(const QString& symbolName);
QStringList iconNames();

// Caption fonts: the installed family that stands for a font resource name ("ReenieBeanie",
// "LRWFZYSS", …), empty when none of its faces is installed.
QString fontFamily(const QString& fontName);
// The caption font at a pixel size; when no face of that name is installed, the system font of
// the same size with medium weight.
QFont font(const QString& fontName, qreal pixelSize);
// Makes the font resource names usable as family names anywhere (QFont, QML font.family).
void installFontSubstitutions();

}  // namespace tessivo::Assets
