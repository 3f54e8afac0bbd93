// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive segmenter: stroke sampling, the box rule, the ranking and the choice of mask, the
// encode-once rule with a counting session, the box retry, failures, and the model-free path.
#include "segmentation/interactive_subject_segmenter.h"
#include "test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;
using segmora::SamBox;
using segmora::SamMask;

namespace {

// An alpha mask of w × h, set inside the rectangle (pixels).
SamMask rectMask(int w, int h, QRect inside, float score) {
    SamMask m;
    m.width = w;
    m.height = h;
    m.score = score;
    m.alpha.assign(size_t(w) * h, 0);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) m.alpha[size_t(y) * w + x] = 255;
    return m;
}

QList<QPointF> line(QPointF from, QPointF to, int count) {
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double t = count == 1 ? 0 : double(i) / (count - 1);
        points << from + (to - from) * t;
    }
    return points;
}

// A scripted session: counts encodes, records prompts, answers from queues of results.
struct FakeSession : InteractiveSubjectSegmenter::Session {
    struct Log {
        int encodes = 0;
        int clears = 0;
        std::vector<std::vector<segmora::SamPoint>> pointPrompts;
        std::vector<std::optional<SamBox>> boxes;
    };
    std::shared_ptr<Log> log;
    std::function<segmora::SamResult(const std::optional<SamBox>&)> answer;
    bool failEncode = false;
    bool failBoxPredict = false;

    void setImage(const QImage&) override {
        ++log->encodes;
        if (failEncode) throw std::runtime_error("encode failed");
    }
    segmora::SamResult predict(const std::vector<segmora::SamPoint>& points, const std::optional<SamBox>& box,
                               const segmora::SamOptions& options) override {
        EXPECT_TRUE(options.multimaskOutput);
        EXPECT_EQ(options.maxMasks, 3);
        log->pointPrompts.push_back(points);
        log->boxes.push_back(box);
        if (box && failBoxPredict) throw std::runtime_error("decode failed");
        return answer(box);
    }
    void clearImage() override { ++log->clears; }
};

}  // namespace

TEST(StrokeSampling, sendsAtMostTwelvePointsWithBothEnds) {
    EXPECT_EQ(InteractiveSubjectSegmenter::sampledIndices(5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(InteractiveSubjectSegmenter::sampledIndices(12).size(), 12u);
    EXPECT_EQ(InteractiveSubjectSegmenter::sampledIndices(100), (std::vector<int>{0, 9, 18, 26, 36, 45, 53, 63, 72, 81, 90, 99}));
    EXPECT_TRUE(InteractiveSubjectSegmenter::sampledIndices(0).empty());
}

TEST(StrokeBox, followsTheMarginRule) {
    const auto box = InteractiveSubjectSegmenter::strokeBox({{0.1, 0.1}, {0.3, 0.2}}, 1000, 800);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (SamBox{0, 0, 470, 330}));
    const struct {
        QList<QPointF> points;
        int w, h;
    } none[] = {
        {{{0.5, 0.5}, {0.5 + 30.0 / 1024, 0.5 + 20.0 / 768}}, 1024, 768},  // extent 30 < 42: a tap-like gesture
        {{{0.4, 0.4}}, 1024, 768},                                         // a single point
        {{{0.1, 0.1}, {0.3, 0.2}}, 0, 800},                                // no pixels
    };
    for (const auto& c : none) EXPECT_FALSE(InteractiveSubjectSegmenter::strokeBox(c.points, c.w, c.h)) << c.points.size();
}

TEST(MaskRanking, weighsScoreHitsAndArea) {
    EXPECT_NEAR(InteractiveSubjectSegmenter::rank(0.9f, 1.0, 0.5), 0.955f, 1e-6);
    EXPECT_FLOAT_EQ(InteractiveSubjectSegmenter::rank(-0.4f, 1.0, 0.0), 0.5f);  // a negative score counts as 0
    EXPECT_LT(InteractiveSubjectSegmenter::rank(0.95f, 0.8, 0.2), 0.955f);
}

TEST(MaskRanking, prefersMasksThatHoldTheStroke) {
    // A stroke along row 5 of a 10 × 10 grid, columns 1 … 8.
    const QList<QPointF> stroke = line({0.15, 0.55}, {0.85, 0.55}, 8);
    const SamMask holdsAll = rectMask(10, 10, QRect(0, 0, 10, 10), 0.3f);     // hit 1.0, area 1.0
    const SamMask holdsMost = rectMask(10, 10, QRect(0, 4, 8, 3), 0.99f);     // hit 7/8 = 0.875
    const SamMask holdsHalf = rectMask(10, 10, QRect(0, 4, 5, 3), 1.0f);      // hit 0.5
    const SamMask empty = SamMask{};                                          // no size: hit 0, area 1
    using S = InteractiveSubjectSegmenter;
    // Both above 0.82 compete by rank; the half mask is no candidate although its score is highest.
    EXPECT_EQ(S::bestMask({holdsHalf, holdsAll, holdsMost}, stroke), std::optional<size_t>(2));
    // When no mask reaches 0.82 every mask is a candidate.
    EXPECT_EQ(S::bestMask({empty, holdsHalf}, stroke), std::optional<size_t>(1));
    // Ties keep the earlier mask.
    EXPECT_EQ(S::bestMask({holdsAll, holdsAll}, stroke), std::optional<size_t>(0));
    EXPECT_FALSE(S::bestMask({}, stroke));
    EXPECT_DOUBLE_EQ(S::hitFraction(holdsMost.alpha, 10, 10, stroke), 7.0 / 8);
    EXPECT_DOUBLE_EQ(S::hitFraction(holdsMost.alpha, 10, 10, {}), 0.0);
}

class SegmenterWithSession : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<FakeSession::Log>();
        image = test::gradientPhoto(200, 100);
    }
    // A segmenter whose sessions answer with `answer`.
    std::unique_ptr<InteractiveSubjectSegmenter> make(std::function<segmora::SamResult(const std::optional<SamBox>&)> answer,
                                                      bool failEncode = false, bool failBox = false) {
        return std::make_unique<InteractiveSubjectSegmenter>([=, this] {
            auto s = std::make_unique<FakeSession>();
            s->log = log;
            s->answer = answer;
            s->failEncode = failEncode;
            s->failBoxPredict = failBox;
            return std::unique_ptr<InteractiveSubjectSegmenter::Session>(std::move(s));
        });
    }
    static segmora::SamResult result(std::vector<SamMask> masks) {
        segmora::SamResult r;
        for (auto& m : masks) {
            r.scores.push_back(m.score);
            r.masks.push_back(std::move(m));
        }
        return r;
    }
    std::shared_ptr<FakeSession::Log> log;
    QImage image;
};

TEST_F(SegmenterWithSession, encodesEachBitmapOnceUntilReset) {
    auto segmenter = make([](const auto&) { return result({rectMask(64, 32, QRect(0, 0, 64, 32), 0.9f)}); });
    const QList<QPointF> stroke = line({0.2, 0.5}, {0.4, 0.5}, 100);
    ASSERT_TRUE(segmenter->maskImage(image, stroke));
    ASSERT_TRUE(segmenter->maskImage(image, stroke));
    EXPECT_EQ(log->encodes, 1);
    // The model sees twelve points in photo pixels, all positive.
    ASSERT_EQ(log->pointPrompts.back().size(), 12u);
    EXPECT_DOUBLE_EQ(log->pointPrompts.back().front().x, 0.2 * 200);
    EXPECT_EQ(log->pointPrompts.back().front().label, segmora::SamPointLabel::positive);
    // A new bitmap with the same pixels is a new image.
    const QImage copy = image.copy();
    ASSERT_TRUE(segmenter->maskImage(copy, stroke));
    EXPECT_EQ(log->encodes, 2);
    segmenter->reset();
    segmenter->waitForIdle();
    EXPECT_FALSE(segmenter->hasSession());
    EXPECT_FALSE(segmenter->preparedImageSignature());
    EXPECT_EQ(log->clears, 1);
    ASSERT_TRUE(segmenter->maskImage(copy, stroke));
    EXPECT_EQ(log->encodes, 3);
}

TEST_F(SegmenterWithSession, aFailedEncodeIsTriedAgainOnTheNextStroke) {
    auto segmenter = make([](const auto&) { return result({rectMask(8, 8, QRect(0, 0, 8, 8), 0.9f)}); }, true);
    const QList<QPointF> stroke = {{0.5, 0.5}};
    EXPECT_FALSE(segmenter->maskImage(image, stroke));
    EXPECT_FALSE(segmenter->preparedImageSignature());
    EXPECT_FALSE(segmenter->maskImage(image, stroke));
    EXPECT_EQ(log->encodes, 2);
    EXPECT_TRUE(log->pointPrompts.empty());  // predict never ran on an image that is not set
}

TEST_F(SegmenterWithSession, retriesWithTheBoxWhenTheAnswerMissesTheStroke) {
    // The first answer holds only the stroke's left half; the box answer holds all of it.
    auto segmenter = make([](const std::optional<SamBox>& box) {
        return box ? result({rectMask(100, 50, QRect(0, 0, 100, 50), 0.5f)}) : result({rectMask(100, 50, QRect(0, 0, 50, 50), 0.99f)});
    });
    const QList<QPointF> stroke = line({0.1, 0.5}, {0.9, 0.5}, 20);
    const auto mask = segmenter->maskImage(image, stroke);
    ASSERT_TRUE(mask);
    ASSERT_EQ(log->boxes.size(), 2u);
    EXPECT_FALSE(log->boxes[0]);
    ASSERT_TRUE(log->boxes[1]);
    EXPECT_EQ(log->pointPrompts[0], log->pointPrompts[1]);  // the same sampled points
    // The whole-image mask was chosen: its alpha is set at the right end of the stroke.
    EXPECT_EQ(qAlpha(mask->pixel(95, 25)), 255);
}

TEST_F(SegmenterWithSession, aFailedBoxPredictionGivesNothing) {
    auto segmenter = make([](const auto&) { return result({rectMask(100, 50, QRect(0, 0, 30, 50), 0.99f)}); }, false, true);
    EXPECT_FALSE(segmenter->maskImage(image, line({0.1, 0.5}, {0.9, 0.5}, 20)));
}

TEST_F(SegmenterWithSession, aShortStrokeKeepsTheFirstAnswer) {
    auto segmenter = make([](const auto&) { return result({rectMask(100, 50, QRect(0, 0, 2, 2), 0.8f)}); });
    const auto mask = segmenter->maskImage(image, line({0.5, 0.5}, {0.55, 0.52}, 5));  // 10 × 2 pixels
    ASSERT_TRUE(mask);
    EXPECT_EQ(log->boxes.size(), 1u);
}

TEST(InteractiveSegmenterModelFree, segmentsTheDiscUnderTheStroke) {
    // A bright disc on a dark, noisy-free background; the stroke runs across its middle.
    QImage photo = test::solidImage(240, 160, QColor(40, 60, 50));
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(230, 120, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(120, 80), 50, 50);
    }
    InteractiveSubjectSegmenter segmenter(InteractiveSubjectSegmenter::SessionFactory{});
    const auto mask = segmenter.maskImage(photo, line({0.4, 0.5}, {0.6, 0.5}, 10));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->size(), photo.size());
    EXPECT_GE(qAlpha(mask->pixel(120, 80)), 128);
    EXPECT_GE(qAlpha(mask->pixel(120, 40)), 128);
    EXPECT_LT(qAlpha(mask->pixel(20, 20)), 128);
    EXPECT_LT(qAlpha(mask->pixel(200, 140)), 128);
    EXPECT_EQ(segmenter.encodeCount(), 0);
}
