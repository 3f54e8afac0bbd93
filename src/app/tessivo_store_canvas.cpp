// Store operations the canvas controls offer to the editor's panels.
#include "tessivo_store.h"

namespace tessivo {

QUuid TessivoStore::addColorRegionOfShape(SelectiveShape shape) {
    selectTool(EditorTool::shape);
    selectShape(shape);
    return addColorRegion();
}

}  // namespace tessivo
