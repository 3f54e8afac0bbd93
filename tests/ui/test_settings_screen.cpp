// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen and the feedback sheet in the running root view: back to the camera, the
// version line, the rows opening their pages, the mail written by the sheet, and the ways the
// sheet closes (and does not).
#include "settings_view_fixture.h"
#include "ui/settings/app_links.h"

#include <QUrlQuery>

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

class SettingsScreenTest : public test::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        load(AppStage::settings);
        screen = item("settingsScreen");
        ASSERT_TRUE(screen);
    }
    bool sheetShown() const { return screen->property("showContactSheet").toBool(); }
    void openSheet() {
        tapOn(item("contactRow"));
        ASSERT_TRUE(sheetShown());
        test::spin(700ms);  // the sheet has risen
    }
    QQuickItem* screen = nullptr;
};

}  // namespace

TEST_F(SettingsScreenTest, BackReturnsToTheCamera) {
    tapAt({49, 81});
    EXPECT_EQ(store->stage(), AppStage::camera);
}

// Escape closes the feedback sheet first, then leaves the settings as the back button does.
TEST_F(SettingsScreenTest, EscapeClosesTheSheetThenLeavesTheSettings) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    openSheet();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(store->stage(), AppStage::settings);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(SettingsScreenTest, VersionLineShowsZeroWithoutAVersion) {
    // The test process sets no application version.
    EXPECT_EQ(item("versionLine")->property("text").toString(), "Version 0");
}

TEST_F(SettingsScreenTest, SupportAndPrivacyRowsOpenTheirPages) {
    tapOn(item("supportRow"));
    tapOn(item("privacyRow"));
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], QUrl(AppLinks::supportAddress()));
    EXPECT_EQ(opened.urls[1], QUrl(AppLinks::privacyAddress()));
    EXPECT_EQ(opened.urls[0].scheme(), "https");
    EXPECT_FALSE(sheetShown());
}

TEST_F(SettingsScreenTest, SubmitWritesTheMailAndClosesTheSheet) {
    openSheet();
    tapOn(item("feedbackSubmitButton"));
    EXPECT_FALSE(sheetShown());
    ASSERT_EQ(opened.urls.size(), 1);
    const QUrl mail = opened.urls.first();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), QUrl(AppLinks::feedbackMailAddress()).path());
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Tessivo feedback");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "Hi Tessivo team,\r\n\r\n");
    EXPECT_TRUE(mail.toEncoded().contains("%0D%0A%0D%0A"));
}

TEST_F(SettingsScreenTest, TapOutsideClosesTheSheetAndTapsOnItDoNot) {
    openSheet();
    tapOn(item("feedbackSheetPanel"));
    EXPECT_TRUE(sheetShown());
    tapAt({196.5, 200});
    EXPECT_FALSE(sheetShown());
    EXPECT_TRUE(opened.urls.isEmpty());
    EXPECT_EQ(store->stage(), AppStage::settings) << "the tap closed the sheet only";
}

TEST_F(SettingsScreenTest, OnlyAMostlyVerticalDownwardDragClosesTheSheet) {
    struct Case {
        const char* name;
        QPointF translation;
        int steps;
        int restMs;
        bool closes;
    };
    const Case cases[] = {
        {"40 points released slowly", {0, 40}, 8, 200, false},
        {"100 points down", {0, 100}, 10, 200, true},
        {"upward", {0, -100}, 10, 0, false},
        {"sideways and slow", {200, 30}, 10, 200, false},
        // Quick enough for any predicted end: still sideways, so it stays.
        {"sideways flick", {160, 60}, 1, 0, false},
    };
    for (const Case& c : cases) {
        openSheet();
        const QPointF start(150, 640);
        drag(start, start + c.translation, c.steps, c.restMs);
        EXPECT_EQ(!sheetShown(), c.closes) << c.name;
        screen->setProperty("showContactSheet", false);
        test::spin(700ms);
    }
}
