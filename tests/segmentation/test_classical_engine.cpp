// SPDX-License-Identifier: GPL-3.0-or-later
// The classical engine on a real photo (an espresso cup on its saucer, with its hand-checked mask):
// automatic recognition, a stroke across the subject, a tap on it; and photos with nothing to find.
#include "segmentation/classical_segmentation.h"
#include "segmentation/interactive_subject_segmenter.h"
#include "segmentation/subject_recognition.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Checks the classical foreground engine on a real photo against a hand-made mask, scored by
// intersection over union. It covers automatic subject recognition, a stroke through an
// InteractiveSubjectSegmenter with an empty session factory, and a tap through identifySubject. A
// flat one-colour image must yield no subject. fixture() joins a file name to the compile-time
// fixtures directory.
QString fixture(const char* name) { return QStringLiteral(TESSIVO_SEGMENTATION_FIXTURES "/") + QLatin1String(name); }

double iou(const QImage& a, const QImage& b) {
    // a is converted to grayscale and scaled to b's size, so masks of any resolution compare pixel
    // by pixel. A value of 128 or more counts as set.
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8).scaled(b.size());
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 both = 0, either = 0;
    for (int r = 0; r < y.height(); ++r)
        for (int c = 0; c < y.width(); ++c) {
            const bool p = x.constScanLine(r)[c] >= 128, q = y.constScanLine(r)[c] >= 128;
            both += p && q;
            either += p || q;
        }
    // When neither mask has a set pixel the union is empty, and the score is 0 instead of a
    // division by zero.
    return either ? double(both) / double(either) : 0;
}

class ClassicalEngineOnAPhoto : public ::testing::Test {
protected:
    void SetUp() override {
        // The photo is converted to RGB32, and the mask must match its size, so iou never has to
        // rescale the truth.
        photo = QImage(fixture("coffee.jpg")).convertToFormat(QImage::Format_RGB32);
        truth = QImage(fixture("coffee_mask.png"));
        ASSERT_FALSE(photo.isNull());
        ASSERT_EQ(truth.size(), photo.size());
    }
    QImage photo, truth;
    // A fresh engine is made for each test.
    std::unique_ptr<ForegroundInstanceEngine> engine = makeClassicalForegroundEngine();
};

}  // namespace

TEST_F(ClassicalEngineOnAPhoto, recognisesTheCupAndSaucer) {
    const QList<QImage> masks = foregroundInstanceMasks(*engine, photo);
    ASSERT_FALSE(masks.isEmpty());
    EXPECT_EQ(masks.first().size(), photo.size());
    EXPECT_EQ(masks.first().format(), QImage::Format_Grayscale8);
    const QList<DetectedSubject> subjects = recognizeSubjects(*engine, photo);
    ASSERT_FALSE(subjects.isEmpty());
    // The largest recognised subject is the one compared with the truth.
    const DetectedSubject& selected = subjects[*largestSubjectIndex(subjects)];
    EXPECT_GE(iou(selected.mask, truth), 0.85);
}

TEST_F(ClassicalEngineOnAPhoto, findsTheSubjectUnderAStrokeAndATap) {
    // An empty session factory gives no model session, so the stroke takes the classical path.
    InteractiveSubjectSegmenter segmenter(InteractiveSubjectSegmenter::SessionFactory{});
    QList<QPointF> stroke;
    // Fifteen points in normalised coordinates run from x 0.3 to 0.58 along y 0.55.
    for (int i = 0; i < 15; ++i) stroke << QPointF(0.3 + 0.02 * i, 0.55);
    const auto mask = segmenter.maskImage(photo, stroke);
    ASSERT_TRUE(mask);
    EXPECT_GE(iou(cleanMask(*mask, true, photo.width(), photo.height(), false), truth), 0.85);

    const QImage tapped = identifySubject(*engine, photo, 0.45, 0.6);
    // The pixel under the tap, converted from normalised to pixel coordinates, must lie inside the
    // returned mask.
    EXPECT_GE(tapped.pixelColor(int(0.45 * photo.width()), int(0.6 * photo.height())).value(), 128);
    EXPECT_GE(iou(tapped, truth), 0.6);
}

TEST_F(ClassicalEngineOnAPhoto, findsNothingInAFlatPhoto) {
    const QImage flat = test::solidImage(200, 150, QColor(90, 120, 150));
    // A flat image throws SubjectMaskError from the mask and tap calls. recognizeSubjects returns
    // an empty list instead.
    EXPECT_THROW(foregroundInstanceMasks(*engine, flat), SubjectMaskError);
    EXPECT_TRUE(recognizeSubjects(*engine, flat).isEmpty());
    EXPECT_THROW(identifySubject(*engine, flat, 0.5, 0.5), SubjectMaskError);
}
