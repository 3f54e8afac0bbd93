// SPDX-License-Identifier: GPL-3.0-or-later
// The update prompt decision as a pure function: versions, required prompts, dismissal memory,
// language choice with its fallbacks, strict decoding and the safety of what the remote text
// may show and open.
#include "remote_config/update_prompt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// A prompt text with the given fields over a base that would show a prompt to app 1.0.
QString promptJson(const QJsonObject& overrides = {}, const QStringList& removed = {}) {
    // The base shows an optional prompt to app 1.0: version 2.0 with an https url. It carries
    // translations for en, zh-Hant and pt, so each language path has text.
    QJsonObject object{{"enabled", true},
                       {"version", "2.0"},
                       {"url", "https://tessivo.example/update"},
                       {"translations",
                        QJsonObject{{"en", QJsonObject{{"title", "New"}, {"message", "Get it"}}},
                                    {"zh-Hant", QJsonObject{{"title", "新版"}, {"message", "更新"}}},
                                    {"pt", QJsonObject{{"title", "Nova"}, {"message", "Atualize"}}}}}};
    // Overrides replace base keys of the same name. Removals run afterwards, so a key that is both
    // overridden and removed ends up absent.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) object.insert(it.key(), it.value());
    for (const QString& key : removed) object.remove(key);
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

// The fallback title and message are what a prompt shows when no chosen translation supplies that
// field.
UpdatePromptContext context(const QString& appVersion = "1.0", const QStringList& languages = {"en-US"}) {
    UpdatePromptContext c;
    c.appVersion = appVersion;
    c.preferredLanguages = languages;
    c.fallbackTitle = "Fallback title";
    c.fallbackMessage = "Fallback message";
    return c;
}

}  // namespace

TEST(VersionComparison, ComparesRunsOfDigitsAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool lower;
    };
    // Runs of digits are compared in order, with missing runs counting as zero. For example,
    // "2.0-beta3" gives {2,0,3}, equal to "2.0.3" and so not lower, but below {2,0,4}. "v3" gives
    // {3}, which equals "3.0". An empty string gives no runs, so it sits below "1".
    const Case cases[] = {
        {"1.9", "1.10", true},        {"1.10", "1.9", false},     {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},      {"2.0", "2", false},        {"2", "2.0.1", true},
        {"2.0-beta3", "2.0.3", false}, {"2.0-beta3", "2.0.4", true}, {"0", "0.0.1", true},
        {"v3", "3.0", false},         {"", "1", true},            {"1", "", false},
        // A run that overflows 64 bits, or is not ASCII digits, counts as 0.
        {"99999999999999999999", "1", true}, {"\u0661\u0662", "1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isVersionLower(c.a, c.b), c.lower) << c.a << " < " << c.b;
    EXPECT_EQ(versionNumberRuns("1.10.2"), (QList<qint64>{1, 10, 2}));
    EXPECT_EQ(versionNumberRuns("2.0-beta3"), (QList<qint64>{2, 0, 3}));
    EXPECT_TRUE(versionNumberRuns("latest").isEmpty());
}

TEST(UpdatePromptLanguage, ChoosesTheTranslationKey) {
    struct Case {
        QStringList languages;
        const char* key;
    };
    // Chinese maps to zh-Hant for the TW, HK and MO regions or the Hant script, and otherwise to
    // zh-Hans, including bare "zh". Other languages keep only their lower-cased primary subtag,
    // and "_" is accepted as a separator. The first entry in the list decides, and an empty list
    // or an empty subtag gives "en".
    const Case cases[] = {
        {{"zh_TW"}, "zh-Hant"},       {{"zh-Hans-CN"}, "zh-Hans"}, {{"zh-HK"}, "zh-Hant"},
        {{"zh-Hant-TW"}, "zh-Hant"},  {{"zh-MO"}, "zh-Hant"},      {{"zh"}, "zh-Hans"},
        {{"pt-BR", "en"}, "pt"},      {{"en-GB"}, "en"},           {{}, "en"},
        {{"-"}, "en"},                {{"DE_at"}, "de"},
    };
    for (const Case& c : cases) EXPECT_EQ(updatePromptLanguageKey(c.languages), c.key) << c.languages.join(",").toStdString();
}

TEST(UpdatePrompt, ShowsOptionalAndRequiredPromptsByVersion) {
    struct Case {
        const char* name;
        const char* app;
        QJsonObject fields;
        QStringList removed;
        std::optional<bool> required;  // none: no prompt
        const char* version = "";
    };
    // When the app is below minimumVersion, the prompt is required even if "required" is false. A
    // version without digits, such as "latest", never counts as newer by itself. When only the
    // minimum applies, the reported version is the minimum: app 2.5 against minimum 3.0 gives a
    // required "3.0".
    const Case cases[] = {
        {"equal versions", "1.2", {{"version", "1.2.0"}}, {}, std::nullopt},
        {"numeric runs", "1.9", {{"version", "1.10"}}, {}, false, "1.10"},
        {"above minimum", "2.0", {{"version", "2.1"}, {"minimumVersion", "2.0"}}, {}, false, "2.1"},
        {"below minimum", "2.0", {{"version", "2.1"}, {"minimumVersion", "2.0.1"}, {"required", false}}, {}, true, "2.1"},
        {"required flag", "1.0", {{"required", true}}, {}, true, "2.0"},
        {"wordy version", "2.5", {{"version", "latest"}, {"minimumVersion", "3.0"}}, {}, true, "3.0"},
        {"wordy version, app current", "3.0", {{"version", "latest"}, {"minimumVersion", "3.0"}}, {}, std::nullopt},
        {"no digits at all", "1.0", {{"version", "latest"}}, {}, std::nullopt},
        {"app newer", "3.0", {}, {}, std::nullopt},
        {"trimmed version", "1.0", {{"version", "  2.0\n"}}, {}, false, "2.0"},
        {"disabled", "1.0", {{"enabled", false}}, {}, std::nullopt},
        {"null minimum is absent", "1.0", {{"minimumVersion", QJsonValue::Null}}, {}, false, "2.0"},
    };
    for (const Case& c : cases) {
        const auto prompt = makeUpdatePrompt(promptJson(c.fields, c.removed), context(c.app));
        ASSERT_EQ(prompt.has_value(), c.required.has_value()) << c.name;
        if (!prompt) continue;
        EXPECT_EQ(prompt->isRequired, *c.required) << c.name;
        EXPECT_EQ(prompt->version, c.version) << c.name;
        // The prompt id is the trimmed version it reports, and dismissal is remembered under that
        // id.
        EXPECT_EQ(prompt->id, prompt->version) << c.name;
    }
}

TEST(UpdatePrompt, RemembersAClosedOptionalPromptButNotARequiredOne) {
    UpdatePromptContext c = context("1.0");
    c.dismissedVersion = "2.0";
    // The dismissed "2.0" matches both "2.0" and the trimmed " 2.0 ". Version "2.0.1" is a
    // different id and shows again. minimumVersion 1.5 is above app 1.0, so that prompt is
    // required and is shown despite the dismissal.
    EXPECT_FALSE(makeUpdatePrompt(promptJson(), c));
    EXPECT_FALSE(makeUpdatePrompt(promptJson({{"version", " 2.0 "}}), c)) << "compared after trimming";
    EXPECT_TRUE(makeUpdatePrompt(promptJson({{"version", "2.0.1"}}), c)) << "a new version shows again";
    const auto required = makeUpdatePrompt(promptJson({{"minimumVersion", "1.5"}}), c);
    ASSERT_TRUE(required);
    EXPECT_TRUE(required->isRequired);
}

TEST(UpdatePrompt, TakesTheTranslationOfTheLanguageThenEnglishThenTheFallback) {
    struct Case {
        QStringList languages;
        QJsonObject translations;
        const char* title;
        const char* message;
    };
    const QJsonObject all{{"en", QJsonObject{{"title", " New "}, {"message", "Get it"}}},
                          {"zh-Hant", QJsonObject{{"title", "新版"}, {"message", "更新"}}},
                          {"pt", QJsonObject{{"title", "Nova"}, {"message", "Atualize"}}}};
    // Each field falls back separately. A blank English title takes the fallback title while the
    // English message "Kept" is still used. zh-Hans-CN has no zh-Hans entry and falls to English.
    // French with only a German entry takes both fallbacks.
    const Case cases[] = {
        {{"zh-Hant-TW"}, all, "新版", "更新"},
        {{"zh_TW"}, all, "新版", "更新"},
        {{"pt-BR"}, all, "Nova", "Atualize"},
        {{"fr-FR"}, all, "New", "Get it"},
        {{"zh-Hans-CN"}, all, "New", "Get it"},
        {{"fr"}, QJsonObject{{"de", QJsonObject{{"title", "Neu"}, {"message", "Los"}}}}, "Fallback title", "Fallback message"},
        {{"en"}, QJsonObject{{"en", QJsonObject{{"title", "   "}, {"message", "Kept"}}}}, "Fallback title", "Kept"},
        {{"en"}, QJsonObject{}, "Fallback title", "Fallback message"},
    };
    for (const Case& c : cases) {
        const auto prompt = makeUpdatePrompt(promptJson({{"translations", c.translations}}), context("1.0", c.languages));
        ASSERT_TRUE(prompt) << c.languages.join(",").toStdString();
        EXPECT_EQ(prompt->title, c.title) << c.languages.join(",").toStdString();
        EXPECT_EQ(prompt->message, c.message) << c.languages.join(",").toStdString();
    }
}

TEST(UpdatePrompt, UndecodableTextGivesNoPrompt) {
    // enabled must be a boolean and version a string. url and translations must be present, and
    // each translation needs string title and message fields. A wrongly typed optional field
    // ("required" given as "yes", a numeric minimumVersion) rejects the whole prompt, as does JSON
    // cut short by three characters.
    const QString cases[] = {
        "{}",
        "",
        "not json",
        "[1, 2]",
        promptJson({}, {"translations"}),
        promptJson({}, {"enabled"}),
        promptJson({}, {"url"}),
        promptJson({{"enabled", "true"}}),
        promptJson({{"version", 2.0}}),
        promptJson({{"required", "yes"}}),
        promptJson({{"minimumVersion", 1}}),
        promptJson({{"translations", QJsonObject{{"en", QJsonObject{{"title", "t"}}}}}}),
        promptJson({{"translations", QJsonObject{{"en", "text"}}}}),
        QString(promptJson()).chopped(3),
        // An unpaired surrogate cannot become UTF-8 without loss.
        QString(promptJson()).replace("New", QString(QChar(0xD800))),
    };
    for (const QString& text : cases) EXPECT_FALSE(makeUpdatePrompt(text, context())) << text.toStdString();
    // Whitespace around the JSON text and keys that are not recognised do not stop decoding.
    EXPECT_TRUE(makeUpdatePrompt("\n  " + promptJson({{"unknownKey", 5}}) + " \n", context())) << "extra keys are ignored";
}

TEST(UpdatePrompt, OpensOnlyWebAddressesWithAHost) {
    struct Case {
        const char* url;
        bool shown;
    };
    // Only http or https, in any letter case, with a non-empty host is accepted, after surrounding
    // whitespace is trimmed. Any other address rejects the whole prompt rather than dropping only
    // the link.
    const Case cases[] = {
        {"https://tessivo.example/update", true},
        {"  http://tessivo.example/update\n", true},
        {"HTTPS://tessivo.example", true},
        {"updates/latest", false},
        {"/update", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tessivo://update", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path-only", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto prompt = makeUpdatePrompt(promptJson({{"url", c.url}}), context());
        EXPECT_EQ(prompt.has_value(), c.shown) << c.url;
        if (prompt) {
            EXPECT_TRUE(prompt->updateURL.scheme().startsWith("http"));
        }
    }
}

TEST(UpdatePrompt, RemoteTextsArePlainAndBounded) {
    const QString longTitle(500, QLatin1Char('T'));
    const QString longMessage(5000, QLatin1Char('m'));
    const QString rich = "<b>Bold</b> <img src=\"https://evil.example/x.png\">";
    // The context asks for en-US, so the English entry is chosen and the German rich text is
    // ignored. The 500-character title and 5000-character message are cut to their maximums, and
    // the cut title ends with an ellipsis (U+2026).
    const auto prompt = makeUpdatePrompt(
        promptJson({{"translations", QJsonObject{{"en", QJsonObject{{"title", longTitle}, {"message", longMessage}}},
                                                 {"de", QJsonObject{{"title", rich}, {"message", rich}}}}}}),
        context());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title.size(), updatePromptMaximumTitleLength);
    EXPECT_EQ(prompt->message.size(), updatePromptMaximumMessageLength);
    EXPECT_TRUE(prompt->title.endsWith(QChar(0x2026)));

    const auto german = makeUpdatePrompt(
        promptJson({{"translations", QJsonObject{{"de", QJsonObject{{"title", rich}, {"message", rich}}}}}}),
        context("1.0", {"de-DE"}));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->title, rich) << "kept as text; the card shows it as plain text";

    // A cut never splits a surrogate pair.
    const QString emoji = QString::fromUtf8("😀").repeated(100);
    // Each emoji takes two UTF-16 units. If a cut followed by an ellipsis kept 11 units, the unit
    // just before the ellipsis would be a lone high surrogate; checking position size-2 catches
    // that.
    const QString bounded = boundedPlainText(emoji, 12);
    EXPECT_LE(bounded.size(), 12);
    EXPECT_FALSE(bounded.at(bounded.size() - 2).isHighSurrogate());
}
