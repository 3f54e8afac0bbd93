// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the SVG path parser: the number grammar, every command, and relative forms against
// absolute ones.
#include "render/layers/svg_path_parser.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <vector>

using namespace tessivo;

namespace {

// A path as text, one element per entry: "M x y", "L x y", and for a cubic "C x y" (first
// control point) followed by two "D x y" entries (second control point, end point).
std::vector<std::string> elements(const QPainterPath& path) {
    std::vector<std::string> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        const char* kind = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "D";
        out.push_back(QString("%1 %2 %3").arg(kind).arg(e.x, 0, 'g', 12).arg(e.y, 0, 'g', 12).toStdString());
    }
    return out;
}

std::vector<std::string> parsed(const char* data) { return elements(SVGPathParser(QString::fromUtf8(data)).parse()); }

}  // namespace

TEST(SVGPathParser, NumberGrammar) {
    struct Case {
        const char* data;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // "0.5.5" is 0.5 then .5; "1-2" is 1 then -2.
        {"M0.5.5", {"M 0.5 0.5"}},
        {"M1-2", {"M 1 -2"}},
        {"M+3 -.25", {"M 3 -0.25"}},
        {"M4. 5.", {"M 4 5"}},  // trailing dots
        {"M1e2 2E-1", {"M 100 0.2"}},
        {"M1e+1,1", {"M 10 1"}},
        {"M 7\t,\n8", {"M 7 8"}},  // commas and any whitespace separate
        {"M\u00a01\u20032", {"M 1 2"}},  // Unicode whitespace (no-break space, em space)
        // "e" without digits is not part of the number; the group "1 e" is incomplete.
        {"M1e", {}},
        {"M1 1L5e", {"M 1 1"}},
        {"M . 1", {}},  // a lone dot is no number
        {"M - 1", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.data), c.expected) << c.data;
}

TEST(SVGPathParser, Commands) {
    struct Case {
        const char* data;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // A move-to with four numbers moves, then draws a line.
        {"M10 10 20 20", {"M 10 10", "L 20 20"}},
        {"M0 0H5V6L1 2 3 4", {"M 0 0", "L 5 0", "L 5 6", "L 1 2", "L 3 4"}},
        {"M0 0C1 2 3 4 5 6", {"M 0 0", "C 1 2", "D 3 4", "D 5 6"}},
        // Close returns to the subpath start; the next line starts there.
        {"M1 1L4 1L4 4ZL0 9", {"M 1 1", "L 4 1", "L 4 4", "L 1 1", "M 1 1", "L 0 9"}},
        // Relative forms applied to the accumulated current point.
        {"m1 1l2 0h3v4c1 1 2 2 3 3", {"M 1 1", "L 3 1", "L 6 1", "L 6 5", "C 7 6", "D 8 7", "D 9 8"}},
        {"m1 1 2 2", {"M 1 1", "L 3 3"}},  // pairs after a relative move are relative lines
        {"M1 1h1zm2 2", {"M 1 1", "L 2 1", "L 1 1", "M 3 3"}},  // relative move after close starts from the subpath start
        // Unsupported letters do nothing; their numbers end parsing.
        {"M1 1Q2 2 3 3L9 9", {"M 1 1"}},
        {"M1 1 Q L2 2", {"M 1 1", "L 2 2"}},
        // Malformed input keeps what was built.
        {"5 5 L1 1", {}},
        {"M0 0 L1", {"M 0 0"}},
        {"M0 0Z 4 4", {"M 0 0"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.data), c.expected) << c.data;
}

TEST(SVGPathParser, RelativeMatchesAbsolute) {
    const auto absolute = SVGPathParser("M10 20L30 20H40V50C45 55 50 60 55 65L10 20Z").parse();
    const auto relative = SVGPathParser("m10 20l20 0h10v30c5 5 10 10 15 15l-45 -45z").parse();
    EXPECT_EQ(elements(absolute), elements(relative));
}
