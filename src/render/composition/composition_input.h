#pragma once
// EditorCompositionInput, the value every render of an edited photo takes: the source image and
// everything the user has edited on it. The store builds one per render; the command line builds
// one from its options.
#include "document/types.h"

namespace tessivo {

// The complete, immutable description of one edited photo that every render takes.
struct EditorCompositionInput {
    QImage source;
    PhotoFilter filter = PhotoFilter::none;
    PhotoAdjustments adjustments;
    QList<ColorRegion> regions;
    QList<PhotoSticker> stickers;
    PhotoFrameStyle frameStyle = PhotoFrameStyle::none;
    QList<DetectedSubject> detectedSubjects;
    QSet<QUuid> selectedSubjectIDs;
    QImage subjectMask;           // null when absent: derived from the selected subjects
    QImage subjectStrokeOverlay;  // null when absent
    bool showStroke = false;
    EditorStrokeStyle strokeStyle = EditorStrokeStyle::solid;
    double strokeWidth = 0.32;
    NubraStyle nubraStyle = NubraStyle::none;
    QString nubraText;
    bool nubraTextIsVisible = true;
    TextOverlayColor nubraTextColor;
    std::optional<NubraTextFont> nubraTextFont = NubraTextFont::reenie;
    double nubraTextScale = 1.0;
    double nubraTextLayoutWidth = 0.36;
    TextOverlayAlignment nubraTextAlignment = TextOverlayAlignment::center;
    std::optional<QPointF> nubraTextPosition;
    bool showOriginalImage = false;
};

}  // namespace tessivo
