// SPDX-License-Identifier: GPL-3.0-or-later
// Equality of whole documents, with images compared by identity (shared pixels), never by pixels.
#include "editor_document.h"

namespace tessivo {

namespace {
// Two images count as the same only when their cache keys match and both agree on being null, so a
// copy that still shares pixels compares equal while a separately made image with the same pixels
// does not.
bool sameImage(const QImage& a, const QImage& b) { return a.cacheKey() == b.cacheKey() && a.isNull() == b.isNull(); }
}  // namespace

bool EditorDocument::operator==(const EditorDocument& o) const {
    // Every field takes part, the derived stroke overlay included. A field added to EditorDocument
    // must be added here, or two documents that differ only in it compare equal. printOffset
    // compares optionals, so none equals only none.
    return selectedFilter == o.selectedFilter && photoAdjustments == o.photoAdjustments && colorRegions == o.colorRegions &&
           stickers == o.stickers && selectedFrameStyle == o.selectedFrameStyle && detectedSubjects == o.detectedSubjects &&
           selectedSubjectIDs == o.selectedSubjectIDs && sameImage(subjectMask, o.subjectMask) &&
           sameImage(subjectStrokeOverlay, o.subjectStrokeOverlay) && showStroke == o.showStroke &&
           strokeStyle == o.strokeStyle && strokeWidth == o.strokeWidth && nubraStyle == o.nubraStyle && caption == o.caption &&
           regionShowStroke == o.regionShowStroke && regionStrokeStyle == o.regionStrokeStyle &&
           regionStrokeWidth == o.regionStrokeWidth && printOffset == o.printOffset;
}

}  // namespace tessivo
