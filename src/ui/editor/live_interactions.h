#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The live gesture values of the editor (outline width, caption scale, caption colour), shared by
// the panels and the canvas while a gesture lasts, before the store is written once at its end.
#include "document/types.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <QVariant>
#include <optional>
#include <utility>

namespace tessivo {

// Live values of the editor's gestures, shared by the editor screen, its panels and the canvas on
// the paper: while a slider or pinch moves, the value lives here and is drawn from here; the store
// is written once when the gesture ends (one undo step per gesture). All of them live on the main
// thread and belong to the editor screen.

// The outline width slider: the regions being changed (empty: the subject outline), the live
// width, and the hand-over of a subject width commit to the screen once the live outline at the
// final width has been drawn.
class StrokeWidthInteraction : public QObject {
    Q_OBJECT
    // Ids of the regions whose outline width is being changed, as strings (QML reads them).
    Q_PROPERTY(QStringList regionIDs READ regionIDStrings NOTIFY changed)
    // The live width; undefined while none is set.
    Q_PROPERTY(QVariant width READ widthValue NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool isAwaitingSubjectCommit READ isAwaitingSubjectCommit NOTIFY changed)
    Q_PROPERTY(QUuid subjectWidthCommitRequest READ subjectWidthCommitRequest NOTIFY changed)
    Q_PROPERTY(bool isSubjectWidthCommitReady READ isSubjectWidthCommitReady WRITE setIsSubjectWidthCommitReady NOTIFY
                   isSubjectWidthCommitReadyChanged)
public:
    using QObject::QObject;

    const QSet<QUuid>& regionIDs() const { return regionIDs_; }
    QStringList regionIDStrings() const;
    std::optional<double> width() const { return width_; }
    QVariant widthValue() const { return width_ ? QVariant(*width_) : QVariant(); }
    bool isActive() const { return isActive_; }
    bool isAwaitingSubjectCommit() const { return isAwaitingSubjectCommit_; }
    QUuid subjectWidthCommitRequest() const { return subjectWidthCommitRequest_; }
    bool isSubjectWidthCommitReady() const { return isSubjectWidthCommitReady_; }
    void setIsSubjectWidthCommitReady(bool ready);

    // Plain fields of the commit protocol (not observed).
    std::optional<int> subjectCommitPreviewGeneration;
    std::optional<std::pair<EditorStrokeStyle, double>> pendingSubjectWidthCommit;

    // A width drag begins over these regions (empty: the subject outline).
    void begin(const QSet<QUuid>& regionIDs);
    Q_INVOKABLE void beginForRegionStrings(const QStringList& regionIDs);
    Q_INVOKABLE void setLiveWidth(double width);
    // The drag ended on a subject width that differs from the stored one: the live outline renders
    // the final width and reports back through `isSubjectWidthCommitReady`.
    void awaitSubjectCommit(EditorStrokeStyle style, double width);
    Q_INVOKABLE void awaitSubjectCommit(int style, double width) { awaitSubjectCommit(EditorStrokeStyle(style), width); }
    // Back to idle: no regions, no width, nothing pending.
    Q_INVOKABLE void reset();

    // The editor screen's side of a subject width commit. Takes the pending width (and clears the
    // ready flag); undefined when nothing is pending.
    Q_INVOKABLE QVariant takePendingSubjectWidth();
    // After the commit: wait on the canvas until a preview newer than `generation` arrives.
    Q_INVOKABLE void awaitPreviewAfter(int generation);
    // True once `generation` is newer than the one awaited (the committed outline is in the preview).
    Q_INVOKABLE bool isPreviewAwaitedBy(int generation) const;

signals:
    void changed();
    void isSubjectWidthCommitReadyChanged();

private:
    QSet<QUuid> regionIDs_;
    std::optional<double> width_;
    bool isActive_ = false;
    bool isAwaitingSubjectCommit_ = false;
    QUuid subjectWidthCommitRequest_;
    bool isSubjectWidthCommitReady_ = false;
};

// The caption size slider's live value; undefined while none is set.
class NubraTextScaleInteraction : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue RESET clear NOTIFY valueChanged)
public:
    using QObject::QObject;
    QVariant value() const { return value_ ? QVariant(*value_) : QVariant(); }
    std::optional<double> scale() const { return value_; }
    void setValue(const QVariant& value);
    Q_INVOKABLE void clear() { setValue(QVariant()); }
signals:
    void valueChanged();

private:
    std::optional<double> value_;
};

// The caption colour being previewed from the colour grid; undefined while none is set. QML
// passes the colour as a `color`.
class NubraTextColorInteraction : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue RESET clear NOTIFY valueChanged)
public:
    using QObject::QObject;
    QVariant value() const;
    std::optional<TextOverlayColor> color() const { return value_; }
    void setValue(const QVariant& value);
    void setColor(std::optional<TextOverlayColor> color);
    Q_INVOKABLE void clear() { setColor(std::nullopt); }
signals:
    void valueChanged();

private:
    std::optional<TextOverlayColor> value_;
};

}  // namespace tessivo
