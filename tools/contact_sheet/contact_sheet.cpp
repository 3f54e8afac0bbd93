// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every image resource, icon and sticker into PNG contact sheets for review.
//
//   tessivo_contact_sheet OUTPUT_DIR [GROUP...]
//
// Groups: stickers, frames, nubra, photos, ui, icons, fonts. Sheets are written as
// OUTPUT_DIR/<group>.png (long groups are split into <group>_2.png, …). An argument "=NAME"
// writes that one resource at its natural size to OUTPUT_DIR/NAME.png.
#include "render/assets/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

using namespace tessivo;

namespace {

// One tile of a sheet. `draw` returns the image sized for the box, and a null result is drawn as
// MISSING. An invalid `background` means the checkerboard is used.
struct Cell {
    QString label;
    std::function<QImage(QSize)> draw;  // image fitted into the given size
    QColor background;
};

// Scales the resource's natural size to fit `box` with its aspect ratio kept, which may enlarge
// it. For example, 400×200 into 134×134 gives 134×67. An empty natural size returns a null image.
QImage fitted(const QString& name, QSize box) {
    const QSize natural = Assets::naturalSize(name);
    if (natural.isEmpty()) return {};
    return Assets::image(name, natural.scaled(box, Qt::KeepAspectRatio));
}

// Draws 10-pixel squares whose shade alternates with the parity of column plus row, counted from
// r's corner. The clip trims any partial squares at the edge to `r`.
void paintChecker(QPainter& p, const QRect& r) {
    const int s = 10;
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y < r.bottom(); y += s)
        for (int x = r.left(); x < r.right(); x += s)
            p.fillRect(x, y, s, s, ((x - r.left()) / s + (y - r.top()) / s) % 2 ? QColor(206, 210, 224) : QColor(226, 229, 238));
    p.restore();
}

// Lays cells out row-major under a 54-pixel title, with rows rounded up. For example, 32 cells of
// 150×150 in 8 columns give 4 rows and a 1326×812 sheet: 8·164+14 wide, and 54+4·186+14 high.
void writeSheet(const QString& path, const QString& title, const QList<Cell>& cells, QSize cellSize, int columns) {
    const int pad = 14, labelH = 22, titleH = 54;
    const int rows = (cells.size() + columns - 1) / columns;
    QImage sheet(columns * (cellSize.width() + pad) + pad, titleH + rows * (cellSize.height() + labelH + pad) + pad,
                 QImage::Format_RGB32);
    sheet.fill(QColor(244, 245, 250));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    QFont titleFont;
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(QColor(8, 13, 40));
    p.drawText(QRect(pad, 0, sheet.width(), titleH), Qt::AlignVCenter | Qt::AlignLeft, title);
    QFont labelFont;
    labelFont.setPixelSize(13);
    p.setFont(labelFont);
    for (int i = 0; i < cells.size(); ++i) {
        const int col = i % columns, row = i / columns;
        const QRect box(pad + col * (cellSize.width() + pad), titleH + row * (cellSize.height() + labelH + pad),
                        cellSize.width(), cellSize.height());
        if (cells[i].background.isValid())
            p.fillRect(box, cells[i].background);
        else
            paintChecker(p, box);
        // The image gets the box minus 16 pixels, which leaves about 8 pixels of margin on each
        // side.
        const QImage img = cells[i].draw(cellSize - QSize(16, 16));
        if (img.isNull()) {
            p.setPen(QColor(178, 36, 33));
            p.drawText(box, Qt::AlignCenter, QStringLiteral("MISSING"));
        } else {
            p.drawImage(QPoint(box.center().x() - img.width() / 2 + 1, box.center().y() - img.height() / 2 + 1), img);
        }
        p.setPen(QColor(38, 53, 114));
        p.drawText(QRect(box.left(), box.bottom() + 2, box.width(), labelH), Qt::AlignCenter, cells[i].label);
    }
    p.end();
    // A failed save is only reported on stderr and does not change the exit code. On success the
    // path is printed to stdout.
    if (!sheet.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

// Splits `cells` into sheets of `perSheet`. The first sheet is named after the group, then
// group_2, group_3 and so on. Every sheet's title shows the whole group's count. An empty list
// writes no sheet.
void writeGroup(const QString& dir, const QString& group, const QList<Cell>& cells, QSize cellSize, int columns,
                int perSheet) {
    for (int start = 0, n = 1; start < cells.size(); start += perSheet, ++n) {
        const QString file = n == 1 ? group : QStringLiteral("%1_%2").arg(group).arg(n);
        writeSheet(QDir(dir).filePath(file + ".png"), QStringLiteral("%1 (%2)").arg(group).arg(cells.size()),
                   cells.mid(start, perSheet), cellSize, columns);
    }
}

// Case-sensitive name matching. Sticker prefixes are checked first, then the "Frame" and "Nubra"
// prefixes, then exact photo names; anything else is "ui".
QString groupOf(const QString& name) {
    static const QStringList stickerPrefixes{"sticker_", "letter_", "Symbol_", "number_", "Decoration_", "Pixel_"};
    for (const auto& prefix : stickerPrefixes)
        if (name.startsWith(prefix)) return "stickers";
    if (name.startsWith("Frame")) return "frames";
    if (name.startsWith("Nubra")) return "nubra";
    static const QStringList photos{"sample_photo", "img_photo_example", "img2", "filter_thumb", "home", "onboarding_bg"};
    if (photos.contains(name)) return "photos";
    return "ui";
}

// One cell per listed font, labelled with the family Assets resolves for it, showing mixed Latin
// and CJK sample text at size 34 on white.
QList<Cell> fontCells() {
    const QStringList names{"ReenieBeanie", "fululingganhechati-Regular", "LRWFZYSS", "zihun72hao-chulinti",
                            "Mushin", "fuluguoqitii-Regular", "fulukuanjiaodaiti-Regular", "XSGZMCHN"};
    QList<Cell> cells;
    for (const auto& name : names) {
        cells << Cell{name + " → " + Assets::fontFamily(name), [name](QSize size) {
                          QImage img(size, QImage::Format_ARGB32_Premultiplied);
                          img.fill(Qt::transparent);
                          QPainter p(&img);
                          p.setRenderHint(QPainter::TextAntialiasing);
                          p.setFont(Assets::font(name, 34));
                          p.setPen(QColor(8, 13, 40));
                          p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                                     QStringLiteral("Summer days 夏日的风\n拍下這一刻"));
                          return img;
                      }, QColor(255, 255, 255)};
    }
    return cells;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [GROUP...]\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The mkpath result is not checked here; a missing folder only shows up as failed saves.
    QDir().mkpath(dir);
    QStringList groups;
    // An "=NAME" argument is written at once at its natural size; every other argument counts as a
    // group name.
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith('=')) {
            groups << arg;
            continue;
        }
        const QString file = QDir(dir).filePath(arg.mid(1) + ".png");
        const QImage img = Assets::image(arg.mid(1));
        if (img.isNull() || !img.save(file)) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        else std::printf("%s\n", qPrintable(file));
    }
    // If only "=" arguments were given, the run ends here. With no arguments after OUTPUT_DIR,
    // every group is written.
    if (argc > 2 && groups.isEmpty()) return 0;
    // An unknown group name matches no group and quietly writes nothing.
    const auto wanted = [&](const QString& g) { return groups.isEmpty() || groups.contains(g); };

    QMap<QString, QList<Cell>> byGroup;
    for (const QString& name : Assets::names()) {
        const QString group = groupOf(name);
        QColor bg;
        // Photos and some light UI art get a dark backdrop; every other cell gets the
        // checkerboard.
        if (group == "photos") bg = QColor(20, 24, 44);
        if (group == "ui" && (name.startsWith("ic_") || name == "switch" || name == "btn_photo" || name == "logo"))
            bg = QColor(8, 13, 40);
        const QSize natural = Assets::naturalSize(name);
        byGroup[group] << Cell{QStringLiteral("%1 %2×%3").arg(name).arg(natural.width()).arg(natural.height()),
                               [name](QSize box) { return fitted(name, box); }, bg};
    }
    // Each per-sheet count is a whole number of rows. For example, 32 stickers at 8 per row make 4
    // full rows, and 64 icons at 8 per row make 8.
    if (wanted("stickers")) writeGroup(dir, "stickers", byGroup.value("stickers"), QSize(150, 150), 8, 32);
    if (wanted("frames")) writeGroup(dir, "frames", byGroup.value("frames"), QSize(240, 300), 6, 24);
    if (wanted("nubra")) writeGroup(dir, "nubra", byGroup.value("nubra"), QSize(240, 240), 5, 20);
    if (wanted("photos")) writeGroup(dir, "photos", byGroup.value("photos"), QSize(360, 420), 3, 12);
    if (wanted("ui")) writeGroup(dir, "ui", byGroup.value("ui"), QSize(200, 160), 6, 36);
    if (wanted("icons")) {
        QList<Cell> cells;
        // Icons are drawn at half the box's smaller side: the 130×110 cell becomes a 114×94 box,
        // giving a size of 47.
        for (const QString& symbol : Assets::iconNames())
            cells << Cell{symbol, [symbol](QSize box) { return Assets::icon(symbol, std::min(box.width(), box.height()) / 2); },
                          QColor(38, 53, 114)};
        writeGroup(dir, "icons", cells, QSize(130, 110), 8, 64);
    }
    if (wanted("fonts")) writeGroup(dir, "fonts", fontCells(), QSize(300, 130), 4, 8);
    // Returns 0 even when some sheets failed to save.
    return 0;
}
