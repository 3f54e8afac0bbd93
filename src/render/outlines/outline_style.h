#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the outline styles: the style table, the subject metric table, glyph stamping,
// and the style drawing that the subject renders (primary, along normals) have in common.
#include "core/tasks.h"
#include "document/enums.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <functional>
#include <optional>

namespace tessivo {

// Subject outline metrics in mask pixels (m = the shorter mask side, J = width clamped to 0…1).
struct SubjectStrokeMetrics {
    double widthValue = 0;  // J
    int lineThickness = 1;  // T
    int gap = 4;            // G, distance from the subject edge
    int dashHalfWidth = 1;  // d
    int dashOn = 6;
    int dashOff = 8;
    int dotRadius = 2;      // O
    int dotSpacing = 10;
    double glyphSize = 12;  // S
    int doubleLineWidth = 2;  // K
};
SubjectStrokeMetrics subjectStrokeMetrics(int maskWidth, int maskHeight, double width);

// How a style draws. The pixel code (subject outlines, their fallbacks, region outlines) switches
// on the family; a new style of an existing family is one entry in the style table.
enum class OutlineFamily { none, solid, dash, dotDash, doubleLine, glyph };

// One outline style's facts.
struct OutlineStyleParameters {
    EditorStrokeStyle style;
    OutlineFamily family;
    float outerRed, outerGreen, outerBlue;      // the outer line of a double style (white otherwise)
    const char* glyphAsset;                     // a glyph style's artwork ("img_stroke8"); empty otherwise
    QPainterPath (*glyphShape)(double size);    // drawn when the glyph artwork is missing
    const char* panelImage;                     // the outline panel's preview ("stroke2"); empty for none
};
// The entry of `style`; a style outside the table gives the entry of none.
const OutlineStyleParameters& outlineStyleParameters(EditorStrokeStyle style);
inline OutlineFamily outlineFamily(EditorStrokeStyle style) { return outlineStyleParameters(style).family; }

// White, and the outer colour of the double styles.
QColor strokeOuterColor(EditorStrokeStyle style);
inline bool isGlyphStyle(EditorStrokeStyle s) { return outlineFamily(s) == OutlineFamily::glyph; }

// Draws a style's glyph (the "img_stroke8/9/10" artwork, or the fallback shape in alternating
// white and light grey) centred on points, at one size.
class GlyphStamp {
public:
    GlyphStamp(EditorStrokeStyle style, double size);
    // With the given artwork; a null image draws the fallback shape.
    GlyphStamp(EditorStrokeStyle style, double size, const QImage& artwork);
    void draw(QPainter& painter, QPointF centre, int index) const;
    bool usesArtwork() const { return !image_.isNull(); }

private:
    double size_;
    QImage image_;       // artwork pre-scaled to the glyph size, or null
    QPainterPath shape_;  // fallback shape around the origin
};

// The artwork of a glyph style through the 3-entry glyph cache; null when missing.
QImage glyphArtwork(EditorStrokeStyle style);

// Closed polylines around the subject at a distance from its edge.
using OutlineLinesAt = std::function<QList<QList<QPointF>>(double distance)>;

// Draws the subject outline of `style` from the lines the source gives per distance. Returns
// none when cancelled, else whether anything was drawn.
std::optional<bool> drawSubjectStyle(QPainter& painter, EditorStrokeStyle style, const SubjectStrokeMetrics& metrics,
                                     const OutlineLinesAt& linesAt, const CancellationToken& cancel);

// The second and third ways of drawing a subject outline, used when the one before draws nothing:
// the ungrown contours moved out along their normals, and stamping from the mask's edge pixels.
// Null when nothing is drawn or when cancelled.
QImage renderSubjectStrokeAlongNormals(const QImage& mask, const QString& maskKey, EditorStrokeStyle style,
                                       const SubjectStrokeMetrics& metrics, const CancellationToken& cancel);
QImage paintSubjectStrokeFromEdges(const QByteArray& pixels, int width, int height, EditorStrokeStyle style,
                                   const SubjectStrokeMetrics& metrics, const CancellationToken& cancel);

// A transparent ARGB canvas, and a painter set up for it (antialiased, smooth images).
QImage transparentCanvas(int width, int height);
void prepareStrokePainter(QPainter& painter);

// Region outlines: the line width unit L = max(W, H) × relative width of the slider value, and
// the pen of the single-line styles (solid, dash, dotDash).
double regionStrokeUnit(double width, double canvasWidth, double canvasHeight);
QPen regionStrokePen(EditorStrokeStyle style, double unit);

// Pens with round caps and joins; dash lengths are absolute (not in pen widths).
QPen roundPen(const QColor& color, double width);
QPen dashedPen(const QColor& color, double width, double on, double off);

}  // namespace tessivo
