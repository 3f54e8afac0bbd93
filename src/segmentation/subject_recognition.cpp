// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic recognition: instance masks, mask cleaning, subjects with their hit-test masks, the
// subject under a point and subject thumbnails.
#include "subject_recognition.h"

#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"
#include "subject_cutout.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessivo {

namespace {

// No copy: the Mat views the array's bytes, so it is valid only while `bytes` lives. The non-const
// data() call detaches a shared QByteArray, so writes never reach other copies.
cv::Mat matFromBytes(QByteArray& bytes, int width, int height) { return cv::Mat(height, width, CV_8U, bytes.data()); }

// Negative sides count as zero, so an empty intersection gives area 0.
double area(const QRectF& r) { return std::max(0.0, r.width()) * std::max(0.0, r.height()); }

// Closing with a 4-neighbour cross; the border rows and columns keep their values.
void closeWithCross(cv::Mat& mask) {
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    // The one-pixel border is left out, so the mask needs more than 2 rows and columns.
    const cv::Rect interior(1, 1, mask.cols - 2, mask.rows - 2);
    cv::Mat dilated;
    cv::dilate(mask, dilated, cross);
    cv::Mat step = mask.clone();
    dilated(interior).copyTo(step(interior));
    cv::Mat eroded;
    cv::erode(step, eroded, cross);
    eroded(interior).copyTo(step(interior));
    // After this the Mat refers to the clone, not the caller's buffer, so callers must read the
    // result through the Mat.
    mask = step;
}

// Clears 4-connected foreground parts smaller than `minimum` and fills 4-connected background parts
// that touch no border and have at most `maxHole` pixels.
void removeSpecksAndFillHoles(cv::Mat& mask, int minimum, int maxHole) {
    cv::Mat labels, stats, centroids;
    // Label 0 is the zero pixels; foreground parts are numbered from 1.
    int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
    std::vector<uchar> clear(n, 0);
    bool anyClear = false;
    for (int i = 1; i < n; ++i)
        if (stats.at<int>(i, cv::CC_STAT_AREA) < minimum) clear[i] = 1, anyClear = true;
    if (anyClear)
        for (int y = 0; y < mask.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            uchar* m = mask.ptr<uchar>(y);
            for (int x = 0; x < mask.cols; ++x)
                if (clear[l[x]]) m[x] = 0;
        }
    // Taken after the specks are cleared, so cleared specks join the background.
    const cv::Mat background = mask == 0;
    n = cv::connectedComponentsWithStats(background, labels, stats, centroids, 4, CV_32S);
    std::vector<uchar> fill(n, 0);
    bool anyFill = false;
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        // A background part that reaches an edge is open to the outside, so it is never treated as
        // a hole.
        const bool touchesBorder = x == 0 || y == 0 || x + w == mask.cols || y + h == mask.rows;
        if (!touchesBorder && stats.at<int>(i, cv::CC_STAT_AREA) <= maxHole) fill[i] = 1, anyFill = true;
    }
    if (anyFill)
        for (int y = 0; y < mask.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            uchar* m = mask.ptr<uchar>(y);
            for (int x = 0; x < mask.cols; ++x)
                if (fill[l[x]]) m[x] = 255;
        }
}

}  // namespace

QList<QImage> foregroundInstanceMasks(ForegroundInstanceEngine& engine, const QImage& image,
                                      const std::optional<InstanceRegion>& region, const CancellationToken& cancel) {
    if (image.isNull()) throw SubjectMaskError(SubjectMaskError::Kind::missingImage);
    const QImage upright = ImageComposer::normalizedOrientation(image);
    if (upright.isNull()) throw SubjectMaskError(SubjectMaskError::Kind::missingImage);
    // A photo too small or too thin for the engine holds no subject it could find.
    if (!engine.sizeLimits().admits(upright.size())) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
    QList<QImage> masks = engine.instanceMasks(upright, region, cancel);
    for (QImage& m : masks) m.setDevicePixelRatio(upright.devicePixelRatio());
    return masks;
}

QImage cleanMask(const QImage& mask, bool useAlpha, int targetWidth, int targetHeight, bool keepSize) {
    // A null mask, and every later failure, returns the input unchanged rather than an empty
    // image.
    if (mask.isNull()) return mask;
    QByteArray pixels;
    int w = 0, h = 0;
    if (useAlpha) {
        const QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
        if (alpha.isNull()) return mask;
        w = alpha.width();
        h = alpha.height();
        pixels.resize(qsizetype(w) * h);
        // Copies row by row because Alpha8 scanlines may be padded beyond w bytes.
        for (int y = 0; y < h; ++y) std::memcpy(pixels.data() + qsizetype(y) * w, alpha.constScanLine(y), size_t(w));
    } else {
        const auto read = ImageComposer::maskPixels(mask);
        if (!read) return mask;
        pixels = read->pixels;
        w = read->width;
        h = read->height;
    }
    if (w <= 0 || h <= 0 || pixels.size() < qsizetype(w) * h) return mask;
    cv::Mat m = matFromBytes(pixels, w, h);
    // Values 128 to 255 become 255; 0 to 127 become 0.
    cv::threshold(m, m, 127, 255, cv::THRESH_BINARY);
    const int count = cv::countNonZero(m);
    if (count > 0) {
        if (w > 2 && h > 2) closeWithCross(m);
        // Speck and hole removal only runs up to one million pixels.
        if (qint64(w) * h <= 1'000'000) {
            const int set = cv::countNonZero(m);
            // For example, 20000 set pixels give a minimum part of 25. Counts up to 9599 use 12
            // instead.
            const int minimum = set > 9599 ? set / 800 : 12;
            // A 1000 × 1000 mask fills holes of up to 166 pixels. A 200 × 200 mask would get 6, so
            // the floor of 8 applies.
            const int maxHole = std::max(int((qint64(w) * h) / 6000), 8);
            removeSpecksAndFillHoles(m, minimum, maxHole);
        }
    }
    const int tw = keepSize ? w : std::max(1, int(std::lround(targetWidth)));
    const int th = keepSize ? h : std::max(1, int(std::lround(targetHeight)));
    QImage out(tw, th, QImage::Format_Grayscale8);
    if (out.isNull()) return mask;
    if (tw == w && th == h) {
        for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), m.ptr<uchar>(y), size_t(w));
        return out;
    }
    // Nearest-neighbour sampling at pixel centres keeps the output binary. With w = 4 and tw = 2,
    // output columns 0 and 1 read source columns 1 and 3.
    std::vector<int> columns(tw);
    for (int j = 0; j < tw; ++j) columns[j] = std::min(int(std::floor((j + 0.5) * w / tw)), w - 1);
    for (int i = 0; i < th; ++i) {
        const uchar* src = m.ptr<uchar>(std::min(int(std::floor((i + 0.5) * h / th)), h - 1));
        uchar* dst = out.scanLine(i);
        for (int j = 0; j < tw; ++j) dst[j] = src[columns[j]];
    }
    return out;
}

std::optional<DetectedSubject> subjectFromMask(const QImage& cleanedMask) {
    const auto read = ImageComposer::maskPixels(cleanedMask);
    if (!read || read->width <= 0 || read->height <= 0) return std::nullopt;
    // Copied because matFromBytes needs writable bytes.
    QByteArray pixels = read->pixels;
    const cv::Mat m = matFromBytes(pixels, read->width, read->height);
    // A mask with no pixel at 128 or above gives no subject.
    if (cv::countNonZero(m >= 128) == 0) return std::nullopt;
    DetectedSubject subject;
    subject.mask = cleanedMask;
    subject.bounds = maskBounds(cleanedMask);
    // The longer side is limited to kHitTestMaskSide. A 4000 × 3000 mask becomes kHitTestMaskSide
    // by 0.75 of it.
    const double scale = std::min(1.0, double(kHitTestMaskSide) / std::max(read->width, read->height));
    cv::Mat small;
    // INTER_AREA averages, so the hit-test mask can hold in-between values along edges.
    if (scale < 1)
        cv::resize(m, small, cv::Size(std::max(1, int(std::lround(read->width * scale))), std::max(1, int(std::lround(read->height * scale)))), 0,
                   0, cv::INTER_AREA);
    else
        small = m;
    subject.hitTestMask.width = small.cols;
    subject.hitTestMask.height = small.rows;
    subject.hitTestMask.pixels.resize(qsizetype(small.cols) * small.rows);
    for (int y = 0; y < small.rows; ++y)
        std::memcpy(subject.hitTestMask.pixels.data() + qsizetype(y) * small.cols, small.ptr<uchar>(y), size_t(small.cols));
    return subject;
}

QList<DetectedSubject> recognizeSubjects(ForegroundInstanceEngine& engine, const QImage& image, const CancellationToken& cancel) {
    // Any engine error ends in an empty list rather than an exception.
    if (cancel.isCancelled() || image.isNull()) return {};
    QList<QImage> masks;
    try {
        masks = foregroundInstanceMasks(engine, image, std::nullopt, cancel);
    } catch (const std::exception&) {
        return {};
    }
    QList<DetectedSubject> subjects;
    for (const QImage& mask : masks) {
        const QImage cleaned = cleanMask(mask, false, image.width(), image.height(), false);
        // An instance with nothing left after cleaning would stand for the whole photo.
        if (auto subject = subjectFromMask(cleaned)) subjects << *subject;
    }
    // A cancellation during the run discards partial results.
    if (cancel.isCancelled()) return {};
    return subjects;
}

std::optional<qsizetype> largestSubjectIndex(const QList<DetectedSubject>& subjects, const QRectF& visible) {
    std::optional<qsizetype> best;
    double bestVisible = 0;
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const double shown = area(subjects[i].bounds.intersected(visible));
        // Strictly larger, so a tie keeps the earlier subject.
        if (shown > bestVisible) {
            best = i;
            bestVisible = shown;
        }
    }
    // When no subject overlaps `visible`, the largest bounds overall win. An empty list gives
    // none.
    if (best) return best;
    for (qsizetype i = 0; i < subjects.size(); ++i)
        if (!best || area(subjects[i].bounds) > area(subjects[*best].bounds)) best = i;
    return best;
}

QRectF identificationRegion(double side, double x, double y) {
    // The square is centred on the point and shifted to stay inside the unit square. With side 0.3
    // and point (0.95, 0.05), it starts at (0.7, 0).
    const double s = std::clamp(side, 0.12, 1.0);
    const double left = std::min(1 - s, std::max(x - s / 2, 0.0));
    const double top = std::max(0.0, std::min(1 - s, std::max(y - s / 2, 0.0)));
    return QRectF(std::max(0.0, left), top, s, s);
}

QImage identifySubject(ForegroundInstanceEngine& engine, const QImage& image, double x, double y, const CancellationToken& cancel) {
    // A NaN coordinate becomes 0, then the point is clamped to [0, 1].
    const double cx = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    const double cy = std::clamp(std::isnan(y) ? 0.0 : y, 0.0, 1.0);
    // Region sides are tried in order; the first side that yields a mask covering the point wins.
    for (const double side : kIdentificationRegionSides) {
        if (cancel.isCancelled()) break;
        QList<QImage> masks;
        try {
            masks = foregroundInstanceMasks(engine, image, InstanceRegion{identificationRegion(side, cx, cy), QPointF(cx, cy)}, cancel);
        } catch (const std::exception&) {
            // A failure at one side moves on to the next.
            continue;
        }
        const QImage* best = nullptr;
        double bestArea = -1;
        for (const QImage& mask : masks) {
            const QImage grey = ImageComposer::greyMask(mask);
            if (grey.isNull() || grey.width() <= 0 || grey.height() <= 0) continue;
            // Floor then clamp, so x = 1 maps to the last column.
            const int px = std::clamp(int(std::floor(cx * grey.width())), 0, grey.width() - 1);
            const int py = std::clamp(int(std::floor(cy * grey.height())), 0, grey.height() - 1);
            // The mask must be at least 73 at the point to count as covering it.
            if (grey.constScanLine(py)[px] < 73) continue;
            // Among covering masks, the largest bounds area wins; ties keep the first.
            const double a = area(maskBounds(mask));
            if (a > bestArea) {
                bestArea = a;
                best = &mask;
            }
        }
        // best points into masks, which ends with this iteration, so the image is copied out here.
        if (best) return *best;
    }
    // Also reached on cancellation.
    throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
}

QImage subjectThumbnail(const QImage& image, const QImage& mask, const QRectF& bounds) {
    // The crop is grown around `bounds`, not the mask's own bounds.
    const std::optional<QImage> crop = subjectCrop(image, mask, bounds, false);
    if (!crop || crop->isNull()) return {};
    QImage thumbnail = ImageComposer::downscaled(kSubjectThumbnailSide, *crop);
    thumbnail.setDevicePixelRatio(1);
    return thumbnail;
}

}  // namespace tessivo
