#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Preferences, the values that outlive the process (first capture, subject guide, dismissed update
// prompt, photo folder), over QSettings.
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace tessivo {

// The values that outlive the process, in the platform's per-application settings store.
class Preferences {
public:
    static inline const QString completedFirstCaptureKey = QStringLiteral("tessivo.completedFirstCapture");
    static inline const QString entityGuideCompletedKey = QStringLiteral("tessivo.entityGuideCompleted");
    // The editor has once offered the subject model (the card shown after a recognition without it).
    static inline const QString subjectModelOfferShownKey = QStringLiteral("tessivo.subjectModelOfferShown");
    static inline const QString dismissedUpdatePromptVersionKey = QStringLiteral("tessivo.dismissedUpdatePromptVersion");

    // The app's own settings (organisation and application name of the process).
    Preferences();
    // A settings file at `path` (tests, or a custom location).
    explicit Preferences(const QString& path);
    // The file the app's own settings live in.
    static QString defaultPath();

    // An absent key reads as false.
    bool boolValue(const QString& key) const;
    void setBool(const QString& key, bool value);
    std::optional<QString> textValue(const QString& key) const;
    void setText(const QString& key, const QString& value);
    // Writes pending values to disk now (they are also written soon on their own).
    void sync();

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace tessivo
