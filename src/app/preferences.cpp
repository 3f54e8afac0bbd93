// Preferences on QSettings: the app's settings or a given file, with typed reads and writes.
#include "preferences.h"

namespace tessivo {

Preferences::Preferences() : settings_(std::make_unique<QSettings>()) {}

Preferences::Preferences(const QString& path) : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

bool Preferences::boolValue(const QString& key) const {
    const QVariant value = settings_->value(key);
    return value.isValid() && value.toBool();
}

void Preferences::setBool(const QString& key, bool value) { settings_->setValue(key, value); }

std::optional<QString> Preferences::textValue(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

void Preferences::setText(const QString& key, const QString& value) { settings_->setValue(key, value); }

void Preferences::sync() { settings_->sync(); }

}  // namespace tessivo
