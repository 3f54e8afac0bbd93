// SPDX-License-Identifier: GPL-3.0-or-later
// The app's outbound addresses and the feedback sheet's drag rule, as pure functions.
#include "ui/settings/app_links.h"
#include "ui/settings/feedback_sheet_drag.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tessivo;

// Each case pins the exact encoded URL, and it also checks that decoding the subject query item
// returns the input unchanged. The cases cover a space, a plus sign (written as %2B so it cannot
// be read back as a space), the query delimiters &, =, # and ?, and bare CR or LF line breaks,
// which all come out as CRLF (%0D%0A). The last case has non-ASCII text, which is written as UTF-8
// bytes, and an empty body, which still gives an empty body= item.
TEST(FeedbackMailUrl, EncodesSubjectAndBodyAsQueryValues) {
    struct Case {
        const char* subject;
        const char* body;
        const char* encodedQuery;
    };
    const Case cases[] = {
        {"Tessivo feedback", "Hi Tessivo team,\n\n", "subject=Tessivo%20feedback&body=Hi%20Tessivo%20team%2C%0D%0A%0D%0A"},
        {"1+1", "a+b", "subject=1%2B1&body=a%2Bb"},
        {"a&b=c#d?", "x", "subject=a%26b%3Dc%23d%3F&body=x"},
        {"s", "one\r\ntwo\rthree", "subject=s&body=one%0D%0Atwo%0D%0Athree"},
        {"意见", "", "subject=%E6%84%8F%E8%A7%81&body="},
    };
    for (const Case& c : cases) {
        const auto url = AppLinks::feedbackMailUrl("mailto:feedback@tessivo.app", QString::fromUtf8(c.subject), QString::fromUtf8(c.body));
        // ASSERT ends the test at the first case that yields no URL, because the next two lines
        // dereference the result.
        ASSERT_TRUE(url) << c.subject;
        EXPECT_EQ(url->toEncoded(), QByteArray("mailto:feedback@tessivo.app?") + c.encodedQuery) << c.subject;
        EXPECT_EQ(QUrlQuery(*url).queryItemValue("subject", QUrl::FullyDecoded), QString::fromUtf8(c.subject));
    }
}

// An address is accepted with or without the scheme, in any letter case, and its local part may
// hold dots and a plus. Each rejected value has one of these: no @, nothing after the scheme, a
// query, a fragment, a space, two comma-separated addresses, or another scheme.
TEST(FeedbackMailUrl, TakesOnePlainAddress) {
    EXPECT_TRUE(AppLinks::feedbackMailUrl("feedback@tessivo.app", "s", "b"));
    EXPECT_TRUE(AppLinks::feedbackMailUrl("MAILTO:first.last+tag@tessivo.app", "s", "b"));
    for (const char* bad : {"", "mailto:", "feedback", "feedback@tessivo.app?cc=x@y.z", "a b@c.d", "a@b.c,d@e.f",
                            "https://tessivo.app", "feedback@tessivo.app#x"})
        EXPECT_FALSE(AppLinks::feedbackMailUrl(bad, "s", "b")) << bad;
}

// webPageUrl accepts only https addresses that name a host. Plain http, script and file schemes,
// an https address with an empty host, a bare word and empty text all give no result. The
// configured support and privacy addresses and the feedback mail address must pass their own
// checks.
TEST(AppLinksTest, WebPagesMustBeHttpsWithAHost) {
    EXPECT_TRUE(AppLinks::webPageUrl("https://tessivo.app/support"));
    for (const char* bad : {"http://tessivo.app", "javascript:alert(1)", "file:///etc/passwd", "https://", "support", ""})
        EXPECT_FALSE(AppLinks::webPageUrl(bad)) << bad;
    // The configured addresses are usable.
    EXPECT_TRUE(AppLinks::webPageUrl(AppLinks::supportAddress()));
    EXPECT_TRUE(AppLinks::webPageUrl(AppLinks::privacyAddress()));
    EXPECT_TRUE(AppLinks::feedbackMailUrl(AppLinks::feedbackMailAddress(), "s", "b"));
    EXPECT_EQ(AppLinks::appVersion(), "0") << "the test process has no version";
}

// Per the cases, a long enough drag, or a far enough predicted end, closes the sheet only when the
// movement is mostly vertical and downward. A 45° diagonal, a sideways drag and an upward drag
// stay open at any speed.
TEST(FeedbackSheetDrag, ClosesOnlyForMostlyVerticalDownwardDrags) {
    struct Case {
        QPointF translation;
        QPointF velocity;  // points per second at release
        bool closes;
    };
    const Case cases[] = {
        {{0, 40}, {0, 0}, false},        // short and slow
        {{0, 47}, {0, 0}, true},         // past 46 points
        {{0, 40}, {0, 200}, true},       // predicted past 110 points
        {{10, 30}, {0, 100}, false},     // predicted end 80 points
        {{30, 50}, {0, 0}, true},        // mostly vertical
        {{50, 50}, {0, 0}, false},       // diagonal is not mostly vertical
        {{200, 60}, {0, 0}, false},      // sideways
        {{150, 20}, {3000, 3000}, false},  // a sideways flick, however fast
        {{0, -100}, {0, -2000}, false},  // upwards
        {{-20, 60}, {0, 0}, true},       // leftwards a little, downwards mostly
    };
    for (const Case& c : cases) {
        // Each axis is projected on its own from its distance and its release velocity. The rule
        // then sees both the actual translation and the predicted one.
        const QPointF predicted(projectedDragEnd(c.translation.x(), c.velocity.x()),
                                projectedDragEnd(c.translation.y(), c.velocity.y()));
        EXPECT_EQ(shouldCloseFeedbackSheet(c.translation, predicted), c.closes)
            << c.translation.x() << "," << c.translation.y() << " v " << c.velocity.y();
    }
}
