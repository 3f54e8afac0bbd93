#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The two remotely configured values the app reads once per process (an optional update prompt
// and the Nubra switch), and the interface through which the store receives them. The fetching
// side lives in the remote-config library, which depends on this one and not the reverse.
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tessivo {

// A prompt telling the user that a newer version exists. Title and message are plain text.
struct AppUpdatePrompt {
    QString id;  // equal to `version`
    QString title;
    QString message;
    QUrl updateURL;  // always an http or https address with a host
    QString version;  // the version the prompt is about; remembered when an optional prompt is closed
    bool isRequired = false;  // a required prompt cannot be closed

    bool operator==(const AppUpdatePrompt&) const = default;

    // The fields for QML, keyed by their names (the URL as text).
    QVariantMap toVariantMap() const {
        return {{"id", id},
                {"title", title},
                {"message", message},
                {"updateURL", updateURL.toString(QUrl::FullyEncoded)},  // re-parses to the same URL
                {"version", version},
                {"isRequired", isRequired}};
    }
};

struct AppRemoteConfiguration {
    std::optional<AppUpdatePrompt> updatePrompt;
    bool isNubraEnabled = true;

    bool operator==(const AppRemoteConfiguration&) const = default;
};

// Fetches the remote configuration for the store. The fetch never fails: when the service is not
// configured or cannot be reached, the configuration carries the last good values or the defaults
// (no prompt, Nubra on).
class RemoteConfigurationFetcher {
public:
    virtual ~RemoteConfigurationFetcher() = default;
    // Starts one fetch and calls `completion` exactly once, on the thread that called (the main
    // thread), when the values are known. `dismissedUpdatePromptVersion` is the version the user
    // last closed an optional prompt for; the caller reads it on the main thread.
    virtual void fetchConfiguration(const std::optional<QString>& dismissedUpdatePromptVersion,
                                    std::function<void(const AppRemoteConfiguration&)> completion) = 0;
};

}  // namespace tessivo
