// SPDX-License-Identifier: GPL-3.0-or-later
// The app's desktop identity (see desktop_identity.h).
#include "desktop_identity.h"

#include "render/assets/assets.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QUrl>
#include <cstring>

namespace tessivo {

// The id comes from the build definition TESSIVO_APP_ID.
QString applicationId() { return QStringLiteral(TESSIVO_APP_ID); }

void applyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(applicationId());
    QIcon icon;
    // Each size the asset can supply becomes one pixmap of the icon; sizes that load as null are
    // skipped, so the icon may be empty.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage image = Assets::image(QStringLiteral("app_icon"), QSize(size, size));
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    QGuiApplication::setWindowIcon(icon);
}

bool asksForHelpOrVersion(int argc, char** argv) {
    // Starts at 1 to skip the program name; only exact matches count, so "--help=x" does not.
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

QStringList photoPathsFromArguments(const QStringList& positional) {
    QStringList paths;
    for (const QString& argument : positional) {
        // file: arguments are turned into local paths; an empty result is skipped. Relative paths
        // become absolute against the working folder, and cleanPath removes "." and ".." parts.
        const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
        if (!path.isEmpty()) paths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    }
    return paths;
}

}  // namespace tessivo
