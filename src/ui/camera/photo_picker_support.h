#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the library tile's file dialog can open. Qt Quick's FileDialog uses the desktop's own
// dialog when the platform theme has one and otherwise its QML implementation, which needs further
// QML modules (Qt.labs.folderlistmodel among them); when those are missing the dialog fails inside
// Qt as it opens. The camera screen asks first and answers a dialog that cannot load with the
// import failure toast instead of opening it. The dialog opens in the folder the last photo was
// picked from, else the Pictures folder.
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <optional>

namespace tessivo {

class TessivoStore;

class PhotoPickerSupport : public QObject {
    Q_OBJECT
public:
    explicit PhotoPickerSupport(QQmlEngine* engine, QObject* parent = nullptr);

    // True when the QML file dialog implementation compiles in this engine (checked once).
    Q_INVOKABLE bool canOpenFileDialog();

    // The folder the dialog opens in: the one the last photo was picked from while it exists, else
    // the user's Pictures folder, else the home folder.
    Q_INVOKABLE QUrl startFolder(tessivo::TessivoStore* store) const;
    // Keeps the folder of a picked photo (a local file) for the next time.
    Q_INVOKABLE void rememberPickedFile(tessivo::TessivoStore* store, const QUrl& file) const;
    static inline const QString lastFolderKey = QStringLiteral("tessivo.photoPickerFolder");

    // The module that holds the QML dialog implementation (tests name a missing one).
    static void setImplementationModule(const QString& module);

private:
    QPointer<QQmlEngine> engine_;
    std::optional<bool> canOpen_;
};

}  // namespace tessivo
