#pragma once
#include <QImage>
#include <QString>

namespace tessivo::Assets {

// The application's image resources, found by name ("Frame1", "sticker_3", "logo", …).
// A null image when the resource does not exist.
QImage image(const QString& name);
bool exists(const QString& name);

}  // namespace tessivo::Assets
