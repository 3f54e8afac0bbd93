/*
 * Image lookup by name, where exists reports whether image returned a non-null image.
 */
#include "assets.h"

namespace tessivo::Assets {

QImage image(const QString& name) {
    Q_UNUSED(name);
    return {};
}

bool exists(const QString& name) { return !image(name).isNull(); }

}  // namespace tessivo::Assets
