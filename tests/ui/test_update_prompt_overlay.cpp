// SPDX-License-Identifier: GPL-3.0-or-later
// The update prompt card in the root view, and the start-up fetch 0.35 s after it appears.
#include "settings_view_fixture.h"
#include "app/tessivo_store_test_access.h"

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

// The title holds markup so that a test can check it is shown as plain text, and "2.0" is also the
// version recorded when the prompt is dismissed.
AppUpdatePrompt samplePrompt(bool required) {
    return AppUpdatePrompt{"2.0", "<b>New</b>", "Get it", QUrl("https://tessivo.example/update"), "2.0", required};
}

// Each fetch is answered at once on the caller's thread with an optional prompt, and every call is
// counted.
class CountingFetcher : public RemoteConfigurationFetcher {
public:
    void fetchConfiguration(const std::optional<QString>&, std::function<void(const AppRemoteConfiguration&)> completion) override {
        ++calls;
        completion(AppRemoteConfiguration{samplePrompt(false), true});
    }
    int calls = 0;
};

class UpdatePromptOverlayTest : public test::SettingsViewTest {
protected:
    // The prompt is applied only after the start-up fetch has been requested and its task has
    // cleared; otherwise that fetch's default answer of no prompt could arrive later and replace
    // it.
    void show(bool required) {
        load(AppStage::camera);
        // Let the start-up fetch (the defaults: no prompt) pass first.
        ASSERT_TRUE(test::waitUntil([&] { return StoreTestAccess::hasRequestedRemoteConfiguration(*store) && !StoreTestAccess::remoteConfigTask(*store); }));
        store->applyRemoteConfiguration({samplePrompt(required), true});
        overlay = item("updatePromptOverlay");
        ASSERT_TRUE(overlay);
        ASSERT_TRUE(overlay->isVisible());
    }
    QQuickItem* overlay = nullptr;
};

}  // namespace

TEST_F(UpdatePromptOverlayTest, ARequiredPromptHasNoCloseButtonAndIgnoresTheBackdrop) {
    show(true);
    EXPECT_FALSE(item("updatePromptCloseButton")->isVisible());
    tapAt({196.5, 40});
    // A required prompt hides its close button, so this tap falls on its place on the card, where
    // nothing must happen.
    tapOn(item("updatePromptCloseButton"));  // where it would be
    test::spin(300ms);
    EXPECT_TRUE(store->updatePrompt());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(store->stage(), AppStage::camera) << "the screen below got no tap";
}

TEST_F(UpdatePromptOverlayTest, AnOptionalPromptClosesFromItsButtonAndFadesOut) {
    show(false);
    EXPECT_EQ(item("updatePromptTitle")->property("text").toString(), "<b>New</b>") << "shown as plain text";
    tapOn(item("updatePromptCloseButton"));
    EXPECT_FALSE(store->updatePrompt());
    // Dismissal records the prompt's version in the preferences.
    EXPECT_EQ(preferences->textValue(Preferences::dismissedUpdatePromptVersionKey), "2.0");
    EXPECT_TRUE(overlay->isVisible()) << "it leaves with an animation, keeping its texts";
    EXPECT_EQ(item("updatePromptTitle")->property("text").toString(), "<b>New</b>");
    EXPECT_TRUE(test::waitUntil([&] { return !overlay->isVisible(); }));
}

TEST_F(UpdatePromptOverlayTest, TheBackdropClosesAnOptionalPrompt) {
    show(false);
    tapAt({196.5, 40});
    EXPECT_FALSE(store->updatePrompt());
}

TEST_F(UpdatePromptOverlayTest, TheUpdateButtonOpensThePageAndThePromptStays) {
    show(true);
    // An address with characters that need encoding reaches the platform unchanged.
    AppUpdatePrompt prompt = samplePrompt(true);
    // The space in the path needs encoding, and the opened URL must still compare equal to it.
    prompt.updateURL = QUrl("https://tessivo.example/get the app?from=prompt&v=2.0");
    store->applyRemoteConfiguration({prompt, true});
    tapOn(item("updatePromptUpdateButton"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), prompt.updateURL);
    EXPECT_TRUE(store->updatePrompt());
}

TEST_F(UpdatePromptOverlayTest, TheRootViewFetchesOnceAfterItAppears) {
    auto fetcher = std::make_shared<CountingFetcher>();
    load(AppStage::camera, fetcher);
    ASSERT_TRUE(test::waitUntil([&] { return fetcher->calls > 0; }));
    ASSERT_TRUE(test::waitUntil([&] { return store->updatePrompt().has_value(); }));
    // 500 ms more without a second call shows that the root view fetches only once.
    test::spin(500ms);
    EXPECT_EQ(fetcher->calls, 1);
    EXPECT_TRUE(item("updatePromptOverlay")->isVisible());
}
