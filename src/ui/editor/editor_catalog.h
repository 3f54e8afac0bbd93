#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// EditorCatalog, the QML singleton with the editor's fixed tables (adjustment kinds, outline
// styles, caption colours and fonts, frames, Nubra styles, help texts); the panels build their rows
// from it.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QVariant>
#include <QVariantMap>

namespace tessivo {

// The fixed tables the editor's panels are built from, for QML (the singleton "EditorCatalog"):
// adjustment kinds with their ranges and display texts, outline styles with their previews, the
// caption colour grid, caption fonts, frames with their photo windows, Nubra styles, and the help
// screen's own language. Nothing here depends on the document.
class EditorCatalog : public QObject {
    Q_OBJECT
    // Maps of kind, key, symbol, minimum, maximum, neutral; in the order of the adjustment row.
    Q_PROPERTY(QVariantList adjustmentKinds READ adjustmentKinds CONSTANT)
    // Maps of style, image (an image resource) and symbol (a platform symbol name for none).
    Q_PROPERTY(QVariantList strokeStyles READ strokeStyles CONSTANT)
    // The 84 caption colours, 12 per row, row by row.
    Q_PROPERTY(QList<QColor> captionColors READ captionColors CONSTANT)
    // Maps of style, thumbnail (image resource, may be empty) and window (normalised rectangle).
    Q_PROPERTY(QVariantList frameStyles READ frameStyles CONSTANT)
    // The same for landscape prints: each frame's landscape card and its window.
    Q_PROPERTY(QVariantList landscapeFrameStyles READ landscapeFrameStyles CONSTANT)
    // Maps of style, image (resource, or a symbol for none) and styleName ("style1"…; "" for none).
    Q_PROPERTY(QVariantList nubraStyles READ nubraStyles CONSTANT)
    // The editor state a start-up option asked for ("" when none): see setInitialPanelState.
    Q_PROPERTY(QString initialPanelState READ initialPanelState CONSTANT)
    // The tool a start-up option asked for (an EditorTool value), -1 when none.
    Q_PROPERTY(int initialTool READ initialTool CONSTANT)
public:
    using QObject::QObject;

    static QVariantList adjustmentKinds();
    static QVariantList strokeStyles();
    static QList<QColor> captionColors();
    static QVariantList frameStyles();
    static QVariantList landscapeFrameStyles();
    static QVariantList nubraStyles();

    // The slider header's value text ("+12", "0", "-12") for a value of that kind (clamped).
    Q_INVOKABLE static QString adjustmentDisplayText(int kind, double value);
    // Whether `value` counts as changed from the kind's neutral (the document's one change rule).
    Q_INVOKABLE static bool isAdjustmentChanged(int kind, double value);
    // The caption font's resource name, usable as a QML font family ("ReenieBeanie", …).
    Q_INVOKABLE static QString captionFontName(int font);
    // The normalised photo window of a frame style (none: the plain paper inset by 8 points).
    Q_INVOKABLE static QRectF frameWindow(int style);
    // The print a new photo of this image's shape becomes, centred in its window (print_layout.h:
    // landscape, paperWidth, paperHeight, window, crop, movableX, movableY); a null image gives
    // the portrait print of a 3 : 4 photo, as does anything that is not an image.
    Q_INVOKABLE static QVariantMap printLayout(const QVariant& photo, int frameStyle);
    // The help screen's language for the preferred languages ("en", "zh-Hans", "zh-Hant"), its
    // texts in that language, and its font.
    Q_INVOKABLE static QString helpLanguage(const QStringList& preferredLanguages);
    Q_INVOKABLE static QString localizedText(const QString& key, const QString& language);
    Q_INVOKABLE static QString helpFontName(const QString& language);
    // A template artwork (white on transparent) in one colour, `pixelSize` on its longer side.
    Q_INVOKABLE static QImage tintedArtwork(const QString& name, const QColor& color, int pixelSize);
    // A colour-region shape filled in one colour, centred in a square of `pixelSize`.
    Q_INVOKABLE static QImage shapeIcon(int shape, int pixelSize, const QColor& color);
    // Clamps a caption draft to the caption's limit of user-perceived characters.
    Q_INVOKABLE static QString limitedCaptionDraft(const QString& text);

    // Start-up options for pictures of the editor: "text-style", "color-grid", "keyboard",
    // "help", "compare", "frame1" … "frame8", or a sticker category id.
    static void setInitialPanelState(const QString& state);
    static QString initialPanelState();
    static void setInitialTool(int tool);
    static int initialTool();
};

}  // namespace tessivo
