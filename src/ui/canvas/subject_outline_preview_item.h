#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The subject outline drawn live while the outline width slider moves, and the report that the
// final width can be committed. Outlines are rendered off the main thread; every completion of the
// render for the final width (an outline, no outline, or a mask that cannot have one) sets the
// interaction's `isSubjectWidthCommitReady`, on which the editor screen stores the width. A pending
// commit is dropped when the undo history or the tool changes before it is ready: the width
// belongs to a document that is gone, and would be stored without its undo step.
#include "app/tessivo_store.h"
#include "core/tasks.h"
#include "ui/editor/live_interactions.h"
#include "render/outlines/subject_stroke_preview_renderer.h"

#include <QPointer>
#include <QQuickPaintedItem>

namespace tessivo {

class SubjectOutlinePreviewItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(tessivo::StrokeWidthInteraction* interaction READ interaction WRITE setInteraction NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF cropOffset READ cropOffset WRITE setCropOffset NOTIFY inputsChanged)
    // A live outline is being shown (the width gesture is on the subject outline).
    Q_PROPERTY(bool isLive READ isLive NOTIFY liveChanged)
public:
    // Pause before a live render starts; a newer width replaces the waiting one.
    static constexpr qint64 renderDelayMs = 8;

    explicit SubjectOutlinePreviewItem(QQuickItem* parent = nullptr);
    ~SubjectOutlinePreviewItem() override;

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    StrokeWidthInteraction* interaction() const { return interaction_; }
    void setInteraction(StrokeWidthInteraction* interaction);
    QSizeF canvasSize() const { return canvasSize_; }
    void setCanvasSize(QSizeF size);
    QSizeF cropOffset() const { return cropOffset_; }
    void setCropOffset(QSizeF offset);
    bool isLive() const;

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void liveChanged();

private:
    void refresh();
    void complete(const Token& token, const QImage& image, const QUuid& commitRequest, double width);
    void dropPendingCommit();

    QPointer<TessivoStore> store_;
    QPointer<StrokeWidthInteraction> interaction_;
    QSizeF canvasSize_;
    QSizeF cropOffset_;
    SubjectStrokePreviewRenderer renderer_;
    Token renderToken_;
    QString requestedKey_;
    QImage outline_;
    bool wasLive_ = false;
};

}  // namespace tessivo
