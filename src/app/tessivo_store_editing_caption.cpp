// SPDX-License-Identifier: GPL-3.0-or-later
// Editing operations of the caption and the subjects.
#include "tessivo_store.h"

#include "usage_events.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

// Slider and pinch changes this small are noise.
constexpr double captionGestureTolerance = 0.002 + 1e-9;
// Caption moves whose distance in unit photo coordinates is at most this are dropped by
// moveCaption, so a still finger records no undo step.
constexpr double captionMoveTolerance = 0.001;
// Passed to editDocument as delayMs for the subject output render that each brush change asks for.
constexpr qint64 entityBrushOutputDelayMs = 70;

// NaN and infinities give the fallback; setCaptionColor uses 0 for each colour channel and 1 for
// alpha.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// ---- Caption ----------------------------------------------------------------------------------------

void TessivoStore::beginCaptionEditing() {
    // A second call while editing returns here, so the caption and nubraTextHasPushedSnapshot keep
    // their state for the session already open.
    if (m_isNubraTextEditing) return;
    TextOverlay caption = m_document.caption;
    caption.isVisible = true;
    const bool placed = caption.position.has_value();
    // A caption never placed starts at the centre of the selected subject's bounds when there is
    // one; a placed caption keeps its position.
    if (!placed && m_selectedSubjectBounds) caption.position = m_selectedSubjectBounds->center();
    // A photo cut by its print's window: a caption not placed yet starts inside the visible part
    // (at the subject when it is there), as wide as on a photo the window shows whole.
    const QRectF visible = visiblePhotoRect();
    // The 1e-6 tolerance makes a window that shows the whole photo count as uncut, so only cropped
    // prints move a new caption.
    if (!placed && (visible.width() < 1 - 1e-6 || visible.height() < 1 - 1e-6)) {
        // Strips 20% of the visible size from each side. Example: visible x 0.2 to 0.8 and y 0 to
        // 1 gives inner x 0.32 to 0.68 and y 0.2 to 0.8.
        const QRectF inner = visible.marginsRemoved(QMarginsF(visible.width(), visible.height(), visible.width(), visible.height()) * 0.2);
        const QPointF wanted = caption.position.value_or(visible.center());
        caption.position = QPointF(std::clamp(wanted.x(), inner.left(), inner.right()), std::clamp(wanted.y(), inner.top(), inner.bottom()));
        // Only an empty caption is resized: the default layout width scaled by the visible width,
        // so a window 0.6 wide gives 0.6 of the default.
        if (caption.content.trimmed().isEmpty()) caption.setLayoutWidth(TextOverlay().layoutWidth * visible.width());
    }
    setTextOverlay(caption);
    setIsNubraTextSelected(false);
    // Cleared so that the first text commit of this session records its own undo step through
    // gestureStep.
    nubraTextHasPushedSnapshot = false;
    setIsNubraTextEditing(true);
    requestEditorPreviewRender();
}

void TessivoStore::commitCaptionText(const QString& text) {
    // Truncation comes before editDocument, so text past captionMaximumCharacters that differs
    // only in the cut part counts as no change.
    const QString content = truncatedToCharacters(text, captionMaximumCharacters);
    editDocument([&](EditorDocument& d) { d.caption.content = content; },
                 {.render = EditRender::none, .gestureStep = &nubraTextHasPushedSnapshot});
    // Editing hid the caption from the preview: it comes back whether or not the text changed.
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    requestEditorPreviewRender();
}

void TessivoStore::endCaptionTextEditing() {
    // Reports the committed content, then clears the flag so the next session's first commit
    // records a fresh step.
    UsageEvents::nubraTextEdit(analytics_, m_document.caption.content);
    nubraTextHasPushedSnapshot = false;
}

void TessivoStore::setCaptionFont(NubraTextFont font) {
    editDocument([&](EditorDocument& d) { d.caption.font = font; });
}

void TessivoStore::setCaptionVisible(bool visible) {
    if (visible == m_document.caption.isVisible) return;
    // Hiding also drops the caption selection, since selectCaption refuses a hidden caption.
    if (!visible) setIsNubraTextSelected(false);
    editDocument([&](EditorDocument& d) { d.caption.isVisible = visible; });
}

void TessivoStore::selectCaption() {
    // Only a visible caption with content can be selected; selecting it clears any region and
    // sticker selection.
    if (m_document.caption.content.isEmpty() || !m_document.caption.isVisible) return;
    setIsNubraTextSelected(true);
    clearCanvasSelection();
}

void TessivoStore::deselectCaption() { setIsNubraTextSelected(false); }

void TessivoStore::moveCaption(double x, double y) {
    TextOverlay caption = m_document.caption;
    caption.setPosition(QPointF(x, y));  // clamps each axis to −0.25 … 1.25
    // A caption with no position yet always commits its first move; after that the tolerance
    // compares clamped positions.
    if (m_document.caption.position && QLineF(*m_document.caption.position, *caption.position).length() <= captionMoveTolerance) return;
    // The canvas draws the moving caption itself.
    editDocument([&](EditorDocument& d) { d.caption = caption; }, {.render = EditRender::none, .gestureStep = &nubraTextMoveHasPushedSnapshot});
}

void TessivoStore::setCaptionLayoutWidth(double width) {
    TextOverlay caption = m_document.caption;
    caption.setLayoutWidth(width);
    // Compared after setLayoutWidth has applied its limits, so dragging past a limit changes
    // nothing and records nothing.
    if (std::abs(caption.layoutWidth - m_document.caption.layoutWidth) <= captionGestureTolerance) return;
    editDocument([&](EditorDocument& d) { d.caption = caption; },
                 {.render = EditRender::none, .gestureStep = &nubraTextLayoutWidthHasPushedSnapshot});
}

void TessivoStore::setCaptionScale(double scale) {
    TextOverlay caption = m_document.caption;
    caption.setScale(scale);
    if (std::abs(caption.scale - m_document.caption.scale) <= captionGestureTolerance) return;
    editDocument([&](EditorDocument& d) { d.caption = caption; }, {.render = EditRender::none, .gestureStep = &nubraTextScaleHasPushedSnapshot});
}

void TessivoStore::setCaptionColor(double red, double green, double blue, double alpha) {
    const TextOverlayColor color{finiteOr(red, 0), finiteOr(green, 0), finiteOr(blue, 0), finiteOr(alpha, 1)};
    // Unlike moves and resizes, colour changes keep the default render, so the preview is redrawn.
    editDocument([&](EditorDocument& d) { d.caption.color = color; }, {.gestureStep = &nubraTextColorHasPushedSnapshot});
}

void TessivoStore::setCaptionAlignment(TextOverlayAlignment alignment) {
    editDocument([&](EditorDocument& d) { d.caption.alignment = alignment; });
}

// ---- Subjects -----------------------------------------------------------------------------------------

void TessivoStore::toggleSubject(const QUuid& id) {
    if (!hasSubject(id)) return;
    editDocument(
        [&](EditorDocument& d) {
            // remove returns false when the id was not selected, so the insert makes this a
            // toggle.
            if (!d.selectedSubjectIDs.remove(id)) d.selectedSubjectIDs.insert(id);
        },
        {.render = EditRender::subjectOutput});
}

void TessivoStore::deleteSubject(const QUuid& id) {
    // No hasSubject check: editDocument's change test keeps an unknown id from recording a step.
    editDocument(
        [&](EditorDocument& d) {
            d.detectedSubjects.removeIf([&](const DetectedSubject& s) { return s.id == id; });
            d.selectedSubjectIDs.remove(id);
        },
        {.render = EditRender::subjectOutput});
}

void TessivoStore::clearSubjectSelection() {
    editDocument([&](EditorDocument& d) { d.selectedSubjectIDs.clear(); }, {.render = EditRender::subjectOutput});
}

bool TessivoStore::applyEntityBrush(const QList<QPointF>& points) {
    // False means the stroke could not touch any subject: identification is running, there are no
    // points or no subjects.
    if (m_isIdentifyingEntity || points.isEmpty() || m_document.detectedSubjects.isEmpty()) return false;
    QSet<QUuid> hit;
    for (const auto& subject : m_document.detectedSubjects)
        if (std::any_of(points.begin(), points.end(), [&](const QPointF& p) { return subject.hitTestMask.hits(p); }))
            hit.insert(subject.id);
    // The brush only adds subjects to the selection and never removes one.
    const QSet<QUuid> selection = m_document.selectedSubjectIDs + hit;
    // No change still returns true when the stroke touched subjects that were already selected.
    if (selection == m_document.selectedSubjectIDs) return !hit.isEmpty();
    editDocument([&](EditorDocument& d) { d.selectedSubjectIDs = selection; },
                 {.render = EditRender::subjectOutput, .delayMs = entityBrushOutputDelayMs, .gestureStep = &entityBrushHasPushedSnapshot});
    return true;
}

}  // namespace tessivo
