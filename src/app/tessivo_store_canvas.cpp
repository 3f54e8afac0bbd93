// SPDX-License-Identifier: GPL-3.0-or-later
// Store operations the canvas controls offer to the editor's panels, and the print the photo
// becomes (its paper, window and the part of the photo kept).
#include "tessivo_store.h"

#include "render/layers/print_layout.h"

namespace tessivo {

namespace {

// The photo's size in points as the print sees it: the source, else the preview source, else the
// portrait shape of the sample photos.
QSizeF printedPhotoSize(const QImage& source, const QImage& previewSource) {
    if (!source.isNull()) return source.deviceIndependentSize();
    if (!previewSource.isNull()) return previewSource.deviceIndependentSize();
    return {3, 4};
}

PrintLayout documentPrintLayout(const EditorDocument& d, QSizeF photo) {
    return d.printOffset ? printLayout(photo, d.selectedFrameStyle, *d.printOffset) : legacyPrintLayout(photo, d.selectedFrameStyle);
}

}  // namespace

QUuid TessivoStore::addColorRegionOfShape(SelectiveShape shape) {
    selectTool(EditorTool::shape);
    selectShape(shape);
    return addColorRegion();
}

QVariantMap TessivoStore::printLayoutView() const {
    return printLayoutMap(documentPrintLayout(m_document, printedPhotoSize(m_sourceImage, m_previewSourceImage)));
}

QRectF TessivoStore::visiblePhotoRect() const {
    return documentPrintLayout(m_document, printedPhotoSize(m_sourceImage, m_previewSourceImage)).crop;
}

void TessivoStore::movePhotoInWindow(double x, double y) {
    if (!m_document.printOffset) return;  // a document from before prints saves the whole photo
    const QPointF offset(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
    editDocument([&](EditorDocument& d) { d.printOffset = offset; },
                 {.render = EditRender::none, .gestureStep = &printOffsetHasPushedSnapshot});
}

}  // namespace tessivo
