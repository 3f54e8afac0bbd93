// SPDX-License-Identifier: GPL-3.0-or-later
// The fetch the store asks for: client settings, fetch and activate, then the prompt and the
// Nubra switch from the active values.
#include "remote_config_service.h"

#include "update_prompt.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

namespace tessivo {

RemoteConfigService::RemoteConfigService(RemoteConfigClient* client, Options options)
    : client_(client), options_(std::move(options)) {}

QJsonObject RemoteConfigService::defaults() { return {{updatePromptKey, QStringLiteral("{}")}, {nubraEnabledKey, true}}; }

void RemoteConfigService::fetchConfiguration(const std::optional<QString>& dismissedUpdatePromptVersion,
                                             std::function<void(const AppRemoteConfiguration&)> completion) {
    if (!client_) {
        QTimer::singleShot(0, QCoreApplication::instance(), [completion] { completion(AppRemoteConfiguration{}); });
        return;
    }
    // Everything the prompt depends on besides the remote text is read now, on the main thread.
    UpdatePromptContext context;
    const QString applicationVersion = QCoreApplication::applicationVersion();
    context.appVersion = options_.appVersion.value_or(applicationVersion.isEmpty() ? QStringLiteral("0") : applicationVersion);
    context.preferredLanguages = options_.preferredLanguages.value_or(QLocale::system().uiLanguages());
    context.dismissedVersion = dismissedUpdatePromptVersion;
    context.fallbackTitle = qtTrId("updatePrompt.title");
    context.fallbackMessage = qtTrId("updatePrompt.message");

    client_->setFetchTimeout(options_.fetchTimeout);
    client_->setMinimumFetchInterval(options_.minimumFetchInterval);
    client_->setDefaults(defaults());
    QPointer<RemoteConfigClient> client = client_;
    client_->fetchAndActivate([client, context, completion](RemoteConfigClient::FetchStatus) {
        AppRemoteConfiguration configuration;
        if (client) {
            configuration.updatePrompt = makeUpdatePrompt(client->stringValue(updatePromptKey), context);
            configuration.isNubraEnabled = client->boolValue(nubraEnabledKey);
        }
        completion(configuration);
    });
}

}  // namespace tessivo
