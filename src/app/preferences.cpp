// Preferences on QSettings: the app's settings or a given file, with typed reads and writes.
#include "preferences.h"

#include "core/stored_files.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tessivo {

namespace {

// The settings are never read or written through a link: one found in their place is renamed aside
// before QSettings opens the file, which then starts fresh.
QString withoutLink(const QString& path) {
    setAsideLink(path);
    return path;
}

}  // namespace

QString Preferences::defaultPath() {
    // Where QSettings keeps an application's user settings on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

Preferences::Preferences() {
    withoutLink(defaultPath());
    settings_ = std::make_unique<QSettings>();
}

Preferences::Preferences(const QString& path) : settings_(std::make_unique<QSettings>(withoutLink(path), QSettings::IniFormat)) {}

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
