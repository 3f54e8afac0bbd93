// SPDX-License-Identifier: GPL-3.0-or-later
// Model-free segmentation: the superpixel foreground prior, GrabCut from a trimap, instance
// splitting, region and stroke queries, and the guided-filter edge refinement.
#include "classical_segmentation.h"

#include "core/thread_handover.h"
#include "extended_imgproc.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <queue>

namespace tessivo::ClassicalSegmentation {

namespace {

constexpr int kGrabCutIterations = 2;
constexpr int kGuideSide = 512;  // longest side the edge refinement works at
constexpr double kColourSigma = 10.0;     // Lab units, geodesic affinity
constexpr double kSpatialSigma = 0.25;    // of the image diagonal, contrast weighting
constexpr double kBoundarySigma = 1.0;    // boundary connectivity to background weight
constexpr double kSmoothnessFloor = 0.1;  // neighbour weight added in the prior's optimisation
// Colour steps below this cost nothing on geodesic paths, so textured background stays connected
// to the frame's border.
constexpr float kGeodesicFloor = 3.0f;
// Certain foreground stays this far (working pixels) inside the prior's high region: the prior is
// built from superpixels, so its edges can be off by a superpixel or so.
constexpr int kSureInset = 10;
// Thresholds tried on the prior, as factors of its Otsu threshold; the most distinct result wins.
constexpr double kThresholdFactors[] = {1.0, 0.7, 1.3, 1.6};
// The frame left as background by the reading that ignores the prior (share of each side).
constexpr double kFrameMargin = 0.05;
// Foreground may reach this far (working pixels) beyond the prior's likely region, no further.
constexpr int kReach = 8;
// Certain background kept around a reading's undecided pixels when the cut works on part of the image
// (working pixels).
constexpr int kBackgroundBand = 16;
// Below this colour separation from its surroundings a region is not a subject.
constexpr float kMinimumSeparation = 0.15f;
// A stroke's colour region: neighbouring superpixels join while they stay within this distance (Lab)
// of the stroke's mean colour, and step no further than kStrokeColourStep from the one they join.
constexpr float kStrokeColourReach = 15.0f;
constexpr float kStrokeColourStep = 10.5f;
// A reading wider or taller than this many times a stroke's extent (working pixels, at least
// kMinimumStrokeExtent) has its score lowered in proportion to the square root of the excess.
constexpr double kStrokeScale = 4.0;
constexpr double kMinimumStrokeExtent = 8.0;

// The reduced working copy and its scale from the full image.
struct Working {
    cv::Mat bgr;
    double scale = 1;  // working pixels per full pixel
};

cv::Size reducedSize(cv::Size size, int side) {
    const int longest = std::max(size.width, size.height);
    if (longest <= side) return size;
    const double scale = double(side) / longest;
    return {std::max(1, int(std::lround(size.width * scale))), std::max(1, int(std::lround(size.height * scale)))};
}

Working reduced(const cv::Mat& bgr, int side) {
    Working w;
    const cv::Size size = reducedSize(bgr.size(), side);
    if (size == bgr.size()) {
        w.bgr = bgr;
        return w;
    }
    w.scale = double(side) / std::max(bgr.cols, bgr.rows);
    cv::resize(bgr, w.bgr, size, 0, 0, cv::INTER_AREA);
    return w;
}

// Runs job(i) for every i in [0, n) on OpenCV's threads and returns when all have run. OpenCV's
// pool hands the body over through locks ThreadSanitizer cannot see, so the body is a complete
// object before the hand-over is marked, and each run marks its end.
void forEachSideBySide(int n, const std::function<void(int)>& job) {
    class Body final : public cv::ParallelLoopBody {
    public:
        explicit Body(const std::function<void(int)>& job) : job_(job) { TESSIVO_HANDED_OVER(this); }
        void operator()(const cv::Range& range) const override {
            TESSIVO_TAKEN_OVER(this);
            for (int i = range.start; i < range.end; ++i) job_(i);
            TESSIVO_HANDED_OVER(this);
        }

    private:
        const std::function<void(int)>& job_;
    };
    const Body body(job);
    cv::parallel_for_(cv::Range(0, n), body);
    TESSIVO_TAKEN_OVER(&body);
}

// Superpixels with their mean colour, centre, adjacency and whether they touch the frame.
struct Graph {
    cv::Mat labels;
    int count = 0;
    std::vector<cv::Vec3f> lab;
    std::vector<cv::Point2f> centre;  // normalised
    std::vector<int> size;
    std::vector<char> border;
    std::vector<std::vector<std::pair<int, float>>> neighbours;
};

float colourDistance(const cv::Vec3f& a, const cv::Vec3f& b) {
    const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

Graph superpixelGraph(const cv::Mat& bgr) {
    Graph g;
    cv::Mat labImage;
    bgr.convertTo(labImage, CV_32F, 1.0 / 255);
    cv::cvtColor(labImage, labImage, cv::COLOR_BGR2Lab);
    const int region = std::max(8, std::max(bgr.cols, bgr.rows) / 20);
    g.count = extendedImgproc().slicSuperpixels(labImage, region, 10.0f, 5, 25, g.labels);
    const int n = g.count;
    g.lab.assign(n, cv::Vec3f(0, 0, 0));
    g.centre.assign(n, cv::Point2f(0, 0));
    g.size.assign(n, 0);
    g.border.assign(n, 0);
    std::vector<cv::Vec3d> sumLab(n, cv::Vec3d(0, 0, 0));
    std::vector<cv::Point2d> sumPos(n, cv::Point2d(0, 0));
    std::vector<std::vector<char>> adjacent(n);
    std::vector<std::vector<int>> adjacency(n);
    auto link = [&](int a, int b) {
        if (a == b) return;
        if (std::find(adjacency[a].begin(), adjacency[a].end(), b) == adjacency[a].end()) {
            adjacency[a].push_back(b);
            adjacency[b].push_back(a);
        }
    };
    const int W = bgr.cols, H = bgr.rows;
    for (int y = 0; y < H; ++y) {
        const int* row = g.labels.ptr<int>(y);
        const int* below = y + 1 < H ? g.labels.ptr<int>(y + 1) : nullptr;
        const cv::Vec3f* labRow = labImage.ptr<cv::Vec3f>(y);
        for (int x = 0; x < W; ++x) {
            const int l = row[x];
            sumLab[l] += cv::Vec3d(labRow[x]);
            sumPos[l] += cv::Point2d(x, y);
            ++g.size[l];
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) g.border[l] = 1;
            if (x + 1 < W) link(l, row[x + 1]);
            if (below) link(l, below[x]);
        }
    }
    for (int i = 0; i < n; ++i) {
        const double s = std::max(1, g.size[i]);
        g.lab[i] = cv::Vec3f(float(sumLab[i][0] / s), float(sumLab[i][1] / s), float(sumLab[i][2] / s));
        g.centre[i] = cv::Point2f(float(sumPos[i].x / s / std::max(1, W - 1)), float(sumPos[i].y / s / std::max(1, H - 1)));
    }
    g.neighbours.resize(n);
    for (int i = 0; i < n; ++i)
        for (int j : adjacency[i]) g.neighbours[i].push_back({j, colourDistance(g.lab[i], g.lab[j])});
    return g;
}

// Shortest colour paths between all superpixels (Dijkstra from each; the runs are independent and
// are shared between OpenCV's threads in blocks of sources).
std::vector<float> geodesicDistances(const Graph& g) {
    const int n = g.count;
    std::vector<float> d(size_t(n) * n, std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;
    constexpr int kSourcesPerBlock = 32;
    forEachSideBySide((n + kSourcesPerBlock - 1) / kSourcesPerBlock, [&](int block) {
        const int first = block * kSourcesPerBlock, last = std::min(n, first + kSourcesPerBlock);
        for (int s = first; s < last; ++s) {
            float* dist = d.data() + size_t(s) * n;
            std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
            dist[s] = 0;
            queue.push({0.f, s});
            while (!queue.empty()) {
                const auto [du, u] = queue.top();
                queue.pop();
                if (du > dist[u]) continue;
                for (const auto& [v, w] : g.neighbours[u]) {
                    const float nd = du + std::max(0.0f, w - kGeodesicFloor);
                    if (nd < dist[v]) {
                        dist[v] = nd;
                        queue.push({nd, v});
                    }
                }
            }
        }
    });
    return d;
}

// Per-superpixel foreground likelihood: background weight from boundary connectivity, contrast
// against likely background, then a smoothness-regularised least-squares fit of both.
std::vector<float> superpixelSaliency(const Graph& g) {
    const int n = g.count;
    if (n < 2) return std::vector<float>(n, 0.f);
    const std::vector<float> geo = geodesicDistances(g);
    std::vector<double> bg(n), fg(n);
    for (int p = 0; p < n; ++p) {
        double area = 0, boundary = 0;
        for (int q = 0; q < n; ++q) {
            const double d = geo[size_t(p) * n + q];
            const double a = std::exp(-d * d / (2 * kColourSigma * kColourSigma));
            area += a;
            if (g.border[q]) boundary += a;
        }
        const double connectivity = boundary / std::sqrt(std::max(area, 1e-9));
        bg[p] = 1 - std::exp(-connectivity * connectivity / (2 * kBoundarySigma * kBoundarySigma));
    }
    double maxFg = 0;
    for (int p = 0; p < n; ++p) {
        double contrast = 0;
        for (int q = 0; q < n; ++q) {
            const cv::Point2f dp = g.centre[p] - g.centre[q];
            const double spatial = std::exp(-(dp.x * dp.x + dp.y * dp.y) / (2 * kSpatialSigma * kSpatialSigma));
            contrast += colourDistance(g.lab[p], g.lab[q]) * spatial * bg[q];
        }
        fg[p] = contrast;
        maxFg = std::max(maxFg, contrast);
    }
    for (double& v : fg) v = maxFg > 0 ? v / maxFg : 0;
    // Minimise Σ bg·s² + Σ fg·(s − 1)² + Σ w·(s_i − s_j)².
    cv::Mat A = cv::Mat::zeros(n, n, CV_64F), b = cv::Mat::zeros(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        A.at<double>(i, i) += bg[i] + fg[i];
        b.at<double>(i) = fg[i];
        for (const auto& [j, d] : g.neighbours[i]) {
            const double w = std::exp(-double(d) * d / (2 * kColourSigma * kColourSigma)) + kSmoothnessFloor;
            A.at<double>(i, i) += w;
            A.at<double>(i, j) -= w;
        }
    }
    cv::Mat s;
    if (!cv::solve(A, b, s, cv::DECOMP_CHOLESKY)) cv::solve(A, b, s, cv::DECOMP_SVD);
    std::vector<float> out(n);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, s.at<double>(i));
        hi = std::max(hi, s.at<double>(i));
    }
    for (int i = 0; i < n; ++i) out[i] = hi > lo ? float((s.at<double>(i) - lo) / (hi - lo)) : 0.f;
    return out;
}

cv::Mat priorFromSuperpixels(const Graph& g, const std::vector<float>& saliency) {
    cv::Mat prior(g.labels.size(), CV_32F);
    const int W = prior.cols, H = prior.rows;
    for (int y = 0; y < H; ++y) {
        const int* l = g.labels.ptr<int>(y);
        float* out = prior.ptr<float>(y);
        const double dy = (double(y) / std::max(1, H - 1) - 0.5);
        for (int x = 0; x < W; ++x) {
            const double dx = (double(x) / std::max(1, W - 1) - 0.5);
            // A mild centre weight: subjects at the frame's edge keep most of their likelihood.
            const double centre = std::exp(-(dx * dx + dy * dy) / (2 * 0.4 * 0.4));
            out[x] = float(saliency[l[x]] * (0.75 + 0.25 * centre));
        }
    }
    cv::GaussianBlur(prior, prior, cv::Size(0, 0), 1.5);
    return prior;
}

int otsuThreshold(const cv::Mat& prior) {
    cv::Mat bytes, ignored;
    prior.convertTo(bytes, CV_8U, 255);
    return int(cv::threshold(bytes, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU));
}

// GrabCut trimap from the prior: likely foreground above the threshold, certain foreground well
// above it (away from edges), certain background far below it.
cv::Mat trimapFromPrior(const cv::Mat& prior, double threshold, int reach = 0) {
    cv::Mat trimap(prior.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    const cv::Mat likely = prior >= threshold;
    trimap.setTo(cv::GC_PR_FGD, likely);
    cv::Mat sure = prior >= threshold + 0.5 * (1 - threshold);
    cv::erode(sure, sure, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kSureInset + 1, 2 * kSureInset + 1)));
    trimap.setTo(cv::GC_FGD, sure);
    trimap.setTo(cv::GC_BGD, prior < threshold * 0.3);
    if (reach > 0) {
        cv::Mat region;
        cv::dilate(likely, region, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
        trimap.setTo(cv::GC_BGD, region == 0);
    }
    return trimap;
}

bool hasBothLabels(const cv::Mat& trimap) {
    const cv::Mat fg = (trimap == cv::GC_FGD) | (trimap == cv::GC_PR_FGD);
    const int count = cv::countNonZero(fg);
    return count > 0 && count < int(trimap.total());
}

cv::Mat grabCutOnTrimap(const cv::Mat& bgr, cv::Mat trimap, int iterations);

// GrabCut on the part of the image that holds every undecided pixel and a band of certain background
// around it (enough to learn the local background's colours); the rest stays background. Readings
// that leave most of the frame certain background cost a fraction of a full-frame cut.
cv::Mat runGrabCut(const cv::Mat& bgr, const cv::Mat& trimap, int iterations = kGrabCutIterations) {
    if (!hasBothLabels(trimap)) return cv::Mat::zeros(bgr.size(), CV_8U);
    const cv::Rect open = cv::boundingRect(trimap != cv::GC_BGD);
    const cv::Rect crop = cv::Rect(open.x - kBackgroundBand, open.y - kBackgroundBand, open.width + 2 * kBackgroundBand,
                                   open.height + 2 * kBackgroundBand) &
                          cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (crop.area() >= 0.95 * double(bgr.total())) return grabCutOnTrimap(bgr, trimap.clone(), iterations);
    cv::Mat out = cv::Mat::zeros(bgr.size(), CV_8U);
    grabCutOnTrimap(bgr(crop).clone(), trimap(crop).clone(), iterations).copyTo(out(crop));
    return out;
}

cv::Mat grabCutOnTrimap(const cv::Mat& bgr, cv::Mat trimap, int iterations) {
    if (!hasBothLabels(trimap)) return cv::Mat::zeros(bgr.size(), CV_8U);
    cv::Mat bgdModel, fgdModel;
    // GrabCut seeds its colour models with k-means++ from the calling thread's random generator:
    // a fixed seed makes the answer depend on the photo and trimap alone, not on which thread ran
    // it or what ran there before. The thread's generator is left as it was.
    cv::RNG& rng = cv::theRNG();
    const uint64 previous = rng.state;
    rng.state = 0x2545f4914f6cdd1dULL;
    try {
        cv::grabCut(bgr, trimap, cv::Rect(), bgdModel, fgdModel, iterations, cv::GC_INIT_WITH_MASK);
    } catch (const cv::Exception&) {
        rng.state = previous;
        return cv::Mat::zeros(bgr.size(), CV_8U);
    }
    rng.state = previous;
    cv::Mat mask = (trimap == cv::GC_FGD) | (trimap == cv::GC_PR_FGD);
    return mask;
}

// Smooths the binary mask: opening removes threads, closing fills slits.
cv::Mat tidy(const cv::Mat& mask) {
    cv::Mat out;
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::morphologyEx(mask, out, cv::MORPH_OPEN, k);
    cv::morphologyEx(out, out, cv::MORPH_CLOSE, k);
    return out;
}

// Components of a binary mask that are large enough to be subjects, largest first.
std::vector<cv::Mat> largeComponents(const cv::Mat& mask) {
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8);
    std::vector<std::pair<int, int>> parts;
    int largest = 0;
    for (int i = 1; i < n; ++i) {
        parts.push_back({stats.at<int>(i, cv::CC_STAT_AREA), i});
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    }
    std::sort(parts.begin(), parts.end(), std::greater<>());
    const double minimum = std::max(0.01 * mask.total(), 0.2 * largest);
    std::vector<cv::Mat> out;
    for (const auto& [area, label] : parts) {
        if (area < minimum || out.size() >= 4) break;
        cv::Mat part = labels == label;
        fillHoles(part, 0.02);
        out.push_back(part);
    }
    return out;
}

cv::Mat componentTouching(const cv::Mat& mask, const cv::Mat& seeds) {
    cv::Mat labels;
    const int n = cv::connectedComponents(mask, labels, 8);
    std::vector<char> keep(n, 0);
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* s = seeds.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (s[x] && l[x] > 0) keep[l[x]] = 1;
    }
    cv::Mat out = cv::Mat::zeros(mask.size(), CV_8U);
    for (int y = 0; y < mask.rows; ++y) {
        const int* l = labels.ptr<int>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (keep[l[x]]) o[x] = 255;
    }
    return out;
}

// How distinct the mask's colours are from a ring around it: 1 − the Bhattacharyya coefficient of
// their quantised colour histograms.
float separationScore(const cv::Mat& bgr, const cv::Mat& mask) {
    const int count = cv::countNonZero(mask);
    if (count == 0 || count == int(mask.total())) return 0.f;
    const int ring = std::max(3, std::max(mask.cols, mask.rows) / 25);
    cv::Mat grown;
    cv::dilate(mask, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * ring + 1, 2 * ring + 1)));
    const cv::Mat outside = grown & ~mask;
    std::vector<double> in(512, 0), out(512, 0);
    double inCount = 0, outCount = 0;
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* p = bgr.ptr<cv::Vec3b>(y);
        const uchar* m = mask.ptr<uchar>(y);
        const uchar* o = outside.ptr<uchar>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            const int bin = (p[x][0] >> 5) * 64 + (p[x][1] >> 5) * 8 + (p[x][2] >> 5);
            if (m[x]) in[bin] += 1, inCount += 1;
            else if (o[x]) out[bin] += 1, outCount += 1;
        }
    }
    if (inCount == 0 || outCount == 0) return 0.f;
    double bc = 0;
    for (int i = 0; i < 512; ++i) bc += std::sqrt(in[i] / inCount * out[i] / outCount);
    return float(std::clamp(1 - bc, 0.0, 1.0));
}

cv::Mat strokeSeeds(cv::Size size, const QList<QPointF>& points) {
    cv::Mat seeds = cv::Mat::zeros(size, CV_8U);
    const int thickness = std::max(2, std::max(size.width, size.height) / 80);
    std::vector<cv::Point> line;
    for (const QPointF& p : points)
        line.emplace_back(std::clamp(int(p.x() * size.width), 0, size.width - 1), std::clamp(int(p.y() * size.height), 0, size.height - 1));
    if (line.size() == 1) cv::circle(seeds, line.front(), thickness, cv::Scalar(255), cv::FILLED);
    else cv::polylines(seeds, line, false, cv::Scalar(255), thickness);
    return seeds;
}

// The superpixels of one colour that the stroke lies on: those under its points, grown through
// neighbours close in colour both to the stroke's mean and to the superpixel they are reached from.
cv::Mat colourRegionUnder(const cv::Mat& bgr, const cv::Mat& seeds) {
    const Graph g = superpixelGraph(bgr);
    std::vector<char> in(size_t(g.count), 0);
    std::vector<int> front;
    cv::Vec3d sum(0, 0, 0);
    for (int y = 0; y < seeds.rows; ++y) {
        const uchar* s = seeds.ptr<uchar>(y);
        const int* l = g.labels.ptr<int>(y);
        for (int x = 0; x < seeds.cols; ++x)
            if (s[x] && !in[size_t(l[x])]) {
                in[size_t(l[x])] = 1;
                front.push_back(l[x]);
                sum += cv::Vec3d(g.lab[size_t(l[x])]);
            }
    }
    if (front.empty()) return cv::Mat::zeros(bgr.size(), CV_8U);
    const cv::Vec3f mean = cv::Vec3f(sum / double(front.size()));
    while (!front.empty()) {
        const int i = front.back();
        front.pop_back();
        for (const auto& [j, step] : g.neighbours[size_t(i)]) {
            if (in[size_t(j)] || step > kStrokeColourStep || colourDistance(g.lab[size_t(j)], mean) > kStrokeColourReach) continue;
            in[size_t(j)] = 1;
            front.push_back(j);
        }
    }
    cv::Mat region(bgr.size(), CV_8U);
    for (int y = 0; y < region.rows; ++y) {
        const int* l = g.labels.ptr<int>(y);
        uchar* r = region.ptr<uchar>(y);
        for (int x = 0; x < region.cols; ++x) r[x] = in[size_t(l[x])] ? 255 : 0;
    }
    return region;
}

}  // namespace

void fillHoles(cv::Mat& mask, double maxShare) {
    cv::Mat inverse = mask == 0, labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(inverse, labels, stats, centroids, 4);
    const int W = mask.cols, H = mask.rows;
    const int limit = int(maxShare * W * H);
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (x > 0 && y > 0 && x + w < W && y + h < H && stats.at<int>(i, cv::CC_STAT_AREA) <= limit) mask.setTo(255, labels == i);
    }
}

cv::Mat bgrFromImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

QImage greyImage(const cv::Mat& mask) {
    QImage out(mask.cols, mask.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.rows; ++y) std::memcpy(out.scanLine(y), mask.ptr<uchar>(y), size_t(mask.cols));
    return out;
}

bool canWorkOn(cv::Size photoSize) {
    if (photoSize.width < kMinimumWorkingSide || photoSize.height < kMinimumWorkingSide) return false;
    const cv::Size working = reducedSize(photoSize, kWorkingSide);
    return std::min(working.width, working.height) >= kMinimumWorkingSide;
}

EngineSizeLimits sizeLimits() { return {kMinimumWorkingSide, double(kWorkingSide) / kMinimumWorkingSide}; }

cv::Mat foregroundPrior(const cv::Mat& bgr) {
    // Superpixels need room on both sides (OpenCV's SLIC crashes on images thinner than its cells).
    if (std::min(bgr.cols, bgr.rows) < kMinimumWorkingSide) return cv::Mat::zeros(bgr.size(), CV_32F);
    const Graph g = superpixelGraph(bgr);
    return priorFromSuperpixels(g, superpixelSaliency(g));
}

std::vector<cv::Mat> automaticInstances(const cv::Mat& bgr, const CancellationToken& cancel) {
    if (bgr.empty() || !canWorkOn(bgr.size())) return {};
    const Working w = reduced(bgr, kWorkingSide);
    const cv::Mat prior = foregroundPrior(w.bgr);
    if (cancel.isCancelled()) return {};
    const double otsu = std::clamp(otsuThreshold(prior) / 255.0, 0.2, 0.7);
    // Each threshold gives one reading of the prior; the reading whose main part stands out most
    // from its surroundings is kept.
    cv::Mat best;
    float bestSeparation = 0;
    std::vector<cv::Mat> trimaps;
    for (const double factor : kThresholdFactors) trimaps.push_back(trimapFromPrior(prior, std::clamp(otsu * factor, 0.08, 0.9), kReach));
    // One more reading ignores the prior: everything but a thin frame may be the subject.
    cv::Mat framed(w.bgr.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    const int mx = std::max(1, int(w.bgr.cols * kFrameMargin)), my = std::max(1, int(w.bgr.rows * kFrameMargin));
    framed(cv::Rect(mx, my, w.bgr.cols - 2 * mx, w.bgr.rows - 2 * my)).setTo(cv::GC_PR_FGD);
    trimaps.push_back(framed);
    // The readings are independent: they run side by side, then are judged in order.
    std::vector<cv::Mat> masks(trimaps.size());
    forEachSideBySide(int(trimaps.size()), [&](int i) {
        if (!cancel.isCancelled()) masks[size_t(i)] = tidy(runGrabCut(w.bgr, trimaps[size_t(i)]));
    });
    if (cancel.isCancelled()) return {};
    for (const cv::Mat& mask : masks) {
        // A "foreground" covering nearly the whole frame is the background itself.
        const int count = cv::countNonZero(mask);
        if (count == 0 || count > 0.92 * mask.total()) continue;
        const std::vector<cv::Mat> parts = largeComponents(mask);
        if (parts.empty()) continue;
        const float separation = separationScore(w.bgr, parts.front());
        if (separation > bestSeparation) {
            bestSeparation = separation;
            best = mask;
        }
    }
    if (best.empty()) return {};
    return largeComponents(best);
}

std::optional<cv::Mat> regionInstance(const cv::Mat& bgr, const QRectF& region, QPointF focus, const CancellationToken& cancel) {
    if (bgr.empty() || !canWorkOn(bgr.size())) return std::nullopt;
    const int W = bgr.cols, H = bgr.rows;
    // The region's surroundings are background, the area around the point is foreground: the query
    // is a one-point stroke boxed by the region.
    const QRectF box(region.left() * W, region.top() * H, region.width() * W, region.height() * H);
    const StrokeSegmentation segmentation(bgr);
    std::vector<StrokeCandidate> candidates = segmentation.candidates({focus}, box, cancel);
    if (candidates.empty() || cancel.isCancelled()) return std::nullopt;
    const auto best = std::max_element(candidates.begin(), candidates.end(),
                                       [](const StrokeCandidate& a, const StrokeCandidate& b) { return a.score < b.score; });
    if (best->score < kMinimumSeparation) return std::nullopt;
    const cv::Mat& mask = best->mask;
    // An instance that runs along the region's inner edges is larger than the region: the caller asks
    // again with a larger one. A region covering most of the photo answers whatever it holds.
    if (region.width() < 0.7 || region.height() < 0.7) {
        const cv::Size size = mask.size();
        const int x0 = std::clamp(int(region.left() * size.width), 0, size.width - 1);
        const int x1 = std::clamp(int(std::ceil(region.right() * size.width)) - 1, 0, size.width - 1);
        const int y0 = std::clamp(int(region.top() * size.height), 0, size.height - 1);
        const int y1 = std::clamp(int(std::ceil(region.bottom() * size.height)) - 1, 0, size.height - 1);
        auto share = [&](bool vertical, int at, bool imageEdge) {
            if (imageEdge) return 0.0;
            const cv::Mat line = vertical ? mask.col(at).rowRange(y0, y1 + 1) : mask.row(at).colRange(x0, x1 + 1);
            return double(cv::countNonZero(line)) / double(line.total());
        };
        const double spill = std::max({share(true, x0, x0 == 0), share(true, x1, x1 == size.width - 1), share(false, y0, y0 == 0),
                                       share(false, y1, y1 == size.height - 1)});
        if (spill > 0.2) return std::nullopt;
    }
    cv::Mat full;
    cv::resize(mask, full, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return cv::Mat(full >= 128);
}

std::vector<cv::Mat> splitInstances(const cv::Mat& mask) { return largeComponents(mask); }

cv::Mat settledForeground(const cv::Mat& bgr, const cv::Mat& probability, const CancellationToken& cancel) {
    CV_Assert(bgr.size() == probability.size() && probability.type() == CV_32F);
    const cv::Mat likely = probability >= 0.5f;
    // Unsure: the probability's middle range, and a thin band along its 0.5 edge, where a map made
    // at a lower resolution than the photo is blurred.
    cv::Mat unsure = (probability > 0.3f) & (probability < 0.7f);
    const int band = std::max(1, std::max(bgr.cols, bgr.rows) / 160);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * band + 1, 2 * band + 1));
    cv::Mat grown, shrunk;
    cv::dilate(likely, grown, kernel);
    cv::erode(likely, shrunk, kernel);
    unsure |= grown & ~shrunk;
    const int undecided = cv::countNonZero(unsure);
    const int foreground = cv::countNonZero(likely);
    // Nothing unsure, or no sure foreground and background to learn colours from: the map decides.
    if (undecided == 0 || cancel.isCancelled() || cv::countNonZero(likely & ~unsure) == 0 || foreground == int(likely.total()))
        return likely;
    cv::Mat trimap(bgr.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    trimap.setTo(cv::GC_FGD, likely);
    trimap.setTo(cv::GC_PR_BGD, unsure & ~likely);
    trimap.setTo(cv::GC_PR_FGD, unsure & likely);
    cv::Mat settled = tidy(runGrabCut(bgr, trimap, 1));
    // GrabCut may only decide the unsure pixels.
    settled.setTo(255, likely & ~unsure);
    settled.setTo(0, ~likely & ~unsure);
    return settled;
}

StrokeSegmentation::StrokeSegmentation(const cv::Mat& bgr, const cv::Mat& prior) : full_(bgr) {
    if (bgr.empty() || prior.empty()) return;
    const Working w = reduced(bgr, kWorkingSide);
    small_ = w.bgr;
    scale_ = w.scale;
    cv::Mat given;
    cv::resize(prior, given, small_.size(), 0, 0, cv::INTER_AREA);
    // The given likelihood adds to the superpixel prior rather than replacing it: a stroke is asked
    // about where the given one sees nothing, and there the superpixel prior still does.
    prior_ = cv::max(foregroundPrior(small_), given);
    colourRegionReading_ = true;
}

StrokeSegmentation::StrokeSegmentation(const cv::Mat& bgr) : full_(bgr) {
    if (bgr.empty() || !canWorkOn(bgr.size())) return;  // no candidates
    const Working w = reduced(bgr, kWorkingSide);
    small_ = w.bgr;
    scale_ = w.scale;
    prior_ = foregroundPrior(small_);
}

std::vector<StrokeCandidate> StrokeSegmentation::candidates(const QList<QPointF>& points, const std::optional<QRectF>& box,
                                                            const CancellationToken& cancel) const {
    if (small_.empty() || points.isEmpty()) return {};
    const cv::Mat seeds = strokeSeeds(small_.size(), points);
    cv::Mat outsideBox;
    if (box) {
        outsideBox = cv::Mat(small_.size(), CV_8U, cv::Scalar(255));
        const cv::Rect r(int(box->left() * scale_), int(box->top() * scale_), std::max(1, int(std::ceil(box->width() * scale_))),
                         std::max(1, int(std::ceil(box->height() * scale_))));
        outsideBox(r & cv::Rect(0, 0, small_.cols, small_.rows)).setTo(0);
    }
    const double otsu = std::clamp(otsuThreshold(prior_) / 255.0, 0.2, 0.7);
    // Several readings of the prior, like a model's several answers to one prompt: the likely region
    // as it is, drawn loosely and drawn tightly.
    // A stroke vouches for the subject, so it may reach further beyond the prior than a guess does.
    const int reach = 3 * kReach;
    const cv::Mat reachKernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
    std::vector<cv::Mat> trimaps;
    for (const double factor : kThresholdFactors) {
        const double threshold = std::clamp(otsu * factor, 0.08, 0.9);
        cv::Mat trimap = trimapFromPrior(prior_, threshold);
        if (box) {
            // Inside the box nothing is certain background; outside it everything is.
            trimap.setTo(cv::GC_PR_BGD, trimap == cv::GC_BGD);
            trimap.setTo(cv::GC_BGD, outsideBox);
        } else {
            // The subject reaches a little beyond the likely region and the stroke, no further.
            cv::Mat region;
            cv::dilate((prior_ >= threshold) | seeds, region, reachKernel);
            trimap.setTo(cv::GC_BGD, region == 0);
        }
        trimap.setTo(cv::GC_FGD, seeds);
        trimaps.push_back(trimap);
    }
    if (!box) {
        // As for automatic recognition, one reading ignores the prior: all but a thin frame is open.
        cv::Mat framed(small_.size(), CV_8U, cv::Scalar(cv::GC_BGD));
        const int mx = std::max(1, int(small_.cols * kFrameMargin)), my = std::max(1, int(small_.rows * kFrameMargin));
        framed(cv::Rect(mx, my, small_.cols - 2 * mx, small_.rows - 2 * my)).setTo(cv::GC_PR_FGD);
        framed.setTo(cv::GC_FGD, seeds);
        trimaps.push_back(framed);
    }
    if (!box && colourRegionReading_) {
        // Where a likelihood from elsewhere saw nothing under the stroke, the thing stroked is
        // often small and plain: one more reading is the stroke's colour region, free to grow a
        // little at its edge, with certain background beyond.
        const cv::Mat region = colourRegionUnder(small_, seeds);
        cv::Mat trimap(small_.size(), CV_8U, cv::Scalar(cv::GC_BGD)), near;
        cv::dilate(region, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kReach + 1, 2 * kReach + 1)));
        trimap.setTo(cv::GC_PR_BGD, near);
        trimap.setTo(cv::GC_PR_FGD, region);
        trimap.setTo(cv::GC_FGD, seeds);
        trimaps.push_back(trimap);
    }
    // A mask that is barely more than the stroke itself is no answer.
    const int minimumArea = 4 * cv::countNonZero(seeds);
    // The readings are independent: they run side by side and keep their order.
    std::vector<std::optional<StrokeCandidate>> found(trimaps.size());
    forEachSideBySide(int(trimaps.size()), [&](int i) {
        if (cancel.isCancelled()) return;
        cv::Mat mask = componentTouching(tidy(runGrabCut(small_, trimaps[size_t(i)])), seeds);
        if (cv::countNonZero(mask) < minimumArea) return;
        fillHoles(mask, 0.02);
        found[size_t(i)] = StrokeCandidate{mask, separationScore(small_, mask)};
    });
    if (cancel.isCancelled()) return {};
    std::vector<StrokeCandidate> out;
    for (auto& candidate : found)
        if (candidate) out.push_back(std::move(*candidate));
    if (colourRegionReading_) {
        // Someone stroking across a thing the likelihood did not see draws over a good part of it: a
        // reading many times wider than the stroke stands for less than its colours say.
        const cv::Rect drawn = cv::boundingRect(seeds);
        const double length = std::max(drawn.width, drawn.height);
        if (length >= kMinimumStrokeExtent)
            for (StrokeCandidate& c : out) {
                const cv::Rect found = cv::boundingRect(c.mask);
                const double extent = std::max(found.width, found.height);
                if (extent > kStrokeScale * length) c.score *= float(std::sqrt(kStrokeScale * length / extent));
            }
    }
    return out;
}

cv::Mat StrokeSegmentation::refined(const cv::Mat& mask) const {
    const std::vector<cv::Mat> out = refineMasks(full_, {mask});
    return out.empty() ? cv::Mat() : out.front();
}

QList<QImage> refinedImages(const cv::Mat& bgr, const std::vector<cv::Mat>& masks) {
    QList<QImage> out;
    for (const cv::Mat& m : refineMasks(bgr, masks))
        if (!m.empty()) out << greyImage(m);
    return out;
}

std::vector<cv::Mat> refineMasks(const cv::Mat& bgr, const std::vector<cv::Mat>& masks) {
    std::vector<cv::Mat> out;
    if (masks.empty() || bgr.empty()) return out;
    // The guided filter runs on a copy of at most kGuideSide pixels (edges move by a pixel or two at
    // most in the enlargement) and its result is stretched over the photo.
    const Working guide = reduced(bgr, kGuideSide);
    const int radius = std::max(2, int(std::lround(std::max(guide.bgr.cols, guide.bgr.rows) / 128.0)));
    const double eps = 0.01 * 255 * 255;
    std::vector<cv::Mat> softMasks;
    for (const cv::Mat& mask : masks) {
        cv::Mat soft;
        if (mask.size() != guide.bgr.size()) cv::resize(mask, soft, guide.bgr.size(), 0, 0, mask.cols > guide.bgr.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
        else soft = mask;
        soft.convertTo(soft, CV_32F, 1.0 / 255);
        softMasks.push_back(soft);
    }
    std::vector<cv::Mat> refinedMasks;
    extendedImgproc().guidedFilter(guide.bgr, radius, eps, softMasks, refinedMasks);
    for (cv::Mat& refined : refinedMasks) {
        if (refined.size() != bgr.size()) cv::resize(refined, refined, bgr.size(), 0, 0, cv::INTER_LINEAR);
        cv::Mat bytes;
        refined.convertTo(bytes, CV_8U, 255);
        out.push_back(bytes);
    }
    return out;
}

}  // namespace tessivo::ClassicalSegmentation
