// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's QML types: the controller, its list model and the drawing items.
#include "canvas_types.h"

#include "canvas_controller.h"
#include "caption_item.h"
#include "entity_brush.h"
#include "region_overlay_item.h"
#include "sticker_image_item.h"
#include "subject_outline_preview_item.h"

#include <QtQml>

namespace tessivo {

void registerCanvasTypes() {
    // A function-local static is initialised once even with concurrent callers, so only the first
    // call registers the types.
    static const bool registered = [] {
        const char* uri = "Tessivo.Types";
        qmlRegisterType<CanvasController>(uri, 1, 0, "CanvasController");
        // QML can name this type, for example in property declarations, but cannot create it; the
        // string is the error shown if it tries.
        qmlRegisterUncreatableType<CanvasObjectModel>(uri, 1, 0, "CanvasObjectModel", "made by the canvas controller");
        qmlRegisterType<EntityBrush>(uri, 1, 0, "EntityBrush");
        qmlRegisterType<StickerImageItem>(uri, 1, 0, "StickerImageItem");
        qmlRegisterType<RegionOverlayItem>(uri, 1, 0, "RegionOverlayItem");
        qmlRegisterType<CaptionItem>(uri, 1, 0, "CaptionItem");
        qmlRegisterType<SubjectOutlinePreviewItem>(uri, 1, 0, "SubjectOutlinePreviewItem");
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace tessivo
