#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas controls' link to the store: the regions and stickers as list models with their
// on-screen geometry, the caption's box, and the gesture drafts. A gesture moves, scales or turns
// a draft that is drawn instead of the stored object; its first real change selects the object
// and notes the document's generation, and its end records one undo snapshot (through the store's
// begin operation) and commits once, so a gesture is one undo step and a gesture that changes
// nothing records none. An undo or redo during a gesture voids it. Main thread only.
#include "app/tessivo_store.h"
#include "canvas_object_model.h"
#include "ui/editor/live_interactions.h"
#include "document/types.h"
#include "render/composition/composition_input.h"
#include "render/layers/decorations.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace tessivo {

class CanvasController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Size of the aspect-filled image and how much of it is cut off left and top (design points).
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY geometryChanged)
    Q_PROPERTY(QSizeF cropOffset READ cropOffset WRITE setCropOffset NOTIFY geometryChanged)
    // False while either canvas side is below 1 point: gestures are ignored then.
    Q_PROPERTY(bool isUsable READ isUsable NOTIFY geometryChanged)
    Q_PROPERTY(tessivo::NubraTextScaleInteraction* captionScaleInteraction READ captionScaleInteraction WRITE
                   setCaptionScaleInteraction NOTIFY captionChanged)
    Q_PROPERTY(tessivo::NubraTextColorInteraction* captionColorInteraction READ captionColorInteraction WRITE
                   setCaptionColorInteraction NOTIFY captionChanged)
    Q_PROPERTY(tessivo::CanvasObjectModel* regions READ regions CONSTANT)
    Q_PROPERTY(tessivo::CanvasObjectModel* stickers READ stickers CONSTANT)
    // The caption: shown at all (text and visible), the box of its drawn lines in layer
    // coordinates including the live move, and the live move alone (the drawn caption is shifted
    // by it while dragged).
    Q_PROPERTY(bool hasCaption READ hasCaption NOTIFY captionChanged)
    Q_PROPERTY(QRectF captionBox READ captionBox NOTIFY captionChanged)
    Q_PROPERTY(QPointF captionDragOffset READ captionDragOffset NOTIFY captionChanged)
    // An object gesture with a draft is running (tests and the overlays).
    Q_PROPERTY(bool isEditingGesture READ isEditingGesture NOTIFY displayedObjectsChanged)

public:
    static constexpr double centerMinimum = 0.04, centerMaximum = 0.96;
    static constexpr double regionSizeMinimum = 0.08, regionSizeMaximum = 0.9;
    static constexpr double stickerScaleMinimum = 0.06, stickerScaleMaximum = 0.7;
    // A move counts when the translation at its end exceeds this on either axis (points).
    static constexpr double moveThreshold = 0.5;
    // A sticker scale change this small is not committed.
    static constexpr double stickerScaleThreshold = 0.0005;
    // Desktop wheel gestures end after this much quiet.
    static constexpr int wheelGestureEndMs = 350;
    // Ctrl+wheel magnifies by this much per notch (120 units of angle delta): small enough to aim,
    // a sticker takes about 17 notches from its default size to the largest.
    static constexpr double wheelNotchMagnification = 1.05;

    explicit CanvasController(QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    QSizeF canvasSize() const { return canvasSize_; }
    void setCanvasSize(QSizeF size);
    QSizeF cropOffset() const { return cropOffset_; }
    void setCropOffset(QSizeF offset);
    bool isUsable() const;
    NubraTextScaleInteraction* captionScaleInteraction() const { return scaleInteraction_; }
    void setCaptionScaleInteraction(NubraTextScaleInteraction* interaction);
    NubraTextColorInteraction* captionColorInteraction() const { return colorInteraction_; }
    void setCaptionColorInteraction(NubraTextColorInteraction* interaction);
    CanvasObjectModel* regions() { return &regionModel_; }
    CanvasObjectModel* stickers() { return &stickerModel_; }
    bool isEditingGesture() const { return draft_ && draft_->begun && !draft_->stale; }

    // A normalised point of the image in layer coordinates.
    QPointF toLayer(QPointF normalized) const;

    // What the canvas draws: the stored objects with the running gesture's draft in place.
    QList<ColorRegion> displayedRegions() const;
    QList<PhotoSticker> displayedStickers() const;
    QImage stickerImage(const QString& id) const;

    // The caption as the canvas draws it (live scale and colour, the draft's layout width; the
    // position where the current move started), and its default centre.
    EditorCompositionInput captionInput() const;
    QPointF captionDefaultCenter() const;
    bool hasCaption() const;
    QRectF captionBox() const;
    QPointF captionDragOffset() const;

    // ---- Regions -----------------------------------------------------------------------------------
    Q_INVOKABLE void tapRegion(const QString& id);
    Q_INVOKABLE void deleteRegion(const QString& id);
    // Translation since the drag began, layer points.
    Q_INVOKABLE void moveRegion(const QString& id, double tx, double ty);
    // Magnification since the pinch began.
    Q_INVOKABLE void resizeRegion(const QString& id, double scale);
    // The rotation handle is at (x, y) in layer coordinates.
    Q_INVOKABLE void rotateRegion(const QString& id, double x, double y);
    // The magnification of a Ctrl+wheel step of this angle delta (eighths of a degree).
    Q_INVOKABLE static double wheelMagnification(double angleDelta);
    // One desktop wheel step: a magnification factor and a turn in degrees.
    Q_INVOKABLE void wheelRegion(const QString& id, double scaleFactor, double rotationDegrees);
    Q_INVOKABLE void endRegionGesture(const QString& id);

    // ---- Stickers ----------------------------------------------------------------------------------
    Q_INVOKABLE void tapSticker(const QString& id);
    Q_INVOKABLE void deleteSticker(const QString& id);
    Q_INVOKABLE void moveSticker(const QString& id, double tx, double ty);
    Q_INVOKABLE void resizeSticker(const QString& id, double scale);
    Q_INVOKABLE void rotateSticker(const QString& id, double x, double y);
    Q_INVOKABLE void wheelSticker(const QString& id, double scaleFactor, double rotationDegrees);
    Q_INVOKABLE void endStickerGesture(const QString& id);

    // ---- Caption -----------------------------------------------------------------------------------
    Q_INVOKABLE void tapCaption();
    Q_INVOKABLE void hideCaption();
    Q_INVOKABLE void moveCaption(double tx, double ty);
    // Magnification of the layout width since the pinch began.
    Q_INVOKABLE void resizeCaption(double scale);
    // One Ctrl+wheel step: magnifies the caption's text size (its scale), drawn live and stored
    // as one undo step when the wheel goes quiet.
    Q_INVOKABLE void wheelCaption(double scaleFactor);
    Q_INVOKABLE void endCaptionGesture();

    // A tap on the photo outside every control.
    Q_INVOKABLE void tapBackground();
    // The Delete key: removes the selected sticker (sticker tool) or regions (shape tool), or hides
    // the selected caption (text tool), as their delete and hide buttons do. False when nothing
    // of the tool is selected.
    Q_INVOKABLE bool deleteSelection();

signals:
    void storeChanged();
    void geometryChanged();
    void captionChanged();
    // The drawn regions or stickers changed (stored objects, drafts or selection).
    void displayedObjectsChanged();

private:
    enum class Kind { region, sticker };
    struct Draft {
        Kind kind = Kind::region;
        QUuid id;
        ColorRegion region;    // the stored region when the gesture began
        PhotoSticker sticker;  // the stored sticker when the gesture began
        QPointF center;
        QSizeF size;           // regions
        double scale = 0;      // stickers
        double rotation = 0;
        std::optional<QPointF> moveStart;
        QPointF translation;
        std::optional<QSizeF> sizeStart;
        std::optional<double> scaleStart;
        std::optional<double> rotationStart;
        double lastTouchAngle = 0, turned = 0;
        double wheelScale = 1, wheelTurn = 0;
        bool begun = false;    // a real change happened
        bool stale = false;    // the document changed underneath: the gesture no longer applies
        int generation = 0;    // the store's sticker collection generation at the first change
        quint64 epoch = 0;     // the undo history's epoch at the first change
    };
    struct CaptionDraft {
        std::optional<QPointF> moveStart;
        QPointF translation;
        QPointF position;
        std::optional<double> widthStart;
        double layoutWidth = 0;
        std::optional<double> scaleStart;  // the stored scale when a wheel gesture began
        double scale = 1;
        double wheelScale = 1;
    };

    Draft* draftFor(Kind kind, const QString& id);
    bool noteRealChange(Draft& d);
    void move(Kind kind, const QString& id, double tx, double ty);
    void resize(Kind kind, const QString& id, double scale);
    void rotate(Kind kind, const QString& id, double x, double y);
    void wheel(Kind kind, const QString& id, double scaleFactor, double rotationDegrees);
    void endGesture(Kind kind, const QString& id);
    void finishGesture();
    void tap(Kind kind, const QUuid& id);
    bool changesSomething(const Draft& d) const;
    void historyChanged();
    void publish();
    // Chooses the handle corners of a row so both handles lie inside the photo window.
    void placeHandles(CanvasObjectModel::Row& row) const;
    QPointF storedCaptionPosition() const;
    // The caption laid out at the photo's point size (returned in photoSize), as it is drawn.
    std::optional<CaptionGeometry> captionGeometry(QSizeF* photoSize) const;
    // The caption's lines in layer coordinates without the live move (empty when none is drawn).
    QRectF captionTextRect() const;
    CaptionDraft& captionDraft();

    QPointer<TessivoStore> store_;
    QPointer<NubraTextScaleInteraction> scaleInteraction_;
    QPointer<NubraTextColorInteraction> colorInteraction_;
    QSizeF canvasSize_;
    QSizeF cropOffset_;
    CanvasObjectModel regionModel_;
    CanvasObjectModel stickerModel_;
    std::optional<Draft> draft_;
    std::optional<CaptionDraft> caption_;
    quint64 historyEpoch_ = 0;
    QTimer wheelEnd_;
    bool wheelIsCaption_ = false;
    QList<QMetaObject::Connection> storeConnections_;
};

}  // namespace tessivo
