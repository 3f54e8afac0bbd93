// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas controller: store wiring, the list models and the object gestures of regions and
// stickers (the caption's gestures are in canvas_controller_caption.cpp).
#include "canvas_controller.h"

#include "app/tessivo_store.h"
#include "render/layers/sticker_images.h"
#include "ui/editor/live_interactions.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivo {

namespace {

// Non-finite values, such as a NaN from a division, fall to the low bound rather than passing
// through std::clamp.
double clamped(double v, double low, double high) { return std::isfinite(v) ? std::clamp(v, low, high) : low; }

QPointF clampedCenter(QPointF p) {
    return {clamped(p.x(), CanvasController::centerMinimum, CanvasController::centerMaximum),
            clamped(p.y(), CanvasController::centerMinimum, CanvasController::centerMaximum)};
}

QSizeF clampedRegionSize(QSizeF s) {
    return {clamped(s.width(), CanvasController::regionSizeMinimum, CanvasController::regionSizeMaximum),
            clamped(s.height(), CanvasController::regionSizeMinimum, CanvasController::regionSizeMaximum)};
}

// The threshold is in canvas pixels of the drag. Passing it on either axis is enough.
bool exceedsMoveThreshold(QPointF t) {
    return std::abs(t.x()) > CanvasController::moveThreshold || std::abs(t.y()) > CanvasController::moveThreshold;
}

// A sticker's own override image wins over the built-in image of its kind.
QImage imageOf(const PhotoSticker& sticker) {
    return sticker.imageOverride.isNull() ? tessivo::stickerImage(sticker.kind) : sticker.imageOverride;
}

}  // namespace

CanvasController::CanvasController(QObject* parent) : QObject(parent) {
    wheelEnd_.setSingleShot(true);
    wheelEnd_.setInterval(wheelGestureEndMs);
    // The wheel timer ends whichever gesture the wheel last drove: the caption's or an object's.
    connect(&wheelEnd_, &QTimer::timeout, this, [this] {
        if (wheelIsCaption_)
            endCaptionGesture();
        else
            finishGesture();
    });
}

// Switching stores discards the running gesture and the caption draft without committing them,
// since they belong to the previous store's document.
void CanvasController::setStore(TessivoStore* store) {
    if (store_ == store) return;
    for (const auto& c : storeConnections_) disconnect(c);
    storeConnections_.clear();
    draft_.reset();
    caption_.reset();
    store_ = store;
    if (store) {
        for (auto signal : {&TessivoStore::colorRegionsChanged, &TessivoStore::selectedRegionIDsChanged,
                            &TessivoStore::stickersChanged, &TessivoStore::selectedStickerIDChanged})
            storeConnections_ << connect(store, signal, this, &CanvasController::publish);
        for (auto signal : {&TessivoStore::textOverlayChanged, &TessivoStore::selectedSubjectBoundsChanged,
                            &TessivoStore::sourceImageChanged})
            storeConnections_ << connect(store, signal, this, &CanvasController::captionChanged);
        storeConnections_ << connect(store, &TessivoStore::undoStacksChanged, this, &CanvasController::historyChanged);
        // A tool change ends whatever gesture was running (its controls go away).
        storeConnections_ << connect(store, &TessivoStore::editorToolChanged, this, [this] {
            // finishGesture commits an object gesture that changed something, so a tool switch
            // mid-drag still keeps the edit.
            finishGesture();
            if (caption_) endCaptionGesture();
        });
    }
    emit storeChanged();
    publish();
    emit captionChanged();
}

// Row positions and sizes are in canvas pixels, so a new size rebuilds both models and the
// caption.
void CanvasController::setCanvasSize(QSizeF size) {
    if (size == canvasSize_) return;
    canvasSize_ = size;
    emit geometryChanged();
    publish();
    emit captionChanged();
}

// The crop offset shifts every layer position (see toLayer), so rows and the caption are rebuilt.
void CanvasController::setCropOffset(QSizeF offset) {
    if (offset == cropOffset_) return;
    cropOffset_ = offset;
    emit geometryChanged();
    publish();
    emit captionChanged();
}

// Object gestures divide by the canvas size, so they need at least a 1×1 canvas.
bool CanvasController::isUsable() const { return canvasSize_.width() >= 1 && canvasSize_.height() >= 1; }

void CanvasController::setCaptionScaleInteraction(NubraTextScaleInteraction* interaction) {
    if (scaleInteraction_ == interaction) return;
    // Only the signals from the previous interaction to this controller are disconnected.
    if (scaleInteraction_) disconnect(scaleInteraction_, nullptr, this, nullptr);
    scaleInteraction_ = interaction;
    if (interaction) connect(interaction, &NubraTextScaleInteraction::valueChanged, this, &CanvasController::captionChanged);
    emit captionChanged();
}

void CanvasController::setCaptionColorInteraction(NubraTextColorInteraction* interaction) {
    if (colorInteraction_ == interaction) return;
    if (colorInteraction_) disconnect(colorInteraction_, nullptr, this, nullptr);
    colorInteraction_ = interaction;
    if (interaction) connect(interaction, &NubraTextColorInteraction::valueChanged, this, &CanvasController::captionChanged);
    emit captionChanged();
}

QPointF CanvasController::toLayer(QPointF n) const {
    // Normalised points scale by the canvas and shift by the crop offset. With a 1000×800 canvas
    // and a (50, 40) offset, (0.5, 0.5) maps to (450, 360).
    return {n.x() * canvasSize_.width() - cropOffset_.width(), n.y() * canvasSize_.height() - cropOffset_.height()};
}

// ---- What is drawn ---------------------------------------------------------------------------------

QList<ColorRegion> CanvasController::displayedRegions() const {
    if (!store_) return {};
    QList<ColorRegion> regions = store_->colorRegions();
    // The draft's geometry is shown in place of the stored geometry until the gesture ends. A
    // stale draft shows the stored object again.
    if (draft_ && !draft_->stale && draft_->kind == Kind::region)
        for (auto& r : regions)
            if (r.id == draft_->id) {
                r.center = draft_->center;
                r.size = draft_->size;
                r.rotation = draft_->rotation;
            }
    return regions;
}

QList<PhotoSticker> CanvasController::displayedStickers() const {
    if (!store_) return {};
    QList<PhotoSticker> stickers = store_->stickers();
    if (draft_ && !draft_->stale && draft_->kind == Kind::sticker)
        for (auto& s : stickers)
            if (s.id == draft_->id) {
                s.center = draft_->center;
                s.scale = draft_->scale;
                s.rotation = draft_->rotation;
            }
    return stickers;
}

QImage CanvasController::stickerImage(const QString& id) const {
    if (!store_) return {};
    // A malformed or unknown id matches no sticker and gives a null image.
    const QUuid uuid(id);
    for (const auto& s : store_->stickers())
        if (s.id == uuid) return imageOf(s);
    return {};
}

void CanvasController::publish() {
    if (!store_) {
        regionModel_.setRows({});
        stickerModel_.setRows({});
        emit displayedObjectsChanged();
        return;
    }
    // A gesture whose object disappeared (deleted, undone) has nothing left to change.
    if (draft_ && !draft_->stale) {
        const bool exists = draft_->kind == Kind::region
                                ? std::any_of(store_->colorRegions().begin(), store_->colorRegions().end(),
                                              [&](const ColorRegion& r) { return r.id == draft_->id; })
                                : std::any_of(store_->stickers().begin(), store_->stickers().end(),
                                              [&](const PhotoSticker& s) { return s.id == draft_->id; });
        // A stale draft stays in place until its gesture ends, but it is neither shown nor
        // committed.
        if (!exists) draft_->stale = true;
    }
    const double W = canvasSize_.width(), H = canvasSize_.height();
    QList<CanvasObjectModel::Row> rows;
    for (const auto& r : displayedRegions())
        rows.append({r.id.toString(QUuid::WithoutBraces), toLayer(r.center), QSizeF(W * r.size.width(), H * r.size.height()),
                     qRadiansToDegrees(r.rotation), store_->selectedRegionIDs().contains(r.id), 0});
    for (auto& row : rows) placeHandles(row);
    regionModel_.setRows(rows);
    rows.clear();
    for (const auto& s : displayedStickers()) {
        const QImage image = imageOf(s);
        // A sticker without an image is drawn as a square of canvas width times its scale.
        const QSizeF size = image.isNull() ? QSizeF(W * s.scale, W * s.scale)
                                           : stickerDrawSize(image.deviceIndependentSize(), W, s.scale);
        rows.append({s.id.toString(QUuid::WithoutBraces), toLayer(s.center), size, qRadiansToDegrees(s.rotation),
                     store_->selectedStickerID() == s.id, image.cacheKey()});
    }
    for (auto& row : rows) placeHandles(row);
    stickerModel_.setRows(rows);
    emit displayedObjectsChanged();
}

// The rotation handle prefers the lower right corner and the delete handle the upper left; each
// moves to another corner when its own would lie outside the photo window (the canvas less the
// crop on both sides), so both stay reachable for objects near an edge.
void CanvasController::placeHandles(CanvasObjectModel::Row& row) const {
    // The handle test takes a corner offset 18 px beyond the object's half size, rotated with the
    // object. The corner must lie 14 px inside the window. Example: an unrotated 40×40 object
    // centred at (20, 20) puts (1, 1) at (58, 58), which is reachable. Every delete corner then
    // lies outside, so delete keeps (-1, -1).
    constexpr double outset = 18, margin = 14;
    const QSizeF window(canvasSize_.width() - 2 * cropOffset_.width(), canvasSize_.height() - 2 * cropOffset_.height());
    const double a = qDegreesToRadians(row.rotationDegrees), c = std::cos(a), s = std::sin(a);
    const double ox = row.size.width() / 2 + outset, oy = row.size.height() / 2 + outset;
    auto reachable = [&](QPoint k) {
        const double x = row.center.x() + c * k.x() * ox - s * k.y() * oy;
        const double y = row.center.y() + s * k.x() * ox + c * k.y() * oy;
        return x >= margin && x <= window.width() - margin && y >= margin && y <= window.height() - margin;
    };
    const QPoint rotateOrder[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const QPoint removeOrder[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    row.rotateCorner = rotateOrder[0];
    for (const QPoint k : rotateOrder)
        if (reachable(k)) {
            row.rotateCorner = k;
            break;
        }
    // When no delete corner is reachable, the first preference other than the rotate corner is
    // used, so the two handles never share a corner.
    row.removeCorner = row.rotateCorner == removeOrder[0] ? removeOrder[1] : removeOrder[0];
    for (const QPoint k : removeOrder)
        if (k != row.rotateCorner && reachable(k)) {
            row.removeCorner = k;
            break;
        }
}

// ---- Object gestures -------------------------------------------------------------------------------

CanvasController::Draft* CanvasController::draftFor(Kind kind, const QString& id) {
    // Further calls for the same object return its running draft, or null once it is stale, so a
    // voided gesture ignores the rest of its steps. A gesture on another object first finishes the
    // current one. The new draft copies the stored object as the baseline that commits are
    // compared with. It is null when there is no store, the canvas is unusable or the id is not
    // found. With duplicate ids the last match wins.
    if (!store_ || !isUsable()) return nullptr;
    const QUuid uuid(id);
    if (draft_ && draft_->kind == kind && draft_->id == uuid) return draft_->stale ? nullptr : &*draft_;
    if (draft_) finishGesture();
    Draft d;
    d.kind = kind;
    d.id = uuid;
    bool found = false;
    if (kind == Kind::region) {
        for (const auto& r : store_->colorRegions())
            if (r.id == uuid) {
                d.region = r;
                d.center = r.center;
                d.size = r.size;
                d.rotation = r.rotation;
                found = true;
            }
    } else {
        for (const auto& s : store_->stickers())
            if (s.id == uuid) {
                d.sticker = s;
                d.center = s.center;
                d.scale = s.scale;
                d.rotation = s.rotation;
                found = true;
            }
    }
    if (!found) return nullptr;
    draft_ = d;
    return &*draft_;
}

// The first real change of a gesture selects the object and notes the document's state; the
// gesture's one undo snapshot is recorded when it ends with a change to commit, so a gesture that
// moves out and back records nothing. False when the gesture cannot go on.
bool CanvasController::noteRealChange(Draft& d) {
    if (d.stale) return false;
    if (d.begun) return true;
    // The first change selects the object. It also records the sticker generation, which the
    // sticker commit later checks.
    tap(d.kind, d.id);
    d.generation = store_->stickerGeneration();
    d.epoch = historyEpoch_;
    d.begun = true;
    return true;
}

void CanvasController::historyChanged() {
    // Every change of the undo stacks advances the epoch. A begun gesture from an older epoch
    // turns stale, and publishing drops its overlay so the restored document shows.
    ++historyEpoch_;
    if (draft_ && draft_->begun && !draft_->stale && draft_->epoch != historyEpoch_) {
        draft_->stale = true;
        publish();
    }
}

void CanvasController::move(Kind kind, const QString& id, double tx, double ty) {
    Draft* d = draftFor(kind, id);
    if (!d) return;
    // The translation is total since the drag began, so it is added to the centre at the first
    // step, not to the moving centre. Canvas 1000×800, start (0.5, 0.5), t (100, -40) gives (0.6,
    // 0.45).
    if (!d->moveStart) d->moveStart = d->center;
    d->translation = QPointF(tx, ty);
    d->center = clampedCenter(*d->moveStart + QPointF(tx / canvasSize_.width(), ty / canvasSize_.height()));
    // Below the threshold the centre is still shown moved, but the gesture is not begun and
    // nothing is committed.
    if (exceedsMoveThreshold(d->translation) && !noteRealChange(*d)) return;
    publish();
}

void CanvasController::resize(Kind kind, const QString& id, double scale) {
    Draft* d = draftFor(kind, id);
    // The scale is relative to the size at the first step; a zero or negative scale is ignored.
    if (!d || !std::isfinite(scale) || scale <= 0) return;
    bool real = false;
    if (kind == Kind::region) {
        if (!d->sizeStart) d->sizeStart = d->size;
        // Each axis is clamped on its own. A 0.2×0.1 region at scale 1.5 becomes 0.3×0.15 when
        // within the limits.
        d->size = clampedRegionSize(*d->sizeStart * scale);
        real = std::abs(d->size.width() - d->region.size.width()) > 1e-6 ||
               std::abs(d->size.height() - d->region.size.height()) > 1e-6;
    } else {
        if (!d->scaleStart) d->scaleStart = d->scale;
        d->scale = clamped(*d->scaleStart * scale, stickerScaleMinimum, stickerScaleMaximum);
        real = std::abs(d->scale - d->sticker.scale) > stickerScaleThreshold;
    }
    if (real && !noteRealChange(*d)) return;
    publish();
}

// x and y are layer coordinates; the angle is taken around the object's centre in layer pixels.
void CanvasController::rotate(Kind kind, const QString& id, double x, double y) {
    Draft* d = draftFor(kind, id);
    if (!d) return;
    const QPointF c = toLayer(d->center);
    const double angle = std::atan2(y - c.y(), x - c.x());
    // The first call only records where the handle started; rotation begins with the next move.
    if (!d->rotationStart) {
        d->rotationStart = d->rotation;
        d->lastTouchAngle = angle;
        d->turned = 0;
        return;
    }
    // Unwrapped, so turning past the handle's starting direction keeps counting.
    d->turned += std::remainder(angle - d->lastTouchAngle, 2 * std::numbers::pi);
    d->lastTouchAngle = angle;
    d->rotation = *d->rotationStart + d->turned;
    const double stored = kind == Kind::region ? d->region.rotation : d->sticker.rotation;
    if (std::abs(d->rotation - stored) > 1e-9 && !noteRealChange(*d)) return;
    publish();
}

void CanvasController::wheel(Kind kind, const QString& id, double scaleFactor, double rotationDegrees) {
    Draft* d = draftFor(kind, id);
    if (!d) return;
    wheelIsCaption_ = false;
    // Wheel steps have no end event; the timer ends the gesture after a pause.
    wheelEnd_.start();
    if (std::isfinite(scaleFactor) && scaleFactor > 0 && scaleFactor != 1) {
        // Wheel scales accumulate, and resize receives the total relative to the size when the
        // gesture began.
        d->wheelScale *= scaleFactor;
        resize(kind, id, d->wheelScale);
    }
    if (std::isfinite(rotationDegrees) && rotationDegrees != 0) {
        if (!d->rotationStart) d->rotationStart = d->rotation;
        // Wheel turns add up in wheelTurn. Any non-zero turn counts as a real change.
        d->wheelTurn += qDegreesToRadians(rotationDegrees);
        d->rotation = *d->rotationStart + d->wheelTurn;
        if (!noteRealChange(*d)) return;
        publish();
    }
}

void CanvasController::endGesture(Kind kind, const QString& id) {
    // An end for any other object, or with no gesture running, is ignored.
    if (!draft_ || draft_->kind != kind || draft_->id != QUuid(id)) return;
    finishGesture();
}

// Only the properties the gesture touched are compared with the baseline; a move counts only once
// past the threshold.
bool CanvasController::changesSomething(const Draft& d) const {
    if (d.kind == Kind::region) {
        const ColorRegion& r = d.region;
        return (d.moveStart && exceedsMoveThreshold(d.translation) && d.center != r.center) ||
               (d.sizeStart && d.size != r.size) || (d.rotationStart && d.rotation != r.rotation);
    }
    const PhotoSticker& s = d.sticker;
    return (d.moveStart && exceedsMoveThreshold(d.translation) && d.center != s.center) ||
           (d.scaleStart && std::abs(d.scale - s.scale) > stickerScaleThreshold) || (d.rotationStart && d.rotation != s.rotation);
}

void CanvasController::finishGesture() {
    if (!draft_) return;
    wheelEnd_.stop();
    // The draft is copied and cleared before committing, so the store signals raised by the commit
    // publish without its overlay.
    const Draft d = *draft_;
    draft_.reset();
    // Any change of the undo history since the first change (an undo, a redo, another edit)
    // voids the gesture: its draft is not written over the restored document.
    if (store_ && d.begun && !d.stale && d.epoch == historyEpoch_ && changesSomething(d)) {
        const bool moved = d.moveStart && exceedsMoveThreshold(d.translation);
        if (d.kind == Kind::region) {
            ColorRegion region = d.region;
            if (moved) region.center = d.center;
            if (d.sizeStart) region.size = d.size;
            if (d.rotationStart) region.rotation = d.rotation;
            store_->beginRegionGesture(region.id);  // the gesture's one snapshot
            store_->commitRegionEdit(region);
        } else if (d.generation == store_->stickerGeneration()) {
            PhotoSticker sticker = d.sticker;
            if (moved) sticker.center = d.center;
            if (d.scaleStart && std::abs(d.scale - d.sticker.scale) > stickerScaleThreshold) sticker.scale = d.scale;
            if (d.rotationStart) sticker.rotation = d.rotation;
            const auto gesture = store_->beginStickerGesture(sticker.id);  // the gesture's one snapshot
            if (gesture.found) store_->commitStickerEdit(sticker, gesture.generation);
        }
    } else if (store_ && !d.begun && !d.stale && d.moveStart && !d.sizeStart && !d.rotationStart) {
        // A drag too short to move anything is a tap.
        tap(d.kind, d.id);
    }
    publish();
}

// A region already in the selection, or the sticker already selected, is not selected again.
void CanvasController::tap(Kind kind, const QUuid& id) {
    if (!store_) return;
    if (kind == Kind::region) {
        if (!store_->selectedRegionIDs().contains(id)) store_->selectRegion(id, false);
    } else if (store_->selectedStickerID() != id) {
        store_->selectSticker(id);
    }
}

// ---- Entry points ------------------------------------------------------------------------------------

void CanvasController::tapRegion(const QString& id) { tap(Kind::region, QUuid(id)); }
void CanvasController::deleteRegion(const QString& id) {
    // A running gesture on the object is dropped without committing, so finishing it later cannot
    // write the deleted object back.
    if (draft_ && draft_->id == QUuid(id)) draft_.reset();
    if (store_) store_->deleteRegion(QUuid(id));
}
void CanvasController::moveRegion(const QString& id, double tx, double ty) { move(Kind::region, id, tx, ty); }
void CanvasController::resizeRegion(const QString& id, double scale) { resize(Kind::region, id, scale); }
void CanvasController::rotateRegion(const QString& id, double x, double y) { rotate(Kind::region, id, x, y); }
void CanvasController::wheelRegion(const QString& id, double f, double deg) { wheel(Kind::region, id, f, deg); }
void CanvasController::endRegionGesture(const QString& id) { endGesture(Kind::region, id); }

void CanvasController::tapSticker(const QString& id) { tap(Kind::sticker, QUuid(id)); }
void CanvasController::deleteSticker(const QString& id) {
    if (draft_ && draft_->id == QUuid(id)) draft_.reset();
    if (store_) store_->deleteSticker(QUuid(id));
}
void CanvasController::moveSticker(const QString& id, double tx, double ty) { move(Kind::sticker, id, tx, ty); }
void CanvasController::resizeSticker(const QString& id, double scale) { resize(Kind::sticker, id, scale); }
void CanvasController::rotateSticker(const QString& id, double x, double y) { rotate(Kind::sticker, id, x, y); }
void CanvasController::wheelSticker(const QString& id, double f, double deg) { wheel(Kind::sticker, id, f, deg); }
void CanvasController::endStickerGesture(const QString& id) { endGesture(Kind::sticker, id); }

bool CanvasController::deleteSelection() {
    if (!store_) return false;
    switch (store_->editorTool()) {
    case EditorTool::sticker:
        if (const auto id = store_->selectedStickerID()) {
            deleteSticker(id->toString(QUuid::WithoutBraces));
            return true;
        }
        return false;
    case EditorTool::shape: {
        // The ids are copied before deleting, and the result is true when the selection held any
        // region.
        const QSet<QUuid> ids = store_->selectedRegionIDs();
        for (const QUuid& id : ids) deleteRegion(id.toString(QUuid::WithoutBraces));
        return !ids.isEmpty();
    }
    case EditorTool::text:
        // The caption is hidden only when it exists and is selected.
        if (!store_->isNubraTextSelected() || !hasCaption()) return false;
        hideCaption();
        return true;
    default: return false;
    }
}

void CanvasController::tapBackground() {
    if (!store_) return;
    // A background tap clears the object selection and deselects the caption.
    store_->clearCanvasSelection();
    store_->deselectCaption();
}

}  // namespace tessivo
