#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Where the photo sits in its print's window (0…1 per axis, 0.5 centred): the saved image is
    // the part of the composition the window shows, framed by the artwork of the photo's
    // orientation (print_layout.h). None for a document from before prints: the whole composition
    // is saved, and a frame takes it by aspect fill into its portrait window.
    std::optional<QPointF> printOffset;
};

}  // namespace tessivo
