#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The edited photo as one value: everything the editor's tools change (filter, adjustments,
// regions, stickers, frame, subjects and their selection, the subject outline, the Nubra style,
// the caption, and the outline given to new regions). The store holds one document; an undo
// snapshot is a whole document; a render takes the source image and a document.
#include "types.h"

namespace tessivo {

struct EditorDocument {
    // The width of a new outline, the subject's and a region's (0…1).
    static constexpr double defaultOutlineWidth = 0.32;

    PhotoFilter selectedFilter = PhotoFilter::none;
    PhotoAdjustments photoAdjustments;
    QList<ColorRegion> colorRegions;
    QList<PhotoSticker> stickers;
    PhotoFrameStyle selectedFrameStyle = PhotoFrameStyle::none;
    // Subjects found in the photo, the selected ones, and the mask they make.
    QList<DetectedSubject> detectedSubjects;
    QSet<QUuid> selectedSubjectIDs;
    QImage subjectMask;
    QImage subjectStrokeOverlay;  // the drawn subject outline, derived; undo snapshots never keep it
    // The subject outline.
    bool showStroke = false;
    EditorStrokeStyle strokeStyle = EditorStrokeStyle::solid;
    double strokeWidth = defaultOutlineWidth;
    NubraStyle nubraStyle = NubraStyle::none;
    TextOverlay caption;
    // The outline a new region gets (the last one chosen for a region).
    bool regionShowStroke = true;
    EditorStrokeStyle regionStrokeStyle = EditorStrokeStyle::dash;
    double regionStrokeWidth = defaultOutlineWidth;
    // Where the photo sits in its print's window, 0…1 per axis (0.5 centred); it matters on the
    // axis on which the photo overflows the window. A new photo's document is centred; none is a
    // document stored before prints followed the photo's shape, which keeps saving the whole photo
    // (a stored document without this field reads as none).
    std::optional<QPointF> printOffset;

    bool operator==(const EditorDocument& o) const;
};

}  // namespace tessivo
