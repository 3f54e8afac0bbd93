// SPDX-License-Identifier: GPL-3.0-or-later
// Outline tracing of mask parts and the polyline helpers built on it.
#include "mask_analysis.h"
#include "mask_scratch.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessivo {

namespace {

// Directions of unit pixel sides, turning clockwise on screen (y down): right, down, left, up.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDy[4] = {0, 1, 0, -1};

double length(QPointF v) { return std::sqrt(v.x() * v.x() + v.y() * v.y()); }

}  // namespace

// Builds a membership map of the part's bounding box and, for every foreground pixel side that
// faces background, records a directed unit edge that runs clockwise on screen with the pixel on
// its right. It then walks those edges into closed loops and keeps the loop with the largest
// shoelace area, which is the outer boundary because it encloses any hole loops. The corners are
// shifted back to mask coordinates, resampled and smoothed.
QList<QPointF> traceComponentOutline(const MaskComponent& component, int width, int height, double detail,
                                     const CancellationToken& cancel) {
    if (component.pixels.empty() || width < 1 || height < 1) return {};
    // Work in the part's bounding box: a membership map with an empty one-pixel border, and a
    // lattice of the box's pixel corners holding, per corner, a bit per outgoing edge direction.
    const int x0 = component.minX, y0 = component.minY;
    const int bw = component.maxX - x0 + 1, bh = component.maxY - y0 + 1;
    if (bw < 1 || bh < 1) return {};
    const int mw = bw + 2;
    MaskScratch memberScratch(size_t(mw) * (bh + 2));
    uint8_t* member = memberScratch.as<uint8_t>();
    std::fill_n(member, size_t(mw) * (bh + 2), 0);
    const double inverseWidth = 1.0 / width;
    for (const int index : component.pixels) {
        // The +0.5 keeps the product clear of an integer boundary, so truncation gives the exact
        // row: width 100, index 250 gives 2.505, so y = 2 and x = 50.
        const int y = int((index + 0.5) * inverseWidth);
        const int x = index - y * width;
        // An index outside the part's stated bounds would write outside the map, so the whole
        // outline is given up instead.
        if (x < x0 || x > component.maxX || y < y0 || y > component.maxY) return {};  // inconsistent part
        member[size_t(y - y0 + 1) * mw + (x - x0 + 1)] = 1;
    }

    // Lattice corners are box-relative: vertex = y × lw + x, with bw + 1 corners per row and bh +
    // 1 rows, so the pixel at (x, y) has corners v, v + 1, v + lw and v + lw + 1.
    const int lw = bw + 1;  // lattice row length
    MaskScratch outgoingScratch(size_t(lw) * (bh + 1));
    uint8_t* outgoing = outgoingScratch.as<uint8_t>();
    std::fill_n(outgoing, size_t(lw) * (bh + 1), 0);
    std::vector<int> edges;  // creation order: vertex × 4 + direction
    edges.reserve(size_t(2) * (bw + bh) + 16);
    // Checks cancellation about every 4 × width pixels of box: with width 1000 and bw 100 that is
    // every 40 rows. The max with 1 keeps the modulo defined.
    const int cancelRows = std::max(1, 4 * width / std::max(bw, 1));
    for (int y = 0; y < bh; ++y) {
        if (y % cancelRows == 0 && cancel.isCancelled()) return {};
        const uint8_t* row = member + size_t(y + 1) * mw + 1;
        for (int x = 0; x < bw; ++x) {
            if (!row[x]) continue;
            // The empty border of `member` makes sides on the box edge read as background, so they
            // become edges too. Each edge sets one direction bit at its start vertex, and that bit
            // is cleared once the edge is walked. `edges` keeps creation order only to seed new
            // loops.
            const int v = y * lw + x;  // top-left corner of the pixel
            auto add = [&](int vertex, int dir) {
                outgoing[vertex] |= uint8_t(1 << dir);
                edges.push_back(vertex * 4 + dir);
            };
            if (!row[x - mw]) add(v, 0);           // top: (x, y) → (x + 1, y)
            if (!row[x + 1]) add(v + 1, 1);        // right: (x + 1, y) → (x + 1, y + 1)
            if (!row[x + mw]) add(v + lw + 1, 2);  // bottom: (x + 1, y + 1) → (x, y + 1)
            if (!row[x - 1]) add(v + lw, 3);       // left: (x, y + 1) → (x, y)
        }
    }

    const int vertexStep[4] = {1, lw, -1, -lw};
    size_t remaining = edges.size();
    size_t cursor = 0;
    std::vector<int> loop, best;
    int64_t bestArea = -1;
    while (remaining > 0) {
        if (cancel.isCancelled()) return {};
        while (!(outgoing[edges[cursor] >> 2] & (1 << (edges[cursor] & 3)))) ++cursor;
        const int first = edges[cursor] >> 2;
        int dir = edges[cursor] & 3;
        outgoing[first] &= uint8_t(~(1 << dir));
        --remaining;
        loop.clear();
        loop.push_back(first);
        int current = first + vertexStep[dir];
        loop.push_back(current);
        // Bounds the walk by the edges still left plus slack, so a walk that never returns to
        // `first` still ends.
        const size_t maxSteps = remaining + 8;
        for (size_t step = 0; step < maxSteps && current != first; ++step) {
            if ((step + 1) % 256 == 0 && cancel.isCancelled()) return {};
            const uint8_t candidates = outgoing[current];
            // A corner with no unused outgoing edge leaves the loop open, and the walk stops
            // there.
            if (!candidates) break;
            // Straightest continuation: straight on, then a turn (the outward turn first, so
            // parts meeting at a corner stay on one loop), then back.
            const int order[4] = {dir, (dir + 3) & 3, (dir + 1) & 3, (dir + 2) & 3};
            int next = -1;
            for (const int d : order)
                if (candidates & (1 << d)) {
                    next = d;
                    break;
                }
            outgoing[current] &= uint8_t(~(1 << next));
            --remaining;
            dir = next;
            current += vertexStep[dir];
            loop.push_back(current);
        }
        // A closed walk ends on its first corner again. That repeat is dropped so each corner
        // appears once in the loop.
        if (loop.size() > 1 && loop.back() == loop.front()) loop.pop_back();
        // Loops of four corners or fewer, such as a lone pixel's square, are never kept, so a
        // one-pixel part yields an empty outline.
        if (loop.size() <= 4) continue;
        // Shoelace area (twice the area, which orders loops the same way).
        int64_t area = 0;
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            const int64_t ax = a % lw, ay = a / lw, bx = b % lw, by = b / lw;
            area += ax * by - bx * ay;
        }
        // The sign depends on the loop's orientation, so only the magnitude is compared.
        area = area < 0 ? -area : area;
        // With a strict comparison, the earliest of several loops with equal area wins.
        if (area > bestArea) {
            bestArea = area;
            best = loop;
        }
    }
    if (best.empty()) return {};
    QList<QPointF> corners;
    corners.reserve(qsizetype(best.size()));
    for (const int v : best) corners.append(QPointF(x0 + v % lw, y0 + v / lw));
    // Spacing is at least 2.4 pixels. Detail 4 gives 0.58 × 4 = 2.32, so 2.4 is used.
    return smoothClosedPolyline(resampleClosedPolyline(corners, std::max(0.58 * detail, 2.4)), 4);
}

// Parts come from maskComponents, largest first and at most 8. Outlines of three points or fewer
// are dropped. The centre is the middle of the part's bounding box rather than its centroid: minX
// 10 and maxX 19 give a width of 10 and a centre x of 15.
QList<SubjectContour> subjectContours(const QByteArray& pixels, int width, int height, double detail,
                                      const CancellationToken& cancel) {
    QList<SubjectContour> contours;
    for (const MaskComponent& part : maskComponents(pixels, width, height, cancel)) {
        // Cancellation discards the contours already built rather than returning a partial list.
        if (cancel.isCancelled()) return {};
        QList<QPointF> points = traceComponentOutline(part, width, height, detail, cancel);
        if (points.size() <= 3) continue;
        const double bw = std::max(part.maxX - part.minX + 1, 1), bh = std::max(part.maxY - part.minY + 1, 1);
        contours.append({std::move(points), QPointF(part.minX + bw / 2, part.minY + bh / 2), int(part.pixels.size())});
    }
    if (cancel.isCancelled()) return {};
    return contours;
}

// Adds up the distance walked from vertex to vertex and keeps a vertex once the total reaches
// `spacing`. The total then resets to zero and any overshoot is lost. Unit square
// (0,0),(1,0),(1,1),(0,1) with spacing 2.4: the total reaches 3 at (0,1), so the output is
// (0,0),(0,1). A zero, negative or NaN spacing gives an empty list.
QList<QPointF> resampleClosedPolyline(const QList<QPointF>& points, double spacing) {
    if (points.isEmpty() || !(spacing > 0)) return {};
    QList<QPointF> out;
    out.append(points.first());
    double walked = 0;
    const qsizetype n = points.size();
    for (qsizetype i = 1; i <= n; ++i) {
        const QPointF p = points[i % n];  // i == n closes the loop at the first point
        walked += length(p - points[i - 1]);
        if (walked >= spacing) {
            out.append(p);
            walked = 0;
        }
    }
    return out;
}

QList<QPointF> smoothClosedPolyline(const QList<QPointF>& points, int passes) {
    const qsizetype n = points.size();
    // Polylines of four points or fewer come back unchanged.
    if (n <= 4 || passes <= 0) return points;
    QList<QPointF> a = points, b(n);
    for (int pass = 0; pass < passes; ++pass) {
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& prev = a[(i + n - 1) % n];
            const QPointF& next = a[(i + 1) % n];
            // The weights sum to 1, so a straight run stays in place. Each pass reads only the
            // previous pass, kept apart by swapping the two buffers.
            b[i] = a[i] * 0.62 + (prev + next) * 0.19;
        }
        std::swap(a, b);
    }
    return a;
}

// Each point is snapped to its nearest multiple of `cell`. Points that are not finite, or whose
// lattice index exceeds 1e15 in magnitude, are skipped, which keeps the int64 conversion in range.
QList<QPointF> gridThin(const QList<QPointF>& points, double cell) {
    if (!(cell > 0)) return {};
    // Per cell, the point nearest the cell's lattice position; cells are kept in a flat list
    // sorted by cell coordinates so that no per-cell node container is needed.
    struct Entry {
        int64_t cx, cy;
        double distance;
        qsizetype order;
        QPointF point;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(points.size()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF& p = points[i];
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
        const double rx = std::round(p.x() / cell), ry = std::round(p.y() / cell);
        if (std::abs(rx) > 1e15 || std::abs(ry) > 1e15) continue;
        const QPointF lattice(rx * cell, ry * cell);
        entries.push_back({int64_t(rx), int64_t(ry), length(p - lattice), i, p});
    }
    // Within a cell, the nearest point sorts first, with ties broken by input index, so the first
    // entry of each cell is the one kept. With cell 10, (2,1) and (4,3) both snap to (0,0); their
    // distances are about 2.24 and 5, so (2,1) survives.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.cy != b.cy) return a.cy < b.cy;
        if (a.cx != b.cx) return a.cx < b.cx;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.order < b.order;
    });
    std::vector<Entry> survivors;
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].cx != entries[i - 1].cx || entries[i].cy != entries[i - 1].cy)
            survivors.push_back(entries[i]);
    // First-seen order before the reading-order sort, which is stable.
    std::sort(survivors.begin(), survivors.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    const double half = cell / 2;
    // Points whose y values differ by more than half a cell are ordered by y; otherwise they are
    // ordered by x.
    std::stable_sort(survivors.begin(), survivors.end(), [half](const Entry& a, const Entry& b) {
        const double dy = a.point.y() - b.point.y();
        if (std::abs(dy) > half) return dy < 0;
        return a.point.x() < b.point.x();
    });
    QList<QPointF> out;
    out.reserve(qsizetype(survivors.size()));
    for (const Entry& e : survivors) out.append(e.point);
    return out;
}

// Fewer than three points come back unchanged. The bin count is the circumference at the largest
// radius divided by max(0.55 × cell, 1), clamped to 64…360. Radius 100 and cell 10 give
// floor(628.3 / 5.5) = 114 bins. The output is in increasing angle, which with y down runs
// clockwise on screen.
QList<QPointF> radialEnvelope(const QList<QPointF>& points, QPointF centre, double cell) {
    if (points.size() < 3) return points;
    double radius = 0;
    for (const QPointF& p : points) radius = std::max(radius, length(p - centre));
    if (!(radius > 0) || !std::isfinite(radius)) return gridThin(points, cell);
    const double binsReal = std::floor(radius * 2 * M_PI / std::max(0.55 * cell, 1.0));
    const int bins = int(std::clamp(std::isfinite(binsReal) ? binsReal : 360.0, 64.0, 360.0));
    std::vector<int> farthest(size_t(bins), -1);
    std::vector<double> distance(size_t(bins), 0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF v = points[i] - centre;
        const double d = length(v);
        // A point exactly at the centre has no angle and is skipped.
        if (!(d > 0)) continue;
        double angle = std::atan2(v.y(), v.x());
        if (angle < 0) angle += 2 * M_PI;
        // The min keeps an angle that rounds to exactly 2π inside the last bin.
        const int bin = std::min(int(angle / (2 * M_PI) * bins), bins - 1);
        if (farthest[size_t(bin)] < 0 || d > distance[size_t(bin)]) {
            farthest[size_t(bin)] = int(i);
            distance[size_t(bin)] = d;
        }
    }
    QList<QPointF> out;
    for (const int i : farthest)
        if (i >= 0) out.append(points[i]);
    // Fewer than three filled bins cannot form an outline, so the points are thinned on the grid
    // instead.
    if (out.size() < 3) return gridThin(points, cell);
    return smoothClosedPolyline(out, 2);
}

// The tangent is the central difference of the two neighbouring points, and `side` is that tangent
// turned a quarter turn. When exactly one probe lands on foreground, the normal points toward the
// other probe. Otherwise the side facing away from the contour centre is used. Offset 8 gives a
// probe distance of 4, offset 20 gives 6, and offset 1 gives 2.
QList<ContourSample> contourSamples(const SubjectContour& contour, const QByteArray& pixels, int width, int height,
                                    double offset) {
    const QList<QPointF>& p = contour.points;
    const qsizetype n = p.size();
    QList<ContourSample> samples;
    if (n == 0) return samples;
    // With an unusable buffer, every probe reads as outside, so each sample falls back to the
    // centre rule.
    const bool readable = width > 0 && height > 0 && pixels.size() == qsizetype(width) * height;
    const auto* data = reinterpret_cast<const uchar*>(pixels.constData());
    auto inside = [&](QPointF q) {
        if (!readable || !std::isfinite(q.x()) || !std::isfinite(q.y())) return false;
        const double rx = std::round(q.x()), ry = std::round(q.y());
        if (rx < 0 || ry < 0 || rx >= width || ry >= height) return false;
        return data[qsizetype(ry) * width + qsizetype(rx)] >= 128;
    };
    const double probe = std::clamp(offset / 2, 2.0, 6.0);
    samples.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        QPointF tangent = p[(i + 1) % n] - p[(i + n - 1) % n];
        const double tl = length(tangent);
        // When both neighbours coincide, the tangent defaults to (0, −1), which makes `side` (1,
        // 0).
        tangent = tl < 0.001 ? QPointF(0, -1) : tangent / tl;
        const QPointF side(-tangent.y(), tangent.x());
        const bool a = inside(p[i] + side * probe), b = inside(p[i] - side * probe);
        QPointF normal;
        if (a != b) {
            normal = a ? -side : side;
        } else {
            QPointF away = p[i] - contour.center;
            if (length(away) == 0) away = QPointF(0, -1);
            normal = QPointF::dotProduct(side, away) >= 0 ? side : -side;
        }
        samples.append({p[i], normal});
    }
    return samples;
}

// The central differences subtract the higher-index neighbour from the lower, so the normal points
// from high mask values toward low ones. Pixels off the image, or in an unusable buffer, read as
// 0. Example: 255 at x − 1 and 0 at x + 1 give (255, 0), so the normal is (1, 0).
QPointF gradientNormal(const QByteArray& pixels, int width, int height, int x, int y, QPointF centre) {
    const bool readable = width > 0 && height > 0 && pixels.size() == qsizetype(width) * height;
    const auto* data = reinterpret_cast<const uchar*>(pixels.constData());
    auto at = [&](int px, int py) -> double {
        if (!readable || px < 0 || py < 0 || px >= width || py >= height) return 0;
        return data[qsizetype(py) * width + px];
    };
    const QPointF g(at(x - 1, y) - at(x + 1, y), at(x, y - 1) - at(x, y + 1));
    const double gl = length(g);
    if (gl > 0.1) return g / gl;
    const QPointF v = QPointF(x, y) - centre;
    // Dividing by at least 1 makes the result shorter than unit length within one pixel of the
    // centre, and zero exactly at it.
    return v / std::max(length(v), 1.0);
}

}  // namespace tessivo
