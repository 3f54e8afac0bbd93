// SPDX-License-Identifier: GPL-3.0-or-later
// The number grammar and the M, L, H, V, C, Z commands (absolute and relative) of the path parser;
// reading stops quietly at the first thing it cannot read.
#include "svg_path_parser.h"

#include <QChar>
#include <cstdlib>
#include <string>

namespace tessivo {

namespace {

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

SVGPathParser::SVGPathParser(const QString& pathData) {
    // The text is turned into Unicode code points so that each index steps over one whole
    // character; a character outside the basic plane counts as one scalar, not two.
    const QList<uint> ucs4 = pathData.toUcs4();
    scalars.assign(ucs4.begin(), ucs4.end());
}

// Any run of commas and Unicode spaces counts as a separator, so "1,,2" reads the same as "1 2".
void SVGPathParser::skipSeparators() {
    while (index < scalars.size() && (scalars[index] == U',' || QChar::isSpace(scalars[index]))) ++index;
}

// Builds an ASCII copy of the number (sign, integer digits, fraction, exponent) and converts it
// with strtod. For example, "-.5e3x" gives the text "-.5e3", returns -500 and leaves the index on
// "x". Separators skipped before the number stay skipped even when no number follows.
std::optional<double> SVGPathParser::readNumber() {
    skipSeparators();
    const size_t start = index;
    size_t i = index;
    const size_t n = scalars.size();
    std::string text;
    if (i < n && (scalars[i] == U'+' || scalars[i] == U'-')) text.push_back(char(scalars[i++]));
    int digits = 0;
    while (i < n && isDigit(scalars[i])) {
        text.push_back(char(scalars[i++]));
        ++digits;
    }
    // Fraction digits count towards the same total as integer digits, so ".5" and "5." both read,
    // while a lone "." or "-" does not.
    if (i < n && scalars[i] == U'.') {
        text.push_back('.');
        ++i;
        while (i < n && isDigit(scalars[i])) {
            text.push_back(char(scalars[i++]));
            ++digits;
        }
    }
    if (digits == 0) {
        index = start;
        return std::nullopt;
    }
    // An exponent needs at least one digit; "1e" leaves the "e" unread.
    if (i < n && (scalars[i] == U'e' || scalars[i] == U'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (scalars[j] == U'+' || scalars[j] == U'-')) exponent.push_back(char(scalars[j++]));
        const size_t digitsStart = j;
        while (j < n && isDigit(scalars[j])) exponent.push_back(char(scalars[j++]));
        if (j > digitsStart) {
            text += exponent;
            i = j;
        }
    }
    index = i;
    return std::strtod(text.c_str(), nullptr);
}

// All or nothing: if a group of two numbers holds only one, as in "L 10 x", the index goes back
// before the 10, so parse sees an unreadable token and stops.
bool SVGPathParser::readNumbers(int count, double* out) {
    const size_t start = index;
    for (int k = 0; k < count; ++k) {
        const auto value = readNumber();
        if (!value) {
            index = start;
            return false;
        }
        out[k] = *value;
    }
    return true;
}

// Lowercase letters are relative. Each case reads groups of numbers until one is incomplete, which
// gives implicit repetition within one command run.
void SVGPathParser::runCommand(char32_t letter, QPainterPath& path) {
    const bool relative = QChar::isLower(letter);
    const char32_t action = QChar::toUpper(letter);
    double v[6];
    switch (action) {
    // By the SVG rule, the first pair of an M moves the pen and starts a subpath; any further
    // pairs draw lines.
    case U'M': {
        bool first = true;
        while (readNumbers(2, v)) {
            QPointF p(v[0], v[1]);
            // A relative m at the very start is relative to (0, 0), because parse resets current.
            if (relative) p += current;
            if (first) {
                path.moveTo(p);
                subpathStart = p;
                first = false;
            } else {
                path.lineTo(p);
            }
            current = p;
        }
        break;
    }
    case U'L':
        while (readNumbers(2, v)) {
            QPointF p(v[0], v[1]);
            if (relative) p += current;
            path.lineTo(p);
            current = p;
        }
        break;
    case U'H':
        while (readNumbers(1, v)) {
            // H changes only x and V only y; the other coordinate is kept from current.
            const double x = relative ? current.x() + v[0] : v[0];
            path.lineTo(x, current.y());
            current.setX(x);
        }
        break;
    case U'V':
        while (readNumbers(1, v)) {
            const double y = relative ? current.y() + v[0] : v[0];
            path.lineTo(current.x(), y);
            current.setY(y);
        }
        break;
    case U'C':
        while (readNumbers(6, v)) {
            // All three points of a relative C are offsets from the current point at the start of
            // the segment, not chained from each other.
            const QPointF origin = relative ? current : QPointF();
            const QPointF c1 = origin + QPointF(v[0], v[1]);
            const QPointF c2 = origin + QPointF(v[2], v[3]);
            const QPointF end = origin + QPointF(v[4], v[5]);
            path.cubicTo(c1, c2, end);
            current = end;
        }
        break;
    // Z reads no numbers; it returns current to the subpath start so that a following relative
    // command begins there.
    case U'Z':
        path.closeSubpath();
        current = subpathStart;
        break;
    default:
        break;  // unsupported letters do nothing
    }
}

// All parser state is reset here, so parse can run more than once on the same parser.
QPainterPath SVGPathParser::parse() {
    QPainterPath path;
    index = 0;
    current = subpathStart = QPointF();
    command.reset();
    while (index < scalars.size()) {
        skipSeparators();
        if (index >= scalars.size()) break;
        const char32_t c = scalars[index];
        // Any letter becomes the current command, even one that runCommand ignores; numbers after
        // such a letter then end parsing at the check below.
        if (QChar::isLetter(c)) {
            command = c;
            ++index;
            runCommand(c, path);
            continue;
        }
        // Numbers before any command letter give an empty path.
        if (!command) break;
        // Implicit repetition of the last command. Numbers after Z or after an unsupported
        // letter, and a number that cannot be read, end parsing: there is nothing to repeat.
        const char32_t action = QChar::toUpper(*command);
        if (action != U'M' && action != U'L' && action != U'H' && action != U'V' && action != U'C') break;
        const size_t start = index;
        runCommand(*command, path);
        // A command run that consumed nothing means the next character is neither a letter nor a
        // readable number. Stopping here prevents an endless loop.
        if (index == start) break;
    }
    return path;
}

}  // namespace tessivo
