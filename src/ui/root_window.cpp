// SPDX-License-Identifier: GPL-3.0-or-later
// The QML type registrations of "Tessivo.Types", the image providers, and the creation of Main.qml
// with its required properties.
#include "root_window.h"

#include "app/draft_keeper.h"
#include "app/subject_model_setup.h"
#include "app/tessivo_store.h"
#include "asset_image_provider.h"
#include "camera/camera_preview_item.h"
#include "camera/file_capture_device.h"
#include "canvas/canvas_types.h"
#include "desktop/photo_intake.h"
#include "editor/cached_image_item.h"
#include "editor/editor_catalog.h"
#include "editor/editor_photo_item.h"
#include "editor/live_interactions.h"
#include "history/saved_photo_folder.h"
#include "history/saved_photo_thumbnail_item.h"
#include "motion.h"
#include "settings/app_links.h"
#include "settings/artwork_item.h"
#include "store_image_provider.h"

#include <QtQml>

namespace tessivo {

void registerQmlTypes() {
    static const bool registered = [] {
        qmlRegisterUncreatableMetaObject(tessivo::staticMetaObject, "Tessivo.Types", 1, 0, "T", "enumerations only");
        qmlRegisterSingletonType<Motion>("Tessivo.Types", 1, 0, "Motion", [](QQmlEngine*, QJSEngine*) -> QObject* { return new Motion; });
        qmlRegisterSingletonType<ImageKeys>("Tessivo.Types", 1, 0, "ImageKeys",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ImageKeys; });
        qmlRegisterUncreatableType<TessivoStore>("Tessivo.Types", 1, 0, "TessivoStore", "the app has one store");
        qmlRegisterUncreatableType<DraftKeeper>("Tessivo.Types", 1, 0, "DraftKeeper", "the app keeps one draft");
        qmlRegisterType<StrokeWidthInteraction>("Tessivo.Types", 1, 0, "StrokeWidthInteraction");
        qmlRegisterType<NubraTextScaleInteraction>("Tessivo.Types", 1, 0, "NubraTextScaleInteraction");
        qmlRegisterType<NubraTextColorInteraction>("Tessivo.Types", 1, 0, "NubraTextColorInteraction");
        registerCameraTypes();
        // Settings and update prompt: outbound addresses and tinted, clipped artwork.
        qmlRegisterSingletonType<AppLinks>("Tessivo.Types", 1, 0, "AppLinks", [](QQmlEngine*, QJSEngine*) -> QObject* { return new AppLinks; });
        qmlRegisterType<ArtworkItem>("Tessivo.Types", 1, 0, "ArtworkItem");
        // The subject model offered in the settings and once in the editor.
        qmlRegisterSingletonType<SubjectModelSetup>("Tessivo.Types", 1, 0, "SubjectModelSetup",
                                                    [](QQmlEngine*, QJSEngine*) -> QObject* { return new SubjectModelSetup; });
        registerCanvasTypes();
        qmlRegisterType<PhotoIntake>("Tessivo.Types", 1, 0, "PhotoIntake");
        // Editor screen: C++ images on screen, the paper's photo and the panels' fixed tables.
        qmlRegisterType<CachedImageItem>("Tessivo.Types", 1, 0, "CachedImage");
        qmlRegisterType<EditorPhotoItem>("Tessivo.Types", 1, 0, "EditorPhoto");
        qmlRegisterSingletonType<EditorCatalog>("Tessivo.Types", 1, 0, "EditorCatalog",
                                                [](QQmlEngine*, QJSEngine*) -> QObject* { return new EditorCatalog; });
        // Saved photos: the photo library folder's files for the history screen and the saved toast.
        qmlRegisterType<SavedPhotoFolder>("Tessivo.Types", 1, 0, "SavedPhotoFolder");
        qmlRegisterType<SavedPhotoThumbnailItem>("Tessivo.Types", 1, 0, "SavedPhotoThumbnail");
        return true;
    }();
    Q_UNUSED(registered);
}

bool loadRootWindow(QQmlApplicationEngine& engine, TessivoStore& store, CameraController* camera, DraftKeeper* draft) {
    registerQmlTypes();
    // The app's QML module lives in the resources; Qt 6.4 does not search there by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider("store", new StoreImageProvider(&store));
    engine.addImageProvider("assets", new AssetImageProvider);
    if (!camera) {
        auto control = std::make_shared<FileCameraControl>();
        control->noDevice = true;
        camera = new CameraController([control] { return std::make_unique<FileCaptureDevice>(FileCameraOptions{}, control); }, {}, &engine);
    }
    QVariantMap properties{{"store", QVariant::fromValue(&store)}, {"camera", QVariant::fromValue(camera)}};
    if (draft) properties.insert("draft", QVariant::fromValue(static_cast<QObject*>(draft)));
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tessivo/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

}  // namespace tessivo
