// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of automatically recognised subjects: made off the main thread from the recognition
// image after the result is applied, set only on the subjects that had none.
#include "store_fixture.h"

using namespace tessivo;
using tessivo::test::discMask;
using tessivo::test::gradientPhoto;
using tessivo::test::waitUntil;

namespace {

class PreparedRecognizer : public SubjectRecognizer {
public:
    QList<DetectedSubject> result;
    QList<DetectedSubject> recognizeSubjects(const QImage&, const CancellationToken&) override { return result; }
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage&, const QList<QPointF>&, const CancellationToken&) override {
        return std::nullopt;
    }
};

}  // namespace

TEST_F(StoreTest, RecognisedSubjectsGetTheirThumbnailsAfterTheResultIsApplied) {
    auto recognizer = std::make_shared<PreparedRecognizer>();
    // Masks at the automatic recognition size of a 2000 × 1000 photo (768 × 384).
    DetectedSubject withoutThumbnail = makeSubject(discMask(768, 384, 200, 190, 120));
    DetectedSubject withThumbnail = makeSubject(discMask(768, 384, 600, 190, 60));
    withThumbnail.thumbnail = test::solidImage(20, 20, Qt::red);
    recognizer->result = {withoutThumbnail, withThumbnail};
    store->setSubjectRecognizer(recognizer);
    store->acceptPhoto(gradientPhoto(2000, 1000), false);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    ASSERT_TRUE(waitUntil([&] {
        const auto& subjects = store->detectedSubjects();
        return subjects.size() == 2 && !subjects[0].thumbnail.isNull() && !StoreTestAccess::subjectThumbnailRunning(*store);
    }));
    const QImage thumbnail = store->detectedSubjects()[0].thumbnail;
    EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 160);
    EXPECT_EQ(thumbnail.devicePixelRatio(), 1.0);
    // The cut-out is transparent outside the subject's disc (its corner lies outside it).
    EXPECT_EQ(qAlpha(thumbnail.convertToFormat(QImage::Format_ARGB32).pixel(0, 0)), 0);
    EXPECT_EQ(store->detectedSubjects()[1].thumbnail.cacheKey(), withThumbnail.thumbnail.cacheKey());
}
