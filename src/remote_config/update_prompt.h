#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding whether an update prompt applies: the remote prompt text is decoded strictly, the app
// version compared with the advertised and minimum versions by their runs of digits, the
// translation chosen for the preferred language, the remembered dismissal honoured. Everything
// here is a pure function of its inputs, so it runs anywhere and is tested by tables.
#include "app/remote_configuration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessivo {

// What besides the remote text decides the prompt; gathered by the caller on the main thread.
struct UpdatePromptContext {
    QString appVersion = QStringLiteral("0");  // the app's marketing version, not trimmed
    QStringList preferredLanguages;  // BCP 47 tags (or with "_"), most preferred first
    std::optional<QString> dismissedVersion;  // the version of the last optional prompt closed
    QString fallbackTitle;  // shown when the translation has no title
    QString fallbackMessage;  // shown when the translation has no message
};

// Remote texts are shown as plain text and cut to these lengths (characters, an ellipsis included).
inline constexpr int updatePromptMaximumTitleLength = 120;
inline constexpr int updatePromptMaximumMessageLength = 600;

// The prompt described by the remote "ios_update_prompt" text, or none: undecodable JSON, not
// enabled, no version with a digit, an app that is not older, a dismissed optional prompt, or an
// update address that is not http(s) with a host.
std::optional<AppUpdatePrompt> makeUpdatePrompt(const QString& promptText, const UpdatePromptContext& context);

// The maximal runs of number characters of a version text as integers (a run that is not ASCII
// digits, or does not fit a 64-bit signed integer, counts as 0): "2.0-beta3" gives 2, 0, 3.
QList<qint64> versionNumberRuns(const QString& version);
// Whether version `a` is lower than `b`, run by run, a missing run counting as 0 (1.2 = 1.2.0).
bool isVersionLower(const QString& a, const QString& b);
// Whether the text holds at least one number character.
bool containsNumberCharacter(const QString& text);

// The "translations" key for the first preferred language ("en" when there is none): "zh-Hant"
// or "zh-Hans" for Chinese, else the lower-cased language part ("pt" for pt-BR).
QString updatePromptLanguageKey(const QStringList& preferredLanguages);

// Whether an update address may be opened: an http or https URL with a host.
bool isOpenableUpdateUrl(const QUrl& url);

// The text cut to at most `maximumLength` characters, ending in "…" when it was cut (never in the
// middle of a surrogate pair).
QString boundedPlainText(const QString& text, int maximumLength);

}  // namespace tessivo
