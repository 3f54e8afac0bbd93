#include "root_window.h"

#include "app/tessivo_store.h"
#include "asset_image_provider.h"
#include "editor/live_interactions.h"
#include "motion.h"
#include "store_image_provider.h"

#include <QtQml>

namespace tessivo {

namespace {
void registerTypes() {
    static const bool registered = [] {
        qmlRegisterUncreatableMetaObject(tessivo::staticMetaObject, "Tessivo.Types", 1, 0, "T", "enumerations only");
        qmlRegisterSingletonType<Motion>("Tessivo.Types", 1, 0, "Motion", [](QQmlEngine*, QJSEngine*) -> QObject* { return new Motion; });
        qmlRegisterSingletonType<ImageKeys>("Tessivo.Types", 1, 0, "ImageKeys",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ImageKeys; });
        qmlRegisterUncreatableType<TessivoStore>("Tessivo.Types", 1, 0, "TessivoStore", "the app has one store");
        qmlRegisterType<StrokeWidthInteraction>("Tessivo.Types", 1, 0, "StrokeWidthInteraction");
        qmlRegisterType<NubraTextScaleInteraction>("Tessivo.Types", 1, 0, "NubraTextScaleInteraction");
        qmlRegisterType<NubraTextColorInteraction>("Tessivo.Types", 1, 0, "NubraTextColorInteraction");
        return true;
    }();
    Q_UNUSED(registered);
}
}  // namespace

bool loadRootWindow(QQmlApplicationEngine& engine, TessivoStore& store) {
    registerTypes();
    // The app's QML module lives in the resources; Qt 6.4 does not search there by default.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider("store", new StoreImageProvider(&store));
    engine.addImageProvider("assets", new AssetImageProvider);
    engine.setInitialProperties({{"store", QVariant::fromValue(&store)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tessivo/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

}  // namespace tessivo
