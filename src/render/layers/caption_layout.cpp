// SPDX-License-Identifier: GPL-3.0-or-later
// Caption font names and lookup on a 72-dpi reference device, line wrapping with QTextLayout,
// the shrink-to-fit search of layoutCaption, and drawing with dropped lines ending in an ellipsis.
#include "caption_layout.h"

#include "render/assets/assets.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>
#include <array>

namespace tessivo {

namespace {

constexpr std::array<const char*, 8> fontNames{
    "ReenieBeanie",           // reenie
    "fululingganhechati-Regular",  // fulu
    "LRWFZYSS",               // luori
    "zihun72hao-chulinti",    // zihun
    "Mushin",                 // mushin
    "fuluguoqitii-Regular",   // guoqi
    "fulukuanjiaodaiti-Regular",  // tape
    "XSGZMCHN",               // xiansheng
};

// A 72-dpi device: on it a font's point size equals its pixel size, which is what caption sizes are.
const QPaintDevice* referenceDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

bool isLineSeparator(char16_t c) {
    return (c >= 10 && c <= 13) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Every line break becomes the layout engine's line separator ("\r\n" counts once).
QString withLineSeparators(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) continue;
        out += isLineSeparator(c) ? QChar(QChar::LineSeparator) : text[i];
    }
    return out;
}

Qt::Alignment qtAlignment(TextOverlayAlignment alignment) {
    switch (alignment) {
    case TextOverlayAlignment::left: return Qt::AlignLeft;
    case TextOverlayAlignment::right: return Qt::AlignRight;
    case TextOverlayAlignment::center: break;
    }
    return Qt::AlignHCenter;
}

constexpr double unlimitedWidth = 1e6;

// Lays the lines out top to bottom at `width`; returns the total height.
double layoutLines(QTextLayout& layout, const CaptionParagraph& paragraph, double width) {
    QTextOption option(qtAlignment(paragraph.alignment));
    // Lines break where the script allows (between words, and between the characters of scripts
    // written without spaces); a word longer than the line is broken at any character.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0, height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        height = y + line.height();
        y = height + paragraph.lineSpacing;
    }
    layout.endLayout();
    return height;
}

QSizeF measureSize(const QString& prepared, const QFont& font, const CaptionParagraph& paragraph, double width,
                   const QPaintDevice* device) {
    QTextLayout layout(prepared, font, const_cast<QPaintDevice*>(device));
    const double height = layoutLines(layout, paragraph, width);
    double textWidth = 0;
    for (int i = 0; i < layout.lineCount(); ++i) textWidth = std::max(textWidth, layout.lineAt(i).naturalTextWidth());
    return {std::ceil(textWidth), std::ceil(height)};
}

// The widest user-perceived character of the text alone, at unlimited width, rounded up.
double widestCharacter(const QString& text, const QFont& font, const CaptionParagraph& paragraph) {
    QString flat;
    for (QChar c : text)
        if (!isLineSeparator(c.unicode())) flat += c;
    QHash<QString, double> measured;
    double widest = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, flat);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; start = end, end = finder.toNextBoundary()) {
        const QString character = flat.mid(start, end - start);
        auto it = measured.find(character);
        if (it == measured.end())
            it = measured.insert(character, measureSize(character, font, paragraph, unlimitedWidth, referenceDevice()).width());
        widest = std::max(widest, *it);
    }
    return widest;
}

}  // namespace

QString captionFontName(std::optional<NubraTextFont> font) {
    return QString::fromLatin1(fontNames[static_cast<size_t>(font.value_or(NubraTextFont::reenie))]);
}

QString installedCaptionFamily(std::optional<NubraTextFont> font) { return Assets::fontFamily(captionFontName(font)); }

QFont captionFont(std::optional<NubraTextFont> font, double size, const QPaintDevice* device) {
    // The resource lookup picks the face (or the medium system font); the size is set here because
    // caption sizes are fractional and depend on the device's resolution.
    QFont f = Assets::font(captionFontName(font), std::max(size, 1.0));
    const int dpi = (device ? device : referenceDevice())->logicalDpiY();
    f.setPointSizeF(std::max(size, 0.1) * 72.0 / std::max(dpi, 1));
    // Measuring and drawing happen on different devices; unhinted outlines keep their widths equal.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double captionLineSpacing(double boxHeight) { return std::max(boxHeight * 0.018, 1.0); }

QSizeF measureCaptionText(const QString& text, const QFont& font, const CaptionParagraph& paragraph, double width,
                          const QPaintDevice* device) {
    return measureSize(withLineSeparators(text), font, paragraph, width, device ? device : referenceDevice());
}

CaptionLayout layoutCaption(const QString& text, std::optional<NubraTextFont> font, TextOverlayAlignment alignment,
                            double baseSize, double boxWidth, double boxHeight, double maximumHeight) {
    const CaptionParagraph paragraph{alignment, captionLineSpacing(boxHeight)};
    const double widest = widestCharacter(text, captionFont(font, baseSize), paragraph);
    double size = baseSize;
    if (widest > boxWidth && widest > 0) size = std::min(std::max(baseSize * boxWidth / widest * 0.96, 4.0), baseSize);

    const auto measure = [&](double s) {
        const QSizeF bounds = measureCaptionText(text, captionFont(font, s), paragraph, boxWidth);
        return CaptionLayout{s, bounds.width(), bounds.height()};
    };
    const CaptionLayout first = measure(size);
    if (first.height <= maximumHeight) return first;

    const double minimum = std::min(std::max(size * 0.3, 4.0), size);
    const double step = std::max(size * 0.08, 1.0);
    for (double s = size - step; s >= minimum; s -= step) {
        const CaptionLayout candidate = measure(s);
        if (candidate.height <= maximumHeight) return candidate;
    }
    return measure(minimum);
}

void drawCaptionText(QPainter& painter, const QString& text, std::optional<NubraTextFont> font, double size, const QColor& color,
                     const CaptionParagraph& paragraph, const QRectF& rect) {
    const QPaintDevice* device = painter.device();
    const QFont f = captionFont(font, size, device);
    const QString prepared = withLineSeparators(text);
    QTextLayout layout(prepared, f, const_cast<QPaintDevice*>(device));
    layoutLines(layout, paragraph, rect.width());

    int visible = 0;
    while (visible < layout.lineCount()) {
        const QTextLine line = layout.lineAt(visible);
        if (line.y() + line.height() > rect.height() + 0.01) break;
        ++visible;
    }
    if (visible == 0) return;

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(color);
    for (int i = 0; i < visible - 1; ++i) layout.lineAt(i).draw(&painter, rect.topLeft());
    const QTextLine last = layout.lineAt(visible - 1);
    if (visible == layout.lineCount()) {
        last.draw(&painter, rect.topLeft());
    } else {
        // Text was dropped: the last visible line shows what still fits of the rest, ending in an ellipsis.
        QString rest = prepared.mid(last.textStart());
        rest.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
        const QString elided = QFontMetricsF(f, device).elidedText(rest, Qt::ElideRight, rect.width());
        QTextLayout tail(elided, f, const_cast<QPaintDevice*>(device));
        QTextOption option(qtAlignment(paragraph.alignment));
        option.setWrapMode(QTextOption::NoWrap);
        tail.setTextOption(option);
        tail.beginLayout();
        QTextLine line = tail.createLine();
        if (line.isValid()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, last.y()));
        }
        tail.endLayout();
        tail.draw(&painter, rect.topLeft());
    }
    painter.restore();
}

}  // namespace tessivo
