// SPDX-License-Identifier: GPL-3.0-or-later
// The store receiving the remote configuration: one fetch per process, the prompt and its
// dismissal rules, the Nubra switch turned off mid-edit, and the task guard.
#include "app/store_fixture.h"
#include "loopback_server.h"
#include "remote_config/remote_config_service.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

// Builds the body the loopback server sends. The prompt is carried as a string that holds compact
// JSON, not as a nested object, next to a plain boolean for the Nubra switch. The switch defaults
// to on, so only callers that pass false turn it off.
QByteArray remoteValues(const QJsonObject& prompt, bool nubraEnabled = true) {
    const QJsonObject values{{"ios_update_prompt", QString::fromUtf8(QJsonDocument(prompt).toJson(QJsonDocument::Compact))},
                             {"ios_nubra_enabled", nubraEnabled}};
    return QJsonDocument(values).toJson();
}

// Builds a prompt with an https url and only an English translation. minimumVersion is inserted
// only when given, so the default leaves the key absent rather than present and empty.
QJsonObject prompt(const QString& version, const QString& minimumVersion = {}) {
    QJsonObject object{{"enabled", true},
                       {"version", version},
                       {"url", "https://tessivo.example/update"},
                       {"translations", QJsonObject{{"en", QJsonObject{{"title", "New"}, {"message", "Get it"}}}}}};
    if (!minimumVersion.isEmpty()) object.insert("minimumVersion", minimumVersion);
    return object;
}

// A store whose remote configuration comes from the loopback server through the real client.
class RemoteConfigStoreTest : public StoreTest {
protected:
    // The client is owned by the fixture, and the service receives only its raw pointer. The cache
    // path is a fixed name in the fixture's directory, so a later restart reads the file that this
    // client writes. No clock is set here, so the interval runs on the real clock.
    void connectService() {
        client = std::make_unique<RemoteConfigClient>(RemoteConfigClient::Settings{server.url()},
                                                      dir.filePath("remote_config_cache.json"));
        RemoteConfigService::Options options;
        options.appVersion = "1.0";
        options.preferredLanguages = QStringList{"en-US"};
        options.fetchTimeout = 2s;
        store->setRemoteConfigurationFetcher(std::make_shared<RemoteConfigService>(client.get(), options));
    }
    // Starts the store's fetch and waits until its result is applied.
    bool requestAndApply() {
        // The spy is created before the request so that an application emitted before the request
        // returns is still counted.
        QSignalSpy applied(store.get(), &TessivoStore::remoteConfigurationApplied);
        store->requestRemoteConfiguration();
        return test::waitUntil([&] { return applied.count() > 0; });
    }
    // A fresh process: a new store and client over the same preferences and cache files.
    void restart() {
        // makeStore runs first, so the store that holds the previous service is replaced before
        // connectService's assignment destroys the client that service points to.
        makeStore();
        connectService();
    }

    test::LoopbackServer server;
    std::unique_ptr<RemoteConfigClient> client;
};

// Records what the store hands to its fetcher and answers with a given configuration.
class RecordingFetcher : public RemoteConfigurationFetcher {
public:
    void fetchConfiguration(const std::optional<QString>& dismissed,
                            std::function<void(const AppRemoteConfiguration&)> completion) override {
        ++calls;
        dismissedVersion = dismissed;
        pending = std::move(completion);
    }
    int calls = 0;
    std::optional<QString> dismissedVersion;
    std::function<void(const AppRemoteConfiguration&)> pending;
};

AppUpdatePrompt makePrompt(bool required) {
    return AppUpdatePrompt{"2.0", "New", "Get it", QUrl("https://tessivo.example/update"), "2.0", required};
}

}  // namespace

// No service is connected, so the fixture's store answers with its own defaults: no prompt, and
// Nubra on.
TEST_F(RemoteConfigStoreTest, WithoutASettingsFileTheDefaultsHold) {
    EXPECT_TRUE(requestAndApply());
    EXPECT_FALSE(store->updatePrompt());
    EXPECT_TRUE(store->isNubraEnabled());
    EXPECT_TRUE(store->updatePromptView().isEmpty());

    // A service over no client (not configured) answers the defaults as well.
    makeStore();
    // A null client stands for an endpoint that is not configured; the service still completes and
    // applies the defaults.
    store->setRemoteConfigurationFetcher(std::make_shared<RemoteConfigService>(nullptr));
    EXPECT_TRUE(requestAndApply());
    EXPECT_FALSE(store->updatePrompt());
    EXPECT_TRUE(store->isNubraEnabled());
}

TEST_F(RemoteConfigStoreTest, FetchesOncePerProcessAndShowsThePrompt) {
    connectService();
    server.setAnswer({200, remoteValues(prompt("2.0"))});
    ASSERT_TRUE(requestAndApply());
    // A second request after the first has been applied, followed by a short spin, gives any
    // repeat fetch time to reach the server; the count staying at 1 shows that none was made.
    store->requestRemoteConfiguration();
    test::spin(200ms);
    EXPECT_EQ(server.requestCount(), 1);
    ASSERT_TRUE(store->updatePrompt());
    EXPECT_FALSE(store->updatePrompt()->isRequired);
    EXPECT_EQ(store->updatePrompt()->title, "New");
    EXPECT_EQ(store->updatePromptView().value("updateURL").toString(), "https://tessivo.example/update");
    EXPECT_TRUE(StoreTestAccess::hasRequestedRemoteConfiguration(*store));
}

TEST_F(RemoteConfigStoreTest, AnOptionalPromptClosedOnceStaysClosedForThatVersion) {
    connectService();
    server.setAnswer({200, remoteValues(prompt("2.0"))});
    ASSERT_TRUE(requestAndApply());
    ASSERT_TRUE(store->updatePrompt());
    // Dismissing an optional prompt hides it at once and stores its version ("2.0") in the
    // preferences.
    store->dismissUpdatePrompt();
    EXPECT_FALSE(store->updatePrompt());
    EXPECT_EQ(preferences->textValue(Preferences::dismissedUpdatePromptVersionKey), "2.0");

    // The next run is served from the cache: the same prompt, remembered as closed.
    restart();
    // The cache was written moments ago on the real clock, well within the hour, so no request is
    // sent. The prompt rebuilt from the cache matches the stored "2.0" and stays hidden.
    ASSERT_TRUE(requestAndApply());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(store->updatePrompt());
}

TEST_F(RemoteConfigStoreTest, ARequiredPromptCannotBeClosed) {
    connectService();
    // App 1.0 is below minimumVersion 1.5, which makes the prompt required.
    server.setAnswer({200, remoteValues(prompt("2.0", "1.5"))});
    ASSERT_TRUE(requestAndApply());
    ASSERT_TRUE(store->updatePrompt());
    EXPECT_TRUE(store->updatePrompt()->isRequired);
    store->dismissUpdatePrompt();
    EXPECT_TRUE(store->updatePrompt());
    EXPECT_FALSE(preferences->textValue(Preferences::dismissedUpdatePromptVersionKey));
    // A remembered version does not hide a required prompt either.
    preferences->setText(Preferences::dismissedUpdatePromptVersionKey, "2.0");
    restart();
    ASSERT_TRUE(requestAndApply());
    ASSERT_TRUE(store->updatePrompt());
    EXPECT_TRUE(store->updatePrompt()->isRequired);
}

TEST_F(RemoteConfigStoreTest, AFailedFetchKeepsTheCachedValues) {
    connectService();
    server.setAnswer({200, remoteValues(prompt("2.0"), false)});
    ASSERT_TRUE(requestAndApply());
    ASSERT_FALSE(store->isNubraEnabled());

    // A later run after the hour meets a server error: the cached values still apply.
    QFile cache(dir.filePath("remote_config_cache.json"));
    // The cache is opened ReadWrite and cleared with resize(0) before the new text is written, so
    // nothing of the old content is left behind. Moving fetchedAt two hours into the past on the
    // real clock puts the restarted client past its interval, so it goes to the network.
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    QJsonObject cached = QJsonDocument::fromJson(cache.readAll()).object();
    cached["fetchedAt"] = QDateTime::currentDateTimeUtc().addSecs(-7200).toString(Qt::ISODateWithMs);
    cache.resize(0);
    cache.write(QJsonDocument(cached).toJson());
    cache.close();
    // The server error makes the second fetch fail. The values from the first fetch (Nubra off,
    // prompt "2.0") still come through from the cache.
    server.setAnswer({500, "{}"});
    restart();
    ASSERT_TRUE(requestAndApply());
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_FALSE(store->isNubraEnabled());
    EXPECT_TRUE(store->updatePrompt());
}

TEST_F(RemoteConfigStoreTest, TheFetcherGetsTheDismissedVersionReadOnTheMainThread) {
    auto fetcher = std::make_shared<RecordingFetcher>();
    store->setRemoteConfigurationFetcher(fetcher);
    preferences->setText(Preferences::dismissedUpdatePromptVersionKey, "1.7");
    // RecordingFetcher stores the completion and does not answer. The second request therefore
    // arrives while the first is still pending and does not reach the fetcher, which keeps calls
    // at 1.
    store->requestRemoteConfiguration();
    store->requestRemoteConfiguration();
    EXPECT_EQ(fetcher->calls, 1);
    EXPECT_EQ(fetcher->dismissedVersion, "1.7");
    ASSERT_TRUE(fetcher->pending);
    // Calling the stored completion applies the answer as a real fetcher would.
    fetcher->pending(AppRemoteConfiguration{makePrompt(false), true});
    EXPECT_EQ(store->updatePrompt(), makePrompt(false));
}

TEST_F(RemoteConfigStoreTest, ACancelledFetchAppliesNothing) {
    auto fetcher = std::make_shared<RecordingFetcher>();
    store->setRemoteConfigurationFetcher(fetcher);
    store->requestRemoteConfiguration();
    // The task is cancelled before the answer arrives. The answer carries a required prompt and
    // Nubra off, so any leak of it into the store would be visible.
    cancelTask(StoreTestAccess::remoteConfigTask(*store));
    fetcher->pending(AppRemoteConfiguration{makePrompt(true), false});
    EXPECT_FALSE(store->updatePrompt());
    EXPECT_TRUE(store->isNubraEnabled());
    // The store may also be gone by the time the answer comes.
    auto pending = fetcher->pending;
    store.reset();
    pending(AppRemoteConfiguration{makePrompt(true), false});
}

TEST_F(RemoteConfigStoreTest, DismissingWithoutAPromptChangesNothing) {
    // With no prompt shown, dismissing writes nothing to the preferences.
    store->dismissUpdatePrompt();
    EXPECT_FALSE(preferences->textValue(Preferences::dismissedUpdatePromptVersionKey));
    store->applyRemoteConfiguration({makePrompt(false), true});
    store->applyRemoteConfiguration({std::nullopt, true});
    EXPECT_FALSE(store->updatePrompt()) << "a new configuration without a prompt clears it";
}

class NubraSwitchTest : public EditorStoreTest {};

TEST_F(NubraSwitchTest, TurningNubraOffMidEditLeavesTheToolStyleAndCaptionWithoutAnUndoStep) {
    store->selectTool(EditorTool::nubra);
    store->selectNubraStyle(NubraStyle::style2);
    store->commitCaptionText("hello");
    ASSERT_EQ(store->nubraStyle(), NubraStyle::style2);
    ASSERT_EQ(store->textOverlay().content, "hello");
    // Pending work is settled first, so the recorded undo depth already includes the caption
    // commit.
    ASSERT_TRUE(settle());
    const int depth = undoDepth();
    QSignalSpy renders(store.get(), &TessivoStore::editorPreviewRenderStarted);

    // Turning Nubra off moves the tool from nubra to entity, resets the style to none and empties
    // the caption. No undo step is added, and nubra leaves the list of tools offered. The spy,
    // created before this call, confirms that a fresh preview render starts.
    store->applyRemoteConfiguration({std::nullopt, false});
    EXPECT_FALSE(store->isNubraEnabled());
    EXPECT_EQ(store->editorTool(), EditorTool::entity);
    EXPECT_EQ(store->nubraStyle(), NubraStyle::none);
    EXPECT_TRUE(store->textOverlay().content.isEmpty());
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FALSE(store->availableEditorToolValues().contains(int(EditorTool::nubra)));
    EXPECT_TRUE(test::waitUntil([&] { return renders.count() > 0; }));
}

TEST_F(NubraSwitchTest, TurningNubraOffKeepsAnotherTool) {
    store->selectTool(EditorTool::frame);
    // Only the nubra tool is replaced; any other selected tool is left as it was.
    store->applyRemoteConfiguration({std::nullopt, false});
    EXPECT_EQ(store->editorTool(), EditorTool::frame);
}
