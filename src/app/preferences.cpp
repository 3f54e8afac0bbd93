// SPDX-License-Identifier: GPL-3.0-or-later
// Preferences on QSettings: the app's settings or a given file, with typed reads and writes.
#include "preferences.h"

#include "core/stored_files.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tessivo {

namespace {

// A few keys; a file far larger is not the app's settings.
constexpr qint64 maximumSettingsBytes = 1024 * 1024;
// QLockFile's few lines.
constexpr qint64 maximumLockFileBytes = 4096;

// QSettings opens the file and its lock file itself, following links and waiting forever on a FIFO.
// So the settings are never read or written through a link, and a FIFO, device, folder or oversized
// file in their place (or in the lock file's) is renamed aside before QSettings opens it; the
// settings then start fresh.
QString usableSettingsPath(const QString& path) {
    setAsideUnusableFile(path, maximumSettingsBytes);
    setAsideUnusableFile(path + QStringLiteral(".lock"), maximumLockFileBytes);
    return path;
}

}  // namespace

QString Preferences::defaultPath() {
    // Where QSettings keeps an application's user settings on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

Preferences::Preferences() {
    usableSettingsPath(defaultPath());
    settings_ = std::make_unique<QSettings>();
}

Preferences::Preferences(const QString& path) : settings_(std::make_unique<QSettings>(usableSettingsPath(path), QSettings::IniFormat)) {}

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
