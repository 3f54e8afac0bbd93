#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The store's remote configuration fetcher: configures the client's time-out, interval and
// defaults before every fetch, waits for the fetch whatever its outcome, and turns the values now
// active into an AppRemoteConfiguration.
#include "app/remote_configuration.h"
#include "remote_config_client.h"

#include <QJsonObject>
#include <QPointer>
#include <chrono>

namespace tessivo {

class RemoteConfigService : public RemoteConfigurationFetcher {
public:
    static inline const QString updatePromptKey = QStringLiteral("ios_update_prompt");
    static inline const QString nubraEnabledKey = QStringLiteral("ios_nubra_enabled");

    struct Options {
        std::chrono::milliseconds fetchTimeout{10000};
        std::chrono::seconds minimumFetchInterval{3600};
        // The app's marketing version; none: the application version, "0" when it has none.
        std::optional<QString> appVersion;
        // None: the system's preferred languages.
        std::optional<QStringList> preferredLanguages;
    };

    // `client` null means not configured: every fetch gives the defaults (no prompt, Nubra on).
    explicit RemoteConfigService(RemoteConfigClient* client, Options options);
    explicit RemoteConfigService(RemoteConfigClient* client) : RemoteConfigService(client, Options{}) {}

    // The values registered before every fetch: no prompt ("{}") and Nubra on.
    static QJsonObject defaults();

    void fetchConfiguration(const std::optional<QString>& dismissedUpdatePromptVersion,
                            std::function<void(const AppRemoteConfiguration&)> completion) override;

private:
    QPointer<RemoteConfigClient> client_;
    Options options_;
};

}  // namespace tessivo
