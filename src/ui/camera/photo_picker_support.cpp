// The file dialog check: the QML implementation Qt falls back to, compiled once in the app's engine.
#include "photo_picker_support.h"

#include "core/log.h"

#include <QQmlComponent>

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
    // Compiling is enough: the type and every import it needs resolve, nothing is created.
    QQmlComponent component(engine_);
    component.setData(QStringLiteral("import %1\nFileDialog {}\n").arg(implementationModule()).toUtf8(), QUrl());
    canOpen_ = component.isReady();
    if (!*canOpen_)
        qCWarning(pipelineLog) << "the file dialog cannot be opened:" << component.errorString().trimmed();
    return *canOpen_;
}

}  // namespace tessivo
