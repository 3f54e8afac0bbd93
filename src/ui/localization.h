#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The app's translation catalogues: which catalogue a language list picks, installing it, and
// looking a text up in a chosen language without installing it.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace tessivo {

// The catalogues shipped with the app: "en", "zh-Hans", "zh-Hant".
QStringList availableLanguages();

// The catalogue for a list of preferred languages (BCP 47 tags, first is preferred; "en" when
// empty): a language other than Chinese gives "en"; Chinese with the region TW, HK or MO gives
// "zh-Hant"; any other Chinese tag gives "zh-Hant" when it names the Hant script (any case),
// else "zh-Hans".
QString catalogueLanguage(const QStringList& preferredLanguages);

// Installs the translator of `language` (one of availableLanguages(); empty: chosen from the
// system's preferred languages) so that qtTrId/qsTrId answer in it. Replaces a translator
// installed by an earlier call. False when the catalogue cannot be loaded.
bool installTranslations(QCoreApplication& app, const QString& language = {});

// The text of a localisation key in one language's catalogue, independent of the installed
// translator (the Nubra help screen picks its language by itself). When that language has no
// catalogue, the application's normal lookup (qtTrId) answers.
QString localizedString(const QString& key, const QString& language);

}  // namespace tessivo
