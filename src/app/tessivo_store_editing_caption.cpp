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
constexpr double captionMoveTolerance = 0.001;
constexpr qint64 entityBrushOutputDelayNs = 70'000'000;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// ---- Caption ----------------------------------------------------------------------------------------

void TessivoStore::beginCaptionEditing() {
    if (m_isNubraTextEditing) return;
    TextOverlay caption = m_textOverlay;
    caption.isVisible = true;
    if (!caption.position && m_selectedSubjectBounds) caption.position = m_selectedSubjectBounds->center();
    setTextOverlay(caption);
    setIsNubraTextSelected(false);
    nubraTextHasPushedSnapshot = false;
    setIsNubraTextEditing(true);
    requestEditorPreviewRender();
}

void TessivoStore::commitCaptionText(const QString& text) {
    const QString content = truncatedToCharacters(text, captionMaximumCharacters);
    if (content != m_textOverlay.content && !nubraTextHasPushedSnapshot) {
        pushSnapshot();
        nubraTextHasPushedSnapshot = true;
    }
    TextOverlay caption = m_textOverlay;
    caption.content = content;
    setTextOverlay(caption);
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    requestEditorPreviewRender();
}

void TessivoStore::endCaptionTextEditing() {
    UsageEvents::nubraTextEdit(analytics_, m_textOverlay.content);
    nubraTextHasPushedSnapshot = false;
}

void TessivoStore::setCaptionFont(NubraTextFont font) {
    if (rawValue(font) == rawValue(m_textOverlay.font)) return;
    pushSnapshot();
    TextOverlay caption = m_textOverlay;
    caption.font = font;
    setTextOverlay(caption);
    requestEditorPreviewRender();
}

void TessivoStore::setCaptionVisible(bool visible) {
    if (visible == m_textOverlay.isVisible) return;
    pushSnapshot();
    TextOverlay caption = m_textOverlay;
    caption.isVisible = visible;
    setTextOverlay(caption);
    if (!visible) setIsNubraTextSelected(false);
    requestEditorPreviewRender();
}

void TessivoStore::selectCaption() {
    if (m_textOverlay.content.isEmpty() || !m_textOverlay.isVisible) return;
    setIsNubraTextSelected(true);
    clearCanvasSelection();
}

void TessivoStore::deselectCaption() { setIsNubraTextSelected(false); }

void TessivoStore::moveCaption(double x, double y) {
    TextOverlay caption = m_textOverlay;
    caption.setPosition(QPointF(x, y));  // clamps each axis to −0.25 … 1.25
    if (m_textOverlay.position && QLineF(*m_textOverlay.position, *caption.position).length() <= captionMoveTolerance) return;
    if (!nubraTextMoveHasPushedSnapshot) {
        pushSnapshot();
        nubraTextMoveHasPushedSnapshot = true;
    }
    setTextOverlay(caption);
}

void TessivoStore::setCaptionLayoutWidth(double width) {
    TextOverlay caption = m_textOverlay;
    caption.setLayoutWidth(width);
    if (std::abs(caption.layoutWidth - m_textOverlay.layoutWidth) <= captionGestureTolerance) return;
    if (!nubraTextLayoutWidthHasPushedSnapshot) {
        pushSnapshot();
        nubraTextLayoutWidthHasPushedSnapshot = true;
    }
    setTextOverlay(caption);
}

void TessivoStore::setCaptionScale(double scale) {
    TextOverlay caption = m_textOverlay;
    caption.setScale(scale);
    if (std::abs(caption.scale - m_textOverlay.scale) <= captionGestureTolerance) return;
    if (!nubraTextScaleHasPushedSnapshot) {
        pushSnapshot();
        nubraTextScaleHasPushedSnapshot = true;
    }
    setTextOverlay(caption);
}

void TessivoStore::setCaptionColor(double red, double green, double blue, double alpha) {
    const TextOverlayColor color{finiteOr(red, 0), finiteOr(green, 0), finiteOr(blue, 0), finiteOr(alpha, 1)};
    if (color == m_textOverlay.color) return;
    if (!nubraTextColorHasPushedSnapshot) {
        pushSnapshot();
        nubraTextColorHasPushedSnapshot = true;
    }
    TextOverlay caption = m_textOverlay;
    caption.color = color;
    setTextOverlay(caption);
    requestEditorPreviewRender();
}

void TessivoStore::setCaptionAlignment(TextOverlayAlignment alignment) {
    if (rawValue(alignment) == rawValue(m_textOverlay.alignment)) return;
    pushSnapshot();
    TextOverlay caption = m_textOverlay;
    caption.alignment = alignment;
    setTextOverlay(caption);
    requestEditorPreviewRender();
}

// ---- Subjects -----------------------------------------------------------------------------------------

void TessivoStore::toggleSubject(const QUuid& id) {
    if (!hasSubject(id)) return;
    QSet<QUuid> selection = m_selectedSubjectIDs;
    if (!selection.remove(id)) selection.insert(id);
    pushSnapshot();
    setSelectedSubjectIDs(selection);
    scheduleSubjectOutputRender(0);
}

void TessivoStore::deleteSubject(const QUuid& id) {
    if (!hasSubject(id)) return;
    pushSnapshot();
    QList<DetectedSubject> subjects = m_detectedSubjects;
    subjects.removeIf([&](const DetectedSubject& s) { return s.id == id; });
    setDetectedSubjects(subjects);
    QSet<QUuid> selection = m_selectedSubjectIDs;
    selection.remove(id);
    setSelectedSubjectIDs(selection);
    scheduleSubjectOutputRender(0);
}

void TessivoStore::clearSubjectSelection() {
    if (m_selectedSubjectIDs.isEmpty()) return;
    pushSnapshot();
    setSelectedSubjectIDs({});
    scheduleSubjectOutputRender(0);
}

bool TessivoStore::applyEntityBrush(const QList<QPointF>& points) {
    if (m_isIdentifyingEntity || points.isEmpty() || m_detectedSubjects.isEmpty()) return false;
    QSet<QUuid> hit;
    for (const auto& subject : m_detectedSubjects)
        if (std::any_of(points.begin(), points.end(), [&](const QPointF& p) { return subject.hitTestMask.hits(p); }))
            hit.insert(subject.id);
    const QSet<QUuid> selection = m_selectedSubjectIDs + hit;
    if (selection == m_selectedSubjectIDs) return !hit.isEmpty();
    if (!entityBrushHasPushedSnapshot) {
        pushSnapshot();
        entityBrushHasPushedSnapshot = true;
    }
    setSelectedSubjectIDs(selection);
    scheduleSubjectOutputRender(entityBrushOutputDelayNs);
    return true;
}

}  // namespace tessivo
