// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of localisation: the catalogue picked for a language list, every key used in the code
// having a text in every catalogue, and lookups in a chosen language.
#include "ui/localization.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Keys the screens build at run time (filter names, alignment names, …) or read from data, so a scan
// of the sources cannot see them.
const QStringList kRequiredKeys{
    "editor.tool.shape", "editor.tool.entity", "editor.tool.nubra", "editor.tool.text", "editor.tool.stroke",
    "editor.tool.sticker", "editor.tool.frame", "editor.tool.adjust", "editor.tool.colourRange",
    "editor.alert.retake.title", "editor.alert.retake.message", "editor.alert.retake.confirm",
    "editor.alert.leave.title", "editor.alert.leave.confirm", "editor.alert.replace.title", "editor.alert.replace.confirm",
    "filter.none", "filter.ccdDiary", "filter.livehouse", "filter.summer", "filter.oldNewspaper", "filter.polaroid",
    "filter.filmLeak", "filter.fade", "filter.tonal", "filter.mono", "filter.comic", "filter.posterize",
    "adjust.exposure", "adjust.brightness", "adjust.contrast", "adjust.saturation", "adjust.vibrance",
    "adjust.warmth", "adjust.tint", "common.cancel", "common.confirm", "common.reset", "camera.capture.failed",
    "save.toast.saved", "save.toast.saveFailed", "save.toast.photoAccessDenied", "media.import.failed", "media.open.notOpened",
    "history.takePhoto", "entity.brush.hint", "entity.selection.none", "entity.selection.delete",
    "nubra.style.none", "nubra.subject.required", "nubra.subject.select", "nubra.text.placeholder",
    "nubra.help.headline", "nubra.help.description", "nubra.help.closing", "Nubra %1",
    "text.mode.content", "text.mode.style", "text.content.placeholder", "text.style.size",
    "text.style.alignment.left", "text.style.alignment.center", "text.style.alignment.right",
    "text.colorPicker.title", "sticker.category.mine", "updatePrompt.title", "updatePrompt.message",
    "updatePrompt.updateNow", "updatePrompt.close", "settings.title", "settings.contact.title",
    "settings.contact.prompt", "settings.contact.submit", "settings.support.title", "settings.privacy.title",
    "settings.version.withNumber", "settings.feedback.email.subject", "settings.feedback.email.emptyBody"};

// TESSIVO_SOURCE_DIR is set at compile time, and the two literals join into one path, so the tests
// scan the tree they were built from rather than anything near the working directory.
QString sourceRoot() {
    // This file lives in tests/ui/ of the source tree.
    return QStringLiteral(TESSIVO_SOURCE_DIR "/src");
}

// Every literal key passed to qtTrId/qsTrId in C++ and QML under src/.
QStringList keysUsedInCode() {
    // Matches qtTrId or qsTrId followed by a double-quoted literal; group 1 holds the text between
    // the quotes, and an escaped character counts as a pair so that \" does not end the key.
    // Escapes stay raw in the key, and calls whose argument is not a literal are not matched,
    // which is why kRequiredKeys exists.
    static const QRegularExpression call(QStringLiteral(R"((?:qtTrId|qsTrId)\(\s*"((?:[^"\\]|\\.)*)\")"));
    QStringList keys;
    // Walks every subdirectory, and QDir::Files keeps directories out of the list.
    QDirIterator it(sourceRoot(), {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file is skipped silently, and a missing tree yields an empty list; the
        // check at the top of EveryKeyHasATextInEveryCatalogue catches that case.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        // globalMatch returns every non-overlapping match, so a file with three calls adds three
        // keys, and a key used in many files repeats until duplicates are removed.
        for (auto m = call.globalMatch(text); m.hasNext();) keys << m.next().captured(1);
    }
    keys.removeDuplicates();
    return keys;
}

}  // namespace

TEST(Localization, CatalogueLanguageFollowsThePreferredLanguage) {
    // Traditional is chosen for the TW, HK and MO regions or a Hant script, and Simplified for
    // bare zh, Hans or SG, in any letter case and with '_' or '-'. A list starting with pt-BR
    // gives en even though zh-Hans-CN follows it.
    const struct { QStringList preferred; const char* expected; } cases[] = {
        {{}, "en"},
        {{"en-GB"}, "en"},
        {{"pt-BR", "zh-Hans-CN"}, "en"},
        {{"zh_TW"}, "zh-Hant"},
        {{"zh-HK"}, "zh-Hant"},
        {{"zh-MO"}, "zh-Hant"},
        {{"zh-Hans-CN"}, "zh-Hans"},
        {{"zh-Hant-SG"}, "zh-Hant"},
        {{"zh-hant"}, "zh-Hant"},
        {{"zh"}, "zh-Hans"},
        {{"ZH-sg"}, "zh-Hans"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogueLanguage(c.preferred), QString::fromLatin1(c.expected)) << c.preferred.join(',').toStdString();
}

TEST(Localization, EveryKeyHasATextInEveryCatalogue) {
    const QStringList used = keysUsedInCode();
    // Without this guard, an empty scan would leave only kRequiredKeys and pass unnoticed.
    ASSERT_TRUE(used.contains("sticker.category.mine")) << "source scan found nothing under " << sourceRoot().toStdString();
    QStringList keys = kRequiredKeys + used;
    keys.removeDuplicates();
    for (const QString& language : availableLanguages()) {
        QTranslator catalogue;
        QString suffix = language;
        // The resource names use underscores, so "zh-Hans" loads tessivo_zh_Hans.qm.
        suffix.replace('-', '_');
        ASSERT_TRUE(catalogue.load(QStringLiteral(":/tessivo/i18n/tessivo_%1.qm").arg(suffix))) << language.toStdString();
        // The lookup uses no context, as qtTrId ids do. An empty answer means the catalogue lacks
        // the key.
        for (const QString& key : keys)
            EXPECT_FALSE(catalogue.translate(nullptr, key.toUtf8().constData()).isEmpty())
                << "no " << language.toStdString() << " text for " << key.toStdString();
    }
}

TEST(Localization, LookupInAChosenLanguageIgnoresTheInstalledOne) {
    // English is installed first, so the Chinese answers below can only come from the language
    // named in each call, not from the installed translator.
    ASSERT_TRUE(installTranslations(*QCoreApplication::instance(), "en"));
    EXPECT_EQ(localizedString("common.cancel", "zh-Hans"), QStringLiteral("取消"));
    EXPECT_EQ(localizedString("settings.title", "zh-Hant"), QStringLiteral("設定"));
    EXPECT_EQ(localizedString("common.cancel", "en"), QStringLiteral("Cancel"));
    // A language without a catalogue answers with the application's normal lookup.
    EXPECT_EQ(localizedString("common.cancel", "fr"), QStringLiteral("Cancel"));
    // Distinct headlines show that each catalogue holds its own text rather than a copy of
    // another's.
    const QString headline = localizedString("nubra.help.headline", "en");
    EXPECT_NE(headline, localizedString("nubra.help.headline", "zh-Hans"));
    EXPECT_NE(localizedString("nubra.help.headline", "zh-Hans"), localizedString("nubra.help.headline", "zh-Hant"));
}

TEST(Localization, InstallingReplacesTheEarlierTranslator) {
    auto& app = *QCoreApplication::instance();
    // Each install must take effect on its own; qtTrId answers from whichever translator is
    // installed last.
    ASSERT_TRUE(installTranslations(app, "zh-Hans"));
    EXPECT_EQ(qtTrId("common.cancel"), QStringLiteral("取消"));
    ASSERT_TRUE(installTranslations(app, "zh-Hant"));
    EXPECT_EQ(qtTrId("settings.title"), QStringLiteral("設定"));
    // "xx" has no catalogue, so the install fails and the next check expects zh-Hant to remain.
    EXPECT_FALSE(installTranslations(app, "xx"));
    EXPECT_EQ(qtTrId("settings.title"), QStringLiteral("設定")) << "a failed install keeps the current language";
    // Ending in English leaves later tests in the same process with English lookups. The next
    // check also shows that the %1 placeholder survives translation for arg to fill.
    ASSERT_TRUE(installTranslations(app, "en"));
    EXPECT_EQ(qtTrId("settings.version.withNumber").arg("1.2"), QStringLiteral("Version 1.2"));
}
