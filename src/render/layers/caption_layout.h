#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The caption's typography: its fonts by name, the paragraph style, fitting the text into its box
// and drawing it wrapped with an ellipsis. The composer and the caption item on the canvas draw
// with the same functions, so the preview and the saved photo agree.
#include "document/enums.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <optional>

namespace tessivo {

// The caption font's resource name ("ReenieBeanie", "fululingganhechati-Regular", …); reenie when absent.
QString captionFontName(std::optional<NubraTextFont> font);
// The installed family that stands for that name, or empty when none is installed.
QString installedCaptionFamily(std::optional<NubraTextFont> font);
// The caption font at `size` (points of the canvas, i.e. pixels at scale 1) for drawing on `device`
// (a 72-dpi reference when null); the medium-weight system font when the named font is missing.
QFont captionFont(std::optional<NubraTextFont> font, double size, const QPaintDevice* device = nullptr);

// Paragraph style shared by measuring and drawing: alignment, line wrapping (between words, or at
// any character for scripts without spaces and for words longer than the line), line spacing.
struct CaptionParagraph {
    TextOverlayAlignment alignment = TextOverlayAlignment::center;
    double lineSpacing = 1;  // extra space between lines
};
// Line spacing of a caption box of that height: max(height × 0.018, 1).
double captionLineSpacing(double boxHeight);

// Size of `text` (line breaks kept, wrapped within `width`), rounded up to integral bounds.
QSizeF measureCaptionText(const QString& text, const QFont& font, const CaptionParagraph& paragraph, double width,
                          const QPaintDevice* device = nullptr);

struct CaptionLayout {
    double fontSize = 0;
    double width = 0;
    double height = 0;
};

// Fits the text into the box: shrinks the font until its widest character fits the box width (× 0.96),
// then in steps until the wrapped text is at most maximumHeight tall (never below 30 % or 4).
CaptionLayout layoutCaption(const QString& text, std::optional<NubraTextFont> font, TextOverlayAlignment alignment,
                            double baseSize, double boxWidth, double boxHeight, double maximumHeight);

// Draws the text into `rect`: wrapped as measured, lines beyond the rectangle dropped and the last
// visible line ending in an ellipsis when text was dropped.
void drawCaptionText(QPainter& painter, const QString& text, std::optional<NubraTextFont> font, double size, const QColor& color,
                     const CaptionParagraph& paragraph, const QRectF& rect);

}  // namespace tessivo
