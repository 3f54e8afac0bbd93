// SPDX-License-Identifier: GPL-3.0-or-later
// Frame, sticker, caption, Nubra and subject-mask options of `tessivo-cli render`.
//
//   --frame NAME                         none, frame1 … frame8
//   --sticker NAME|FILE[@x,y[,scale[,rot]]]   built-in sticker name or image file; centre in 0…1,
//                                        scale as a fraction of the photo width, rotation in degrees.
//                                        Without a position the sticker goes where the editor puts
//                                        the n-th added sticker. Repeatable; drawn in order.
//   --caption TEXT, --caption-font F, --caption-color RRGGBB[AA], --caption-scale V,
//   --caption-width V, --caption-align left|center|right, --caption-pos x,y
//   --nubra STYLE                        none, style1 … style4 (needs a subject mask)
//   --mask FILE                          subject mask image (white = subject), stretched over the photo
//
// Values are limited like the editor limits them; a limited value is reported on stderr.
#include "render_decoration_options.h"

#include "cli.h"
#include "document/catalog.h"
#include "render/assets/assets.h"
#include "core/stored_files.h"
#include "render/io/photo_decoding.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QtMath>
#include <cstdio>

namespace tessivo::cli {

namespace {

// Writes one line to stderr, prefixed "tessivo-cli: ". It reports values that were limited or
// shortened, and never stops the run.
void note(const QString& message) { std::fprintf(stderr, "tessivo-cli: %s\n", qPrintable(message)); }

// Trims the text and parses it as a double. It refuses text that does not parse and any non-finite
// result, so the clamps below only ever see finite numbers.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "a,b,…" as numbers; none when any part is not a number.
std::optional<QList<double>> numbers(const QString& text) {
    // Splits on every comma and parses each part, so an empty part fails the whole list: "",
    // "1,,2" and "0.5,0.5," all give none.
    QList<double> values;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto v = number(part);
        if (!v) return std::nullopt;
        values << *v;
    }
    return values;
}

template <typename E> QString caseList() {
    // Joins the name of every case of E with ", ", in the order allCases gives, for help and error
    // texts.
    QStringList names;
    for (E v : allCases<E>()) names << caseName(v);
    return names.join(QStringLiteral(", "));
}

template <typename E> std::optional<E> caseNamed(const QString& text) {
    // The exact case name is tried first, then a case-insensitive scan that returns the first case
    // that matches.
    if (auto v = fromCaseName<E>(text)) return v;
    for (E v : allCases<E>())  // "Frame3" as well as "frame3"
        if (caseName(v).compare(text, Qt::CaseInsensitive) == 0) return v;
    return std::nullopt;
}

double limitedNoting(const QString& what, double value, double low, double high) {
    // Clamps to low…high and notes only when the value moved. For example, sticker scale 0.9
    // against 0.06…0.7 notes "sticker scale 0.9 is outside 0.06…0.7; using 0.7" and returns 0.7.
    const double used = std::clamp(value, low, high);
    if (used != value) note(QStringLiteral("%1 %2 is outside %3…%4; using %5").arg(what).arg(value).arg(low).arg(high).arg(used));
    return used;
}

// Where the editor puts the n-th sticker added to a photo.
PhotoSticker placedSticker(int n) {
    // Scale is always 0.24, and the centre and rotation cycle with n. For n = 0 the centre is
    // (0.28, 0.18) and the rotation is −18°. For n = 5, n%4 = 1, n%3 = 2 and n%5 = 0, giving a
    // centre of (0.42, 0.40) and −18°. The pattern repeats every 60 stickers.
    PhotoSticker sticker;
    sticker.scale = 0.24;
    sticker.center = QPointF(0.28 + 0.14 * (n % 4), 0.18 + 0.11 * (n % 3));
    sticker.rotation = qDegreesToRadians(9.0 * (n % 5) - 18.0);
    return sticker;
}

// Resolves the part before the placement to a file or a built-in asset. It starts from the default
// placement for the stickers already added and overrides it with any explicit placement. It
// returns an error text, or an empty string when the sticker was added.
QString applySticker(const QString& value, EditorCompositionInput& input) {
    // The placement follows the last "@" so that file names may contain one.
    const qsizetype at = value.lastIndexOf(QLatin1Char('@'));
    const bool hasPlacement = at > 0 && numbers(value.mid(at + 1)).has_value();
    const QString what = hasPlacement ? value.left(at) : value;
    if (what.isEmpty()) return QStringLiteral("--sticker needs a built-in sticker name or an image file");

    // Seeding from the current sticker count gives the k-th --sticker the editor's k-th position.
    // An explicit placement then replaces only the parts it names.
    PhotoSticker sticker = placedSticker(int(input.stickers.size()));
    // Anything with the name (a FIFO or a broken link too) is read as a file, which says what is wrong with it.
    if (QFileInfo::exists(what) || isSymbolicLink(what)) {
        // A file is decoded whole, and its image is carried as imageOverride. The kind takes the
        // file's complete base name, which is everything before the last suffix.
        const DecodeResult decoded = decodePhotoFile(what);
        if (!decoded.ok()) return QStringLiteral("cannot use sticker file %1").arg(decoded.error);
        sticker.imageOverride = decoded.image;
        sticker.kind = StickerKind::builtIn(QFileInfo(what).completeBaseName());
    } else if (Assets::exists(what)) {
        sticker.kind = StickerKind::builtIn(what);
    } else {
        return QStringLiteral("--sticker '%1' is neither an image file nor a built-in sticker name (such as sticker_1, "
                              "letter_A, Symbol_01, Decoration_01, Pixel_01)")
            .arg(what);
    }

    if (hasPlacement) {
        const QList<double> p = *numbers(value.mid(at + 1));
        // The count is checked only after parsing. One number, or five or more, is refused, and
        // the error quotes just the text after "@".
        if (p.size() < 2 || p.size() > 4) return QStringLiteral("--sticker placement is x,y[,scale[,rotation]], got '%1'").arg(value.mid(at + 1));
        // The centre is clamped to 0.04…0.96 on each axis and the scale to 0.06…0.7, each with its
        // own note. Rotation is not limited; it is only converted from degrees to radians. For
        // example, "@0,1.2,0.3,45" gives centre (0.04, 0.96) with two notes, scale 0.3 and π/4.
        sticker.center = QPointF(limitedNoting("sticker x", p[0], 0.04, 0.96), limitedNoting("sticker y", p[1], 0.04, 0.96));
        if (p.size() > 2) sticker.scale = limitedNoting("sticker scale", p[2], 0.06, 0.7);
        if (p.size() > 3) sticker.rotation = qDegreesToRadians(p[3]);
    }
    // The sticker is appended only after every check passed, so a refused sticker does not shift
    // the default position of later ones.
    input.stickers << sticker;
    return {};
}

QString applyColor(const QString& value, EditorCompositionInput& input) {
    // The whole trimmed value must match: an optional "#", six hex digits, and optionally two more
    // for alpha.
    static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$"));
    const auto match = hex.match(value.trimmed());
    if (!match.hasMatch()) return QStringLiteral("--caption-color needs RRGGBB or RRGGBBAA in hexadecimal, got '%1'").arg(value);
    // Both groups are pure hex by the pattern, so these conversions cannot fail. For example,
    // "ff8000" gives channels 1.0, 128/255 ≈ 0.502, 0.0 and alpha 1.0; "#ff800080" gives alpha
    // 128/255 ≈ 0.502.
    const uint rgb = match.captured(1).toUInt(nullptr, 16);
    const uint alpha = match.captured(2).isEmpty() ? 255 : match.captured(2).toUInt(nullptr, 16);
    input.nubraTextColor = {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha / 255.0};
    return {};
}

QString applyMask(const QString& value, EditorCompositionInput& input) {
    // Decodes the mask, flattens it onto an opaque black canvas of the same size, and keeps only
    // its grey levels as the subject mask.
    const DecodeResult decoded = decodePhotoFile(value);
    if (!decoded.ok()) return QStringLiteral("cannot use mask %1").arg(decoded.error);
    // Transparent areas of a mask with alpha count as background.
    QImage mask(decoded.image.size(), QImage::Format_ARGB32_Premultiplied);
    // An opaque black base makes each transparent pixel blend toward black, the background value.
    // A half-transparent white pixel comes out mid-grey.
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.drawImage(0, 0, decoded.image);
    // Painting ends before the image is converted, so the conversion reads the finished canvas.
    painter.end();
    input.subjectMask = mask.convertToFormat(QImage::Format_Grayscale8);
    return {};
}

// An option taking one of an enumeration's case names; `description` starts its help text.
template <typename E>
DecorationOption caseOption(const QString& name, const QString& valueName, E EditorCompositionInput::*field, const QString& description) {
    // The lambda keeps the option name for its errors and a pointer to the field it writes, so one
    // template serves --frame, --caption-align and --nubra. The help text appends the full case
    // list.
    return {name, valueName, [name, field](const QString& v, EditorCompositionInput& input) -> QString {
                const auto value = caseNamed<E>(v);
                if (!value) return QStringLiteral("unknown %1 value '%2' (one of: %3)").arg(name, v, caseList<E>());
                input.*field = *value;
                return {};
            },
            QStringLiteral("%1, one of: %2").arg(description, caseList<E>())};
}

// The built-in stickers as "category: first … last (n)", one category a line.
QString builtInStickerHelp() {
    // Categories with no built-in asset names are left out of the help entirely.
    QStringList lines;
    for (const StickerCategory& category : builtInStickerCategories()) {
        QStringList names;
        for (const StickerKind& kind : category.stickers)
            if (kind.builtInAssetName) names << *kind.builtInAssetName;
        if (names.isEmpty()) continue;
        // Runs of one prefix ("Symbol_01", "Symbol_02", …) as "first … last".
        QStringList runs;
        // Names are grouped into runs of adjacent names that share everything before their last
        // "_". A run of three or more is shortened to "first … last"; shorter runs are listed in
        // full. For example, Symbol_01, Symbol_02, Symbol_03, letter_A become "Symbol_01 …
        // Symbol_03, letter_A".
        for (qsizetype i = 0; i < names.size();) {
            const QString prefix = names[i].section(QLatin1Char('_'), 0, -2);
            qsizetype j = i + 1;
            while (j < names.size() && names[j].section(QLatin1Char('_'), 0, -2) == prefix) ++j;
            runs << (j - i > 2 ? QStringLiteral("%1 … %2").arg(names[i], names[j - 1]) : QStringList(names.mid(i, j - i)).join(QStringLiteral(", ")));
            i = j;
        }
        lines << QStringLiteral("%1: %2").arg(category.id, runs.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

const QList<DecorationOption>& decorationOptions() {
    // The table is built once, on the first call, and every later call returns the same list. Its
    // order is the order the options appear in --help.
    static const QList<DecorationOption> options = [] {
        QList<DecorationOption> list;
        list << caseOption(QStringLiteral("--frame"), QStringLiteral("NAME"), &EditorCompositionInput::frameStyle, QStringLiteral("print frame"));
        list << DecorationOption{QStringLiteral("--sticker"), QStringLiteral("NAME|FILE[@x,y[,scale[,rot]]]"), applySticker,
                                 QStringLiteral("a built-in sticker or an image file; centre x,y in 0…1, scale 0.06…0.7 of the\n"
                                                "photo width, rotation in degrees; repeatable. Built-in stickers:\n") +
                                     builtInStickerHelp()};
        list << DecorationOption{QStringLiteral("--caption"), QStringLiteral("TEXT"), [](const QString& v, EditorCompositionInput& input) {
                                     // The caption is cut to TextOverlay::maximumLength
                                     // characters, with a note only when it was cut. Setting text,
                                     // even an empty one, also makes the caption visible; the
                                     // other caption options only change its style.
                                     input.nubraText = truncatedToCharacters(v, TextOverlay::maximumLength);
                                     if (input.nubraText != v)
                                         note(QStringLiteral("--caption keeps the first %1 characters").arg(TextOverlay::maximumLength));
                                     input.nubraTextIsVisible = true;
                                     return QString();
                                 },
                                 QStringLiteral("caption text, at most %1 characters").arg(TextOverlay::maximumLength)};
        list << DecorationOption{QStringLiteral("--caption-font"), QStringLiteral("F"),
                                 [](const QString& v, EditorCompositionInput& input) -> QString {
                                     const auto font = caseNamed<NubraTextFont>(v);
                                     if (!font) return QStringLiteral("unknown --caption-font '%1' (one of: %2)").arg(v, caseList<NubraTextFont>());
                                     input.nubraTextFont = *font;
                                     return {};
                                 },
                                 QStringLiteral("caption font, one of:\n") + wrappedList(caseList<NubraTextFont>().split(QStringLiteral(", ")), 0)};
        list << DecorationOption{QStringLiteral("--caption-color"), QStringLiteral("RRGGBB[AA]"), applyColor,
                                 QStringLiteral("caption colour in hexadecimal, optionally with alpha")};
        list << DecorationOption{QStringLiteral("--caption-scale"), QStringLiteral("V"), [](const QString& v, EditorCompositionInput& input) -> QString {
                                     const auto value = number(v);
                                     if (!value) return QStringLiteral("--caption-scale needs a number, got '%1'").arg(v);
                                     // The value is clamped to the TextOverlay scale range, with a
                                     // note when it was changed.
                                     input.nubraTextScale = limitedNoting("--caption-scale", *value, TextOverlay::minimumScale, TextOverlay::maximumScale);
                                     return {};
                                 },
                                 QStringLiteral("caption size, %1…%2").arg(TextOverlay::minimumScale).arg(TextOverlay::maximumScale)};
        list << DecorationOption{QStringLiteral("--caption-width"), QStringLiteral("V"), [](const QString& v, EditorCompositionInput& input) -> QString {
                                     const auto value = number(v);
                                     if (!value) return QStringLiteral("--caption-width needs a number, got '%1'").arg(v);
                                     // The width is a fraction of the photo, clamped to the
                                     // TextOverlay layout range.
                                     input.nubraTextLayoutWidth = limitedNoting("--caption-width", *value, TextOverlay::minimumLayoutWidth,
                                                                                TextOverlay::maximumLayoutWidth);
                                     return {};
                                 },
                                 QStringLiteral("caption line width as a fraction of the photo, %1…%2")
                                     .arg(TextOverlay::minimumLayoutWidth)
                                     .arg(TextOverlay::maximumLayoutWidth)};
        list << caseOption(QStringLiteral("--caption-align"), QStringLiteral("left|center|right"), &EditorCompositionInput::nubraTextAlignment,
                           QStringLiteral("caption alignment"));
        list << DecorationOption{QStringLiteral("--caption-pos"), QStringLiteral("x,y"), [](const QString& v, EditorCompositionInput& input) -> QString {
                                     const auto p = numbers(v);
                                     // Exactly two numbers are needed. Each coordinate is clamped
                                     // and noted on its own, so "2,0.5" moves only x.
                                     if (!p || p->size() != 2) return QStringLiteral("--caption-pos needs x,y, got '%1'").arg(v);
                                     const double low = TextOverlay::minimumPosition, high = TextOverlay::maximumPosition;
                                     input.nubraTextPosition = QPointF(limitedNoting("caption x", p->at(0), low, high),
                                                                       limitedNoting("caption y", p->at(1), low, high));
                                     return {};
                                 },
                                 QStringLiteral("caption centre as fractions of the photo, each %1…%2")
                                     .arg(TextOverlay::minimumPosition)
                                     .arg(TextOverlay::maximumPosition)};
        // Only the style is stored here and no mask is checked. This means --nubra and --mask may
        // come in either order.
        list << caseOption(QStringLiteral("--nubra"), QStringLiteral("STYLE"), &EditorCompositionInput::nubraStyle,
                           QStringLiteral("Nubra style around the subject (needs --mask)"));
        // The mask file is read as soon as the option is applied, so an unreadable mask is
        // reported as an option error.
        list << DecorationOption{QStringLiteral("--mask"), QStringLiteral("FILE"), applyMask,
                                 QStringLiteral("subject mask image (white is the subject), stretched over the photo")};
        return list;
    }();
    return options;
}

}  // namespace tessivo::cli
