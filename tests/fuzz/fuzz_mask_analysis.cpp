// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: random masks through growth, parts, tracing, the polyline helpers and an outline
// render. Never a crash, always terminating, and the basic invariants hold.
#include "fuzz_main.h"
#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"
#include "render/outlines/outlines.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tessivo;
using namespace tessivo::ImageComposer;

namespace {

// Prints which invariant broke and aborts, so the seeded loop or a replayed file stops with a
// crash that fails the run; it never returns on failure.
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fewer than four bytes cannot fill the header, so such inputs test nothing and count as
    // passing.
    if (size < 4) return 0;
    // Header: width, height, radius, style; the rest fills the mask (repeated when short).
    const int width = 1 + data[0] % 64, height = 1 + data[1] % 64, radius = int(data[2] % 12) - 2;
    // Radius spans -2 to 9, so negative radii reach growMask too; the style is byte 3 modulo 9,
    // e.g. 0x10 gives 7.
    const auto style = EditorStrokeStyle(data[3] % 9);
    const uint8_t* body = data + 4;
    const size_t bodySize = size - 4;
    QByteArray pixels(qsizetype(width) * height, 0);
    // The body repeats cyclically over width×height bytes; an empty body leaves every pixel zero.
    for (qsizetype i = 0; i < pixels.size() && bodySize > 0; ++i) pixels[i] = char(body[size_t(i) % bodySize]);

    const QByteArray grown = growMask(pixels, width, height, radius);
    check(grown.size() == pixels.size(), "grown size");
    // Whatever the radius, including negative ones, any source pixel of 128 or above must come out
    // as 255.
    for (qsizetype i = 0; i < pixels.size(); ++i)
        if (uchar(pixels[i]) >= 128) check(uchar(grown[i]) == 255, "growth keeps the foreground");

    size_t counted = 0;
    // Each part's indices must address foreground bytes of the grown mask and sit inside that
    // part's bounding box.
    for (const MaskComponent& part : maskComponents(grown, width, height)) {
        counted += part.pixels.size();
        for (const int index : part.pixels) {
            check(index >= 0 && index < width * height && uchar(grown[index]) == 255, "part pixel is foreground");
            const int x = index % width, y = index / width;
            check(x >= part.minX && x <= part.maxX && y >= part.minY && y <= part.maxY, "part bounds");
        }
        // Outline points use pixel-corner coordinates, so width and height themselves are allowed.
        for (const QPointF& p : traceComponentOutline(part, width, height, 4))
            check(p.x() >= 0 && p.y() >= 0 && p.x() <= width && p.y() <= height, "outline inside the mask");
    }
    // The summed part sizes may not exceed the pixel count; this is necessary for disjoint parts
    // but not sufficient.
    check(counted <= size_t(width) * height, "parts do not overlap");

    // Contours come from the ungrown pixels, and the helpers' results are discarded: only
    // termination and the absence of crashes are tested here.
    for (const SubjectContour& contour : subjectContours(pixels, width, height, 4)) {
        (void)contourSamples(contour, pixels, width, height, radius);
        // First body byte sets the cell: 0.5 + b % 16 gives 0.5 to 15.5, e.g. 0x10 gives 0.5; an
        // empty body uses 2.0.
        const double cell = bodySize > 0 ? 0.5 + body[0] % 16 : 2.0;
        (void)radialEnvelope(contour.points, contour.center, cell);
        (void)gridThin(contour.points, cell);
        (void)smoothClosedPolyline(resampleClosedPolyline(contour.points, cell), 3);
    }

    if (style != EditorStrokeStyle::none && width >= 3 && height >= 3) {
        QImage mask(width, height, QImage::Format_Grayscale8);
        // Rows are copied one by one because QImage scanlines are padded to four bytes, e.g. width
        // 5 has a stride of 8.
        for (int y = 0; y < height; ++y) memcpy(mask.scanLine(y), pixels.constData() + qsizetype(y) * width, size_t(width));
        // Third argument is (byte 2 % 11) / 10, so it runs from 0.0 to 1.0 in steps of 0.1.
        const QImage outline = renderSubjectStrokeOverlay(mask, style, (data[2] % 11) / 10.0);
        check(outline.isNull() || outline.size() == mask.size(), "outline has the mask's size");
    }
    return 0;
}

const std::vector<std::string>& fuzzDictionary() {
    // The last piece is a full header: width 17, height 17, radius 1, style 2; the others are
    // solid runs and bytes on each side of the 128 threshold.
    static const std::vector<std::string> pieces{std::string(16, '\xff'), std::string(16, '\0'), std::string("\x80\x7f", 2),
                                                 std::string(40, '\xff') + std::string(40, '\0'), "\x10\x10\x03\x02"};
    return pieces;
}
