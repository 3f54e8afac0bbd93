// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: SVG path data of any content must parse to some path, terminate, and fit into a
// rectangle without crashing.
#include "fuzz_main.h"
#include "render/layers/shape_vectors.h"
#include "render/layers/svg_path_parser.h"

#include <QPainterPath>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QPainterPath path = tessivo::SVGPathParser(text).parse();
    (void)path.boundingRect();
    // Fitting goes through the same path cache as the built-in shapes.
    const tessivo::ShapeVector vector{QRectF(0, 0, 50, 50), text};
    (void)vector.path(QRectF(10, 10, 300, 200)).elementCount();
    return 0;
}

const std::vector<std::string>& fuzzDictionary() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p{"M", "m", "L", "l", "H", "h", "V", "v", "C", "c", "Z", "z", "Q", "A", " ", ",", "\t",
                                   "\u00a0", "-", "+", ".", "e", "E", "e-", "0", "1", "9", "12.5", "-.5", "1e3", "1e-400",
                                   "1e400", "0.5.5", "1-2", "NaN", "inf", "\u0430", "\U0001F600"};
        for (tessivo::SelectiveShape s : tessivo::allCases<tessivo::SelectiveShape>())
            p.push_back(tessivo::shapeVector(s).pathData.toStdString());
        return p;
    }();
    return pieces;
}
