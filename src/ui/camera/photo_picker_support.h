#pragma once
// Whether the library tile's file dialog can open. Qt Quick's FileDialog uses the desktop's own
// dialog when the platform theme has one and otherwise its QML implementation, which needs further
// QML modules (Qt.labs.folderlistmodel among them); when those are missing the dialog fails inside
// Qt as it opens. The camera screen asks first and answers a dialog that cannot load with the
// import failure toast instead of opening it.
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

namespace tessivo {

class PhotoPickerSupport : public QObject {
    Q_OBJECT
public:
    explicit PhotoPickerSupport(QQmlEngine* engine, QObject* parent = nullptr);

    // True when the QML file dialog implementation compiles in this engine (checked once).
    Q_INVOKABLE bool canOpenFileDialog();

    // The module that holds the QML dialog implementation (tests name a missing one).
    static void setImplementationModule(const QString& module);

private:
    QPointer<QQmlEngine> engine_;
    std::optional<bool> canOpen_;
};

}  // namespace tessivo
