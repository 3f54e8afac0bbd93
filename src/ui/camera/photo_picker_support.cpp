// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialog check: the QML implementation Qt falls back to, compiled once in the app's engine.
#include "photo_picker_support.h"

#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QStandardPaths>

namespace tessivo {

namespace {

QString& implementationModule() {
    static QString module = QStringLiteral("QtQuick.Dialogs.quickimpl");
    return module;
}

}  // namespace

PhotoPickerSupport::PhotoPickerSupport(QQmlEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

void PhotoPickerSupport::setImplementationModule(const QString& module) { implementationModule() = module; }

bool PhotoPickerSupport::canOpenFileDialog() {
    if (canOpen_) return *canOpen_;
    if (!engine_) return false;
    // Compiling is enough: the dialog and every import it needs resolve, nothing is created. The
    // module is imported first (its plugin holds the dialog's files), then the dialog's own file is
    // compiled as Qt loads it (the module's type table lists a variant per style, last one winning).
    QQmlComponent module(engine_);
    module.setData(QStringLiteral("import %1\nimport QtQml\nQtObject {}\n").arg(implementationModule()).toUtf8(), QUrl());
    QString error = module.errorString();
    if (module.isReady()) {
        QQmlComponent dialog(engine_, QUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml")));
        error = dialog.errorString();
        canOpen_ = dialog.isReady();
    } else {
        canOpen_ = false;
    }
    if (!*canOpen_) qCWarning(pipelineLog) << "the file dialog cannot be opened:" << error.trimmed();
    return *canOpen_;
}

QUrl PhotoPickerSupport::startFolder(TessivoStore* store) const {
    if (store) {
        const auto last = store->preferences().textValue(lastFolderKey);
        if (last && !last->isEmpty() && QFileInfo(*last).isDir()) return QUrl::fromLocalFile(*last);
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return QUrl::fromLocalFile(pictures);
    return QUrl::fromLocalFile(QDir::homePath());
}

void PhotoPickerSupport::rememberPickedFile(TessivoStore* store, const QUrl& file) const {
    if (!store || !file.isLocalFile()) return;
    const QString folder = QFileInfo(file.toLocalFile()).absolutePath();
    if (QFileInfo(folder).isDir()) store->preferences().setText(lastFolderKey, folder);
}

}  // namespace tessivo
