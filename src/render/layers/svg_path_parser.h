#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SVGPathParser, a small reader of the SVG path data the region shapes are written in.
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

namespace tessivo {

// Reads the subset of SVG path data our shapes use: M, L, H, V, C, Z and their relative
// (lowercase) forms, with implicit command repetition. Malformed input never fails: parsing
// stops at the first thing it cannot read and returns the path built so far.
class SVGPathParser {
public:
    explicit SVGPathParser(const QString& pathData);

    QPainterPath parse();

private:
    void skipSeparators();
    // One number of the path grammar; on failure nothing is consumed.
    std::optional<double> readNumber();
    // `count` numbers or none at all (an incomplete group consumes nothing).
    bool readNumbers(int count, double* out);
    void runCommand(char32_t command, QPainterPath& path);

    std::vector<char32_t> scalars;
    size_t index = 0;
    QPointF current;
    QPointF subpathStart;
    std::optional<char32_t> command;
};

}  // namespace tessivo
