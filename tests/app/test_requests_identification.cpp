// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of subject recognition and brushed identification through the store, with a fake
// recogniser.
#include "app/signatures.h"
#include "store_fixture.h"

#include <QMutex>
#include <QSemaphore>
#include <atomic>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::discMask;
using tessivo::test::gradientPhoto;
using tessivo::test::spin;
using tessivo::test::waitUntil;

namespace {

// Stands in for the recognition models: answers with prepared subjects and records what it saw.
class FakeRecognizer : public SubjectRecognizer {
public:
    // Returned unchanged by every automatic call, so a test sets it before the photo that triggers
    // recognition.
    QList<DetectedSubject> automaticResult;
    // Returned by every prompted call, and std::nullopt means a prompt finds nothing.
    std::optional<DetectedSubject> promptedResult;
    QSemaphore* gate = nullptr;  // when set, each call waits for one release
    QSemaphore* automaticGate = nullptr;  // the same for automatic recognition
    // These are atomics because the store calls the recogniser on worker threads while the test
    // thread polls them. The "Entered" counters rise before the gate is taken and the "Calls"
    // counters only after it, so a test can tell a blocked call from a finished one.
    std::atomic<int> automaticCalls{0}, promptedCalls{0}, resets{0}, promptedEntered{0}, prepares{0}, automaticEntered{0};
    // -1 means no automatic recognition has run yet. The first run stores the prepare count it
    // sees, and later runs leave the value alone.
    std::atomic<int> preparesBeforeFirstRecognition{-1};

    // The entry count rises before blocking on the gate, while the image is recorded only after
    // release, so lastImage() never shows a call that is still held.
    QList<DetectedSubject> recognizeSubjects(const QImage& image, const CancellationToken&) override {
        ++automaticEntered;
        if (automaticGate) automaticGate->acquire();
        record(image, {});
        int unset = -1;
        // compare_exchange_strong only writes while the value is still -1, so exactly one call
        // across all threads records it. For example, if prepare() ran once before the first run,
        // the value becomes 1 and stays 1.
        preparesBeforeFirstRecognition.compare_exchange_strong(unset, prepares.load());
        ++automaticCalls;
        return automaticResult;
    }
    // This follows the same order as automatic recognition, and the points are recorded too so
    // tests can check how the store adjusts them.
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage& image, const QList<QPointF>& points,
                                                           const CancellationToken&) override {
        ++promptedEntered;
        if (gate) gate->acquire();
        record(image, points);
        ++promptedCalls;
        return promptedResult;
    }
    void reset() override { ++resets; }
    void prepare() override { ++prepares; }

    // These getters copy under the mutex because record() writes from worker threads.
    QImage lastImage() {
        QMutexLocker lock(&mutex_);
        return lastImage_;
    }
    QList<QPointF> lastPoints() {
        QMutexLocker lock(&mutex_);
        return lastPoints_;
    }

private:
    // The image and the points are replaced under one lock, so a reader never pairs one call's
    // image with another call's points.
    void record(const QImage& image, const QList<QPointF>& points) {
        QMutexLocker lock(&mutex_);
        lastImage_ = image;
        lastPoints_ = points;
    }
    QMutex mutex_;
    QImage lastImage_;
    QList<QPointF> lastPoints_;
};

class IdentificationTest : public StoreTest {
protected:
    // The recogniser is installed before any photo, so the store's background recognition always
    // reaches this fake.
    void SetUp() override {
        StoreTest::SetUp();
        recognizer = std::make_shared<FakeRecognizer>();
        store->setSubjectRecognizer(recognizer);
        small = makeSubject(discMask(200, 100, 40, 50, 20));
        large = makeSubject(discMask(200, 100, 140, 50, 40));
    }
    // An ASSERT failure inside this helper returns only from the helper, and the calling test then
    // goes on.
    void openEditor() {
        store->acceptPhoto(gradientPhoto(2000, 1000), false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
    }
    // Returns true once subjects have settled, no subject-output render is running and no editor
    // preview signature is pending. Returns false if waitUntil gives up.
    bool idle() {
        return waitUntil([&] {
            return StoreTestAccess::subjectsSettled(*store) && !StoreTestAccess::subjectOutputRenderRunning(*store) &&
                   !StoreTestAccess::pendingEditorPreviewSignature(*store);
        });
    }
    std::shared_ptr<FakeRecognizer> recognizer;
    DetectedSubject small, large;
};

}  // namespace

// The subjects are looked for while the print develops; the result is held until the editor has
// been open for its short delay, and only then selected and shown.
TEST_F(IdentificationTest, SubjectsFoundWhileThePrintDevelopsAreShownOnceTheEditorIsOpen) {
    // The gate holds recognition so the test can inspect the store while the photo is still
    // developing.
    recognizer->automaticResult = {small, large};
    QSemaphore gate;
    recognizer->automaticGate = &gate;
    store->acceptPhoto(gradientPhoto(2000, 1000), false);
    // Recognition has been entered but is blocked on the gate, so the search really overlaps
    // developing.
    ASSERT_TRUE(waitUntil([&] { return recognizer->automaticEntered == 1; })) << "recognition starts during developing";
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_TRUE(store->isIdentifyingEntity());
    // One permit lets the single pending run finish, and its result is then held rather than
    // shown.
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::hasHeldRecognition(*store); }));
    EXPECT_TRUE(store->detectedSubjects().isEmpty()) << "nothing is shown before the editor";
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    // Checked straight after openEditor: the held result waits for the editor's delay before
    // anything is shown.
    EXPECT_TRUE(store->detectedSubjects().isEmpty()) << "subjects appear 150 ms after the editor opens";
    ASSERT_TRUE(idle());
    EXPECT_FALSE(StoreTestAccess::hasHeldRecognition(*store));
    EXPECT_EQ(recognizer->automaticCalls, 1);
    // The photo is 2000 wide, but the recogniser gets a 768-wide image.
    EXPECT_EQ(recognizer->lastImage().width(), 768);
    EXPECT_TRUE(preferences->boolValue(Preferences::entityGuideCompletedKey));
    ASSERT_EQ(store->detectedSubjects().size(), 2);
    // large is selected, and the same cacheKey shows the subject mask is that subject's own image
    // data.
    EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{large.id});
    EXPECT_EQ(store->subjectMask().cacheKey(), large.mask.cacheKey());
    EXPECT_EQ(store->editorSnapshots().size(), 1);
    // The cached signature matches the preview source, which is what lets the next run reuse the
    // cached image.
    EXPECT_EQ(StoreTestAccess::cachedEntityRecognitionSourceSignature(*store), identificationSourceSignature(store->previewSourceImage()));
    EXPECT_EQ(store->editorPreviewImage().isNull(), false);

    // A later automatic run on the same photo reuses the model-ready image.
    const qint64 working = StoreTestAccess::cachedEntityRecognitionImage(*store).cacheKey();
    // A fresh permit is needed because the next automatic run acquires the gate again.
    gate.release();
    store->identifyEntities(true);
    ASSERT_TRUE(idle());
    // An equal cacheKey means the very same cached image was passed, not a newly scaled copy.
    EXPECT_EQ(recognizer->lastImage().cacheKey(), working);
}

// A search still running when the editor is due shows its subjects the moment it ends; one whose
// photo was retaken during developing shows nothing.
TEST_F(IdentificationTest, ASearchEndingAfterTheEditorOpensIsShownOnArrivalAndARetakeVoidsIt) {
    recognizer->automaticResult = {large};
    QSemaphore gate;
    recognizer->automaticGate = &gate;
    // The editor opens while the first search is still blocked on the gate.
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return recognizer->automaticEntered == 1; }));
    // The editor's delay has passed but the search has not ended, so the result must be shown as
    // soon as it arrives.
    ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::automaticRecognitionDue(*store); }));
    EXPECT_TRUE(store->isIdentifyingEntity());
    gate.release();
    ASSERT_TRUE(idle());
    EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{large.id});
    EXPECT_EQ(recognizer->automaticCalls, 1);

    // The gate now has no permits, so this second photo's run blocks once entered.
    store->acceptPhoto(gradientPhoto(1200, 900), false);
    ASSERT_TRUE(waitUntil([&] { return recognizer->automaticEntered == 2; }));
    // The retake happens before release: the run still completes (automaticCalls reaches 2), but
    // its result must be thrown away.
    store->resetToCamera();
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return recognizer->automaticCalls == 2; }));
    // The spin gives the event loop time to deliver the finished run before the test checks that
    // nothing was held or shown.
    spin(50ms);
    EXPECT_FALSE(StoreTestAccess::hasHeldRecognition(*store));
    EXPECT_TRUE(store->detectedSubjects().isEmpty());
    EXPECT_FALSE(store->isIdentifyingEntity());
}

// A draft kept before recognition found anything is searched as a fresh photo; a draft with the
// user's subjects or regions keeps them.
TEST_F(IdentificationTest, AContinuedDraftWithoutSubjectsIsSearchedAsAFreshPhoto) {
    recognizer->automaticResult = {large};
    // Each case says whether the draft keeps subjects or regions, and whether an automatic search
    // is expected.
    const struct {
        const char* name;
        bool hasSubjects;
        bool hasRegions;
        bool searched;
    } cases[] = {{"nothing kept", false, false, true}, {"subjects kept", true, false, false}, {"regions kept", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is taken per case because one fixture serves the whole loop and the counter
        // keeps growing.
        const int callsBefore = recognizer->automaticCalls;
        EditorDocument document;
        if (c.hasSubjects) {
            document.detectedSubjects = {small};
            document.selectedSubjectIDs = {small.id};
            document.subjectMask = small.mask;
        }
        // A single default region is enough to count as kept regions.
        if (c.hasRegions) document.colorRegions = {ColorRegion{}};
        store->restoreDraft(gradientPhoto(2000, 1000), document);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(idle());
        EXPECT_EQ(recognizer->automaticCalls - callsBefore, c.searched ? 1 : 0);
        // Worked cases: with nothing kept, the search runs and large is selected. With subjects
        // kept, small stays selected. With only regions kept, there is no search and nothing is
        // selected.
        EXPECT_EQ(store->selectedSubjectIDs(), c.searched ? QSet<QUuid>{large.id} : c.hasSubjects ? QSet<QUuid>{small.id} : QSet<QUuid>{});
        // Returning to the camera lets the next case start from a new draft.
        store->resetToCamera();
    }
}

// The selected subject is the one covering most of the print's window: a panorama shows only its
// middle, so a subject at either end would leave the whole visible print grey. A photo the print
// shows whole selects the largest subject, and with nothing in the window the largest one is kept.
TEST_F(IdentificationTest, TheSelectedSubjectIsTheOneTheWindowShowsMost) {
    // All four masks share one canvas size. smallRight differs from right only in its fourth and
    // fifth arguments.
    const DetectedSubject left = makeSubject(discMask(400, 100, 40, 50, 40));
    const DetectedSubject middle = makeSubject(discMask(400, 100, 200, 50, 20));
    const DetectedSubject right = makeSubject(discMask(400, 100, 360, 50, 40));
    const DetectedSubject smallRight = makeSubject(discMask(400, 100, 370, 50, 25));
    const struct {
        const char* name;
        int width, height;
        QList<DetectedSubject> found;
        QUuid selected;
    } cases[] = {{"4:1 panorama", 4000, 1000, {left, middle, right}, middle.id},
                 {"4:1 panorama, nothing in the window", 4000, 1000, {smallRight, left}, left.id},
                 {"16:9 photo, shown whole", 1600, 900, {left, middle, right}, left.id},
                 {"3:2 photo, shown whole", 1500, 1000, {middle, right}, right.id}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is set before the photo arrives, because the search starts while the photo
        // develops.
        recognizer->automaticResult = c.found;
        store->acceptPhoto(gradientPhoto(c.width, c.height), false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(idle());
        ASSERT_EQ(store->detectedSubjects().size(), c.found.size());
        EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{c.selected});
        // The ternary maps the expected id back to its subject. Only middle, left and right are
        // ever expected, so smallRight needs no branch.
        EXPECT_EQ(store->subjectMask().cacheKey(), (c.selected == middle.id  ? middle
                                                    : c.selected == left.id  ? left
                                                                             : right)
                                                       .mask.cacheKey());
        // The loop resets to the camera so each case gets a new photo and a new search.
        store->resetToCamera();
    }

    // The panorama moved to its left end before a new search: the subject there is selected.
    recognizer->automaticResult = {left, middle, right};
    store->acceptPhoto(gradientPhoto(4000, 1000), false);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    ASSERT_TRUE(idle());
    // The photo is moved and the move is ended before identifyEntities(true) runs again, so the
    // new search sees the window at its new position.
    store->movePhotoInWindow(0, 0.5);
    store->endPhotoMove();
    store->identifyEntities(true);
    ASSERT_TRUE(idle());
    EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{left.id});
}

TEST_F(IdentificationTest, TheRecogniserLoadsItsModelOnceWhileTheFirstPhotoDevelops) {
    recognizer->automaticResult = {large};
    // The spin lets any startup work run, so a prepare call made before any photo would show up
    // here.
    spin(50ms);
    EXPECT_EQ(recognizer->prepares, 0) << "nothing of the model is touched before a photo arrives";
    store->acceptPhoto(gradientPhoto(2000, 1000), false);
    ASSERT_TRUE(waitUntil([&] { return recognizer->prepares == 1; })) << "the model loads while the photo develops";
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    ASSERT_TRUE(idle());
    // A value of 1 means prepare had already run once when the first automatic recognition read
    // the counter.
    EXPECT_EQ(recognizer->preparesBeforeFirstRecognition, 1);

    // The next photo finds the model loaded.
    store->acceptPhoto(gradientPhoto(1000, 2000), false);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    ASSERT_TRUE(idle());
    // The second photo's recognition adds no further prepare call.
    EXPECT_EQ(recognizer->prepares, 1);
}

TEST_F(IdentificationTest, APromptedSubjectIsAppendedSelectedAndUndoable) {
    recognizer->automaticResult = {small};
    openEditor();
    ASSERT_TRUE(idle());
    // The single baseline snapshot lets the prompt's added undo step be counted.
    ASSERT_EQ(store->editorSnapshots().size(), 1);
    recognizer->promptedResult = large;

    // The second point lies outside the unit square on both axes.
    store->identifyEntitiesAtPoints({QPointF(0.5, 0.5), QPointF(1.5, -0.2)});
    EXPECT_TRUE(store->isIdentifyingEntity());
    ASSERT_TRUE(idle());
    // Points are clamped into the unit square: (1.5, -0.2) becomes (1, 0), while (0.5, 0.5) passes
    // unchanged.
    EXPECT_EQ(recognizer->lastPoints(), (QList<QPointF>{QPointF(0.5, 0.5), QPointF(1, 0)}));
    EXPECT_EQ(recognizer->lastImage().width(), 1024) << "the 768-pixel automatic image is too small for prompts";
    ASSERT_EQ(store->detectedSubjects().size(), 2);
    // The prompted subject is appended and added to the selection, and small stays selected.
    EXPECT_EQ(store->selectedSubjectIDs(), (QSet<QUuid>{small.id, large.id}));
    EXPECT_EQ(store->editorSnapshots().size(), 2);
    // The test waits for the render so the mask it reads reflects both subjects.
    ASSERT_TRUE(waitUntil([&] { return !StoreTestAccess::subjectOutputRenderRunning(*store); }));
    // Converting to grayscale lets qGray read each pixel directly. The test expects both sampled
    // points to be fully set in the combined mask.
    const QImage mask = store->subjectMask().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(mask.pixel(40, 50)), 255);
    EXPECT_EQ(qGray(mask.pixel(140, 50)), 255);

    // Undo removes only the appended subject, back to the one automatic result.
    store->undo();
    EXPECT_EQ(store->detectedSubjects().size(), 1);
}

TEST_F(IdentificationTest, AVoidedPromptedResultIsDroppedAndAStrokeDuringOneIsIgnored) {
    openEditor();
    ASSERT_TRUE(idle());
    QSemaphore gate;
    // Every prompted call now blocks until the test releases a permit.
    recognizer->gate = &gate;
    recognizer->promptedResult = large;
    store->identifyEntitiesAtPoints({QPointF(0.7, 0.5)});
    const Token running = StoreTestAccess::entityIdentificationToken(*store);
    // The token is unchanged, so the second prompt started nothing.
    store->identifyEntitiesAtPoints({QPointF(0.2, 0.5)});  // ignored: one identification at a time
    EXPECT_EQ(StoreTestAccess::entityIdentificationToken(*store), running);
    ASSERT_TRUE(waitUntil([&] { return recognizer->promptedEntered == 1; }));
    // The cancel comes while the first prompted call is blocked inside the recogniser.
    store->cancelRecognitionWork(true);
    EXPECT_FALSE(store->isIdentifyingEntity());
    EXPECT_EQ(recognizer->resets, 2) << "accepting the photo reset it once, the cancel once more";
    // Two permits mean any second call would also be released, yet promptedCalls must stay 1.
    gate.release(2);
    // The spin lets the blocked call finish and its now voided result reach the store.
    spin(200ms);
    EXPECT_EQ(recognizer->promptedCalls, 1);
    EXPECT_TRUE(store->detectedSubjects().isEmpty());
    EXPECT_FALSE(store->canUndo());
    // After the cancel, the cache may be empty or hold the 768-wide automatic image.
    EXPECT_TRUE(StoreTestAccess::cachedEntityRecognitionImage(*store).isNull() ||
                StoreTestAccess::cachedEntityRecognitionImage(*store).width() == 768);
}

TEST_F(IdentificationTest, WithoutARecogniserNothingIsFound) {
    // With no recogniser installed, both the automatic search and prompts must leave the document
    // untouched.
    store->setSubjectRecognizer(nullptr);
    openEditor();
    ASSERT_TRUE(idle());
    // A prompt without a recogniser adds no subject, no mask and no undo step.
    store->identifyEntitiesAtPoints({QPointF(0.5, 0.5)});
    ASSERT_TRUE(idle());
    EXPECT_TRUE(store->detectedSubjects().isEmpty());
    EXPECT_TRUE(store->subjectMask().isNull());
    EXPECT_FALSE(store->canUndo());
}
