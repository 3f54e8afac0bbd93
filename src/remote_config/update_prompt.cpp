// SPDX-License-Identifier: GPL-3.0-or-later
// The update prompt decision: strict decoding of the remote JSON, version comparison, language
// choice and the safety checks on what the remote text may show and open.
#include "update_prompt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <limits>

namespace tessivo {

namespace {

struct PromptLocalization {
    QString title;
    QString message;
};

// The decoded "ios_update_prompt" value. Optional keys may be absent or null; required keys must
// be present with their type; any other key is ignored.
struct PromptConfiguration {
    bool enabled = false;
    QString version;
    QString url;
    std::optional<bool> required;
    std::optional<QString> minimumVersion;
    QHash<QString, PromptLocalization> translations;
};

// A parse error or a non-object document gives none. Each required key must have its exact JSON
// type, so {"enabled": 1} or "version": 2 rejects the whole value.
std::optional<PromptConfiguration> decodePromptConfiguration(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue enabled = object.value("enabled");
    const QJsonValue version = object.value("version");
    const QJsonValue url = object.value("url");
    const QJsonValue translations = object.value("translations");
    if (!enabled.isBool() || !version.isString() || !url.isString() || !translations.isObject()) return std::nullopt;

    PromptConfiguration configuration;
    configuration.enabled = enabled.toBool();
    configuration.version = version.toString();
    configuration.url = url.toString();

    // A null "required" counts as absent, but any other type, such as "required": "yes", rejects
    // the whole value instead of defaulting to false.
    const QJsonValue required = object.value("required");
    if (required.isBool()) configuration.required = required.toBool();
    else if (!required.isUndefined() && !required.isNull()) return std::nullopt;

    const QJsonValue minimumVersion = object.value("minimumVersion");
    if (minimumVersion.isString()) configuration.minimumVersion = minimumVersion.toString();
    else if (!minimumVersion.isUndefined() && !minimumVersion.isNull()) return std::nullopt;

    // One bad entry rejects all translations. Empty title or message strings are accepted here and
    // replaced by the fallbacks later.
    const QJsonObject entries = translations.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isObject()) return std::nullopt;
        const QJsonObject entry = it.value().toObject();
        const QJsonValue title = entry.value("title");
        const QJsonValue message = entry.value("message");
        if (!title.isString() || !message.isString()) return std::nullopt;
        configuration.translations.insert(it.key(), {title.toString(), message.toString()});
    }
    return configuration;
}

// UTF-8 bytes of the text, or none when it holds unpaired surrogates (no lossy conversion).
std::optional<QByteArray> strictUtf8(const QString& text) {
    // Stateless means this single call keeps nothing for a later one, so a trailing lone high
    // surrogate is reported as an error instead of being held back.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    return bytes;
}

// Only the first preferred language is tried, then "en": for ["pt-BR", "fr"] the keys tried are
// "pt" and "en", never "fr".
std::optional<PromptLocalization> chooseLocalization(const QHash<QString, PromptLocalization>& translations,
                                                     const QStringList& preferredLanguages) {
    const auto found = translations.constFind(updatePromptLanguageKey(preferredLanguages));
    if (found != translations.cend()) return *found;
    const auto english = translations.constFind(QStringLiteral("en"));
    if (english != translations.cend()) return *english;
    return std::nullopt;
}

}  // namespace

// Walks code points, so any Unicode number character opens or extends a run. Once a run becomes
// unconvertible, its remaining characters are skipped, but the run still yields a single 0.
// Example: "1.10" gives 1, 10, and a 20-digit run gives 0.
QList<qint64> versionNumberRuns(const QString& version) {
    QList<qint64> runs;
    bool inRun = false;
    bool convertible = true;
    qint64 value = 0;
    auto endRun = [&] {
        if (inRun) runs << (convertible ? value : 0);
        inRun = false;
        convertible = true;
        value = 0;
    };
    for (char32_t c : version.toUcs4()) {
        if (!QChar::isNumber(c)) {
            endRun();
            continue;
        }
        inRun = true;
        if (!convertible) continue;
        if (c < U'0' || c > U'9') {
            convertible = false;  // a number character that is not an ASCII digit
            continue;
        }
        const int digit = int(c - U'0');
        // value * 10 + digit ≤ max exactly when value ≤ (max − digit) / 10, so the check comes
        // before the multiplication can overflow.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            convertible = false;  // overflow
            continue;
        }
        value = value * 10 + digit;
    }
    endRun();
    return runs;
}

// Text between runs is ignored: "1.2" < "1.10" because 2 < 10, and "1.0-beta" equals "1.0".
bool isVersionLower(const QString& a, const QString& b) {
    const QList<qint64> left = versionNumberRuns(a);
    const QList<qint64> right = versionNumberRuns(b);
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r;
    }
    return false;
}

// A version with no number character has no runs and would compare as all zeros. makeUpdatePrompt
// uses this check so such a version never triggers a prompt.
bool containsNumberCharacter(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (QChar::isNumber(c)) return true;
    return false;
}

// "_" is made "-" and everything is lower-cased before matching: "zh_TW" and "zh-Hant-CN" give
// "zh-Hant", a bare "zh" gives "zh-Hans", and an empty first entry gives "en".
QString updatePromptLanguageKey(const QStringList& preferredLanguages) {
    QString language = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    language = language.replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    if (language.startsWith(QLatin1String("zh"))) {
        for (const char* traditional : {"hant", "-tw", "-hk", "-mo"})
            if (language.contains(QLatin1String(traditional))) return QStringLiteral("zh-Hant");
        return QStringLiteral("zh-Hans");
    }
    const QStringList parts = language.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QStringLiteral("en") : parts.first();
}

bool isOpenableUpdateUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

// Lengths are in UTF-16 units. One unit is kept for the ellipsis: with a maximum of 120, a
// 130-unit text keeps 119 units plus "…". If unit 118 is a high surrogate, only 118 are kept. A
// maximum of 0 or less gives "…" alone.
QString boundedPlainText(const QString& text, int maximumLength) {
    if (text.size() <= maximumLength) return text;
    qsizetype cut = std::max(0, maximumLength - 1);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

// The text is trimmed before encoding. Each step returns none as soon as it fails: encoding,
// decoding, enabled, version comparison, dismissal, URL.
std::optional<AppUpdatePrompt> makeUpdatePrompt(const QString& promptText, const UpdatePromptContext& context) {
    const auto bytes = strictUtf8(promptText.trimmed());
    if (!bytes) return std::nullopt;
    const auto configuration = decodePromptConfiguration(*bytes);
    if (!configuration || !configuration->enabled) return std::nullopt;

    const QString latest = configuration->version.trimmed();
    const QString minimum = configuration->minimumVersion.value_or(QString()).trimmed();
    // App "1.4" with version "1.5" and minimum "1.3" gives belowLatest only: an optional prompt
    // for "1.5". With minimum "1.5", it becomes required.
    const bool belowLatest = containsNumberCharacter(latest) && isVersionLower(context.appVersion, latest);
    const bool belowMinimum = containsNumberCharacter(minimum) && isVersionLower(context.appVersion, minimum);
    if (!belowLatest && !belowMinimum) return std::nullopt;

    // If "version" has no digit, the minimum names the prompt: version "soon", minimum "2.0", app
    // "1.9" gives a required prompt "2.0".
    const QString promptVersion = containsNumberCharacter(latest) ? latest : minimum;
    const bool isRequired = belowMinimum || configuration->required.value_or(false);
    // Dismissal is an exact text match on the trimmed version, so a dismissed "1.5" does not hide
    // "1.5.0". Required prompts ignore dismissal.
    if (!isRequired && context.dismissedVersion && *context.dismissedVersion == promptVersion) return std::nullopt;

    // Only a web address is opened: another scheme (file, javascript, an app's own) or a bare
    // path would hand a remote value to whatever handles that scheme on the device.
    const QUrl url(configuration->url.trimmed(), QUrl::StrictMode);
    if (!isOpenableUpdateUrl(url)) return std::nullopt;

    QString title;
    QString message;
    // Title and message fall back independently when they are empty after trimming, or when no
    // translation matched.
    if (const auto localization = chooseLocalization(configuration->translations, context.preferredLanguages)) {
        title = localization->title.trimmed();
        message = localization->message.trimmed();
    }
    if (title.isEmpty()) title = context.fallbackTitle;
    if (message.isEmpty()) message = context.fallbackMessage;

    AppUpdatePrompt prompt;
    // The id and the version are the same text, the one the dismissal check compared.
    prompt.id = promptVersion;
    prompt.title = boundedPlainText(title, updatePromptMaximumTitleLength);
    prompt.message = boundedPlainText(message, updatePromptMaximumMessageLength);
    prompt.updateURL = url;
    prompt.version = promptVersion;
    prompt.isRequired = isRequired;
    return prompt;
}

}  // namespace tessivo
