// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the compiled catalogues from the resources, the preferred-language rules, and the
// per-language translators kept for lookups.
#include "localization.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace tessivo {

namespace {

// Catalogues are read from the Qt resource system, which the leading colon selects.
const QString kCatalogueFolder = QStringLiteral(":/tessivo/i18n");

// Hyphens become underscores, so "zh-Hans" maps to ":/tessivo/i18n/tessivo_zh_Hans.qm".
QString catalogueFile(const QString& language) {
    QString suffix = language;
    suffix.replace(QLatin1Char('-'), QLatin1Char('_'));
    return kCatalogueFolder + QStringLiteral("/tessivo_") + suffix + QStringLiteral(".qm");
}

// One loaded translator per language for localizedString; never installed on the application.
QTranslator* catalogue(const QString& language) {
    // The mutex guards the cache, which is shared by every caller. Entries are never removed, so a
    // returned pointer stays valid for the life of the program.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QTranslator>> loaded;
    QMutexLocker lock(&mutex);
    auto it = loaded.find(language);
    if (it == loaded.end()) {
        auto translator = std::make_shared<QTranslator>();
        // An unknown language, or a catalogue that fails to load, is cached as a null entry. Later
        // calls then return null at once instead of loading again.
        if (!availableLanguages().contains(language) || !translator->load(catalogueFile(language)))
            translator.reset();
        it = loaded.insert(language, translator);
    }
    return it->get();
}

}  // namespace

QStringList availableLanguages() {
    return {QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")};
}

QString catalogueLanguage(const QStringList& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return QStringLiteral("en");
    const QString tag = preferredLanguages.first();
    // Only the first tag counts. Splitting on '-' or '_' and dropping empty parts makes "zh_TW"
    // and "zh-TW" read alike.
    QStringList parts = tag.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first().toLower() != QLatin1String("zh")) return QStringLiteral("en");
    // Any later part can name the region, and the region wins over the script: "zh-Hans-HK" gives
    // "zh-Hant".
    for (const QString& part : parts.mid(1)) {
        const QString region = part.toUpper();
        if (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO"))
            return QStringLiteral("zh-Hant");
    }
    // The tag is searched for "hant" anywhere, so "zh-hant" gives "zh-Hant", while "zh" and
    // "zh-CN" give "zh-Hans".
    return tag.contains(QLatin1String("hant"), Qt::CaseInsensitive) ? QStringLiteral("zh-Hant")
                                                                      : QStringLiteral("zh-Hans");
}

bool installTranslations(QCoreApplication& app, const QString& language) {
    // The earlier call's translator is remembered here; QPointer turns null if that object is
    // deleted elsewhere.
    static QPointer<QTranslator> installed;
    const QString chosen = language.isEmpty() ? catalogueLanguage(QLocale::system().uiLanguages()) : language;
    // If loading fails, the unique_ptr deletes the new translator, and the previously installed
    // one stays in place.
    auto translator = std::make_unique<QTranslator>(&app);
    if (!availableLanguages().contains(chosen) || !translator->load(catalogueFile(chosen))) return false;
    // The old translator is removed only once the new catalogue has loaded.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}

QString localizedString(const QString& key, const QString& language) {
    const QByteArray id = key.toUtf8();
    if (QTranslator* translator = catalogue(language)) {
        // A null context matches the ids that qtTrId uses. Empty text means the key is missing
        // from that catalogue.
        const QString text = translator->translate(nullptr, id.constData());
        if (!text.isEmpty()) return text;
    }
    // The fallback goes through the installed translators, and qtTrId returns the id itself when
    // none has it.
    return qtTrId(id.constData());
}

}  // namespace tessivo
