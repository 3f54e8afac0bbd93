// SPDX-License-Identifier: GPL-3.0-or-later
// Subject recognition through the store with the classical engine, on photos of sizes the engines
// cannot work on (tiny, and strips up to 10000:1) and just inside their limits: every photo opens in
// the editor, recognition and a brushed stroke end, and the photos outside the limits have no subject.
#include "recognition_sizes.h"
#include "segmentation/subject_recognizer.h"
#include "store_fixture.h"

using namespace tessivo;
using namespace std::chrono_literals;

TEST_F(StoreTest, RecognitionEndsOnPhotosOfEverySizeAndFindsNothingOutsideTheEngineLimits) {
    store->setSubjectRecognizer(std::make_shared<EngineSubjectRecognizer>(
        makeClassicalForegroundEngine(), std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory())));
    for (const test::RecognitionSize& c : test::kRecognitionSizes) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        store->acceptPhoto(test::discPhoto(c.size), false);
        ASSERT_TRUE(test::waitUntil([&] { return store->isEditorReady(); }, 30s));
        store->openEditor();
        ASSERT_TRUE(test::waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }, 60s));
        if (c.tooSmallOrThin) {
            EXPECT_TRUE(store->document().detectedSubjects.isEmpty());
        }
        store->identifyEntitiesAtPoints({QPointF(0.45, 0.5), QPointF(0.5, 0.5), QPointF(0.55, 0.5)});
        ASSERT_TRUE(test::waitUntil([&] { return !store->isIdentifyingEntity(); }, 60s));
        if (c.tooSmallOrThin) {
            EXPECT_TRUE(store->document().detectedSubjects.isEmpty());
        }
    }
}
