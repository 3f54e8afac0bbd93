// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the extended image processing module the first time the classical segmentation needs it.
#include "extended_imgproc.h"

#include "core/log.h"
#include "segmentation/segmora/module_loader.h"

#include <QtGlobal>

#include <mutex>
#include <string>

namespace tessivo {

const ExtendedImgprocInterface& extendedImgproc() {
    static std::once_flag once;
    static const ExtendedImgprocInterface* module = nullptr;
    static std::string error;
    std::call_once(once, [] {
        NamedInterval interval("ExtendedImgprocModuleLoad");
#ifdef TESSIVO_EXTENDED_IMGPROC_MODULE_PATH
        const QString builtPath = QStringLiteral(TESSIVO_EXTENDED_IMGPROC_MODULE_PATH);
#else
        const QString builtPath;
#endif
        using Entry = const ExtendedImgprocInterface* (*)();
        const auto loaded = segmora::loadModuleEntry(QStringLiteral("libtessivo_extended_imgproc.so"), kExtendedImgprocEntry, builtPath,
                                                     [](QFunctionPointer entry) {
                                                         const ExtendedImgprocInterface* interface = reinterpret_cast<Entry>(entry)();
                                                         if (!interface || interface->version != ExtendedImgprocInterface::kVersion) return false;
                                                         module = interface;
                                                         return true;
                                                     });
        if (!loaded.entry) {
            error = "OpenCV's extended image processing could not be loaded: " + loaded.error.toStdString();
            // Callers fall back to "no subject found"; the cause is said once, where it can be seen.
            qWarning("%s", error.c_str());
        }
    });
    if (!module) throw ExtendedImgprocError(error);
    return *module;
}

}  // namespace tessivo
