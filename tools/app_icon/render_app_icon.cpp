// SPDX-License-Identifier: GPL-3.0-or-later
// Rasterises the application icon for the icon theme: render_app_icon SVG OUTDIR NAME SIZE...
// writes OUTDIR/<SIZE>x<SIZE>/apps/NAME.png for each size. Run by the build (packaging/).
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Reads the arguments SVG, OUTDIR, NAME and one or more sizes, and renders the SVG once per size.
// A usage error or a bad size exits with 2, and an unreadable SVG or a failed write exits with 1.
// It stops at the first failing size, so the sizes before it are already written.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_app_icon SVG OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_app_icon: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    for (const QString& sizeText : args.mid(3)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size < 1) {
            std::fprintf(stderr, "render_app_icon: bad size '%s'\n", qPrintable(sizeText));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it is cleared to transparent; whatever the
        // SVG does not paint stays transparent in the PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The SVG is drawn into the full square of the requested size.
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // %2 appears twice, so OUTDIR "out" and size 48 give out/48x48/apps. mkpath also creates
        // any missing parent folders.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        const QString path = QStringLiteral("%1/%2.png").arg(dir, args[2]);
        if (!QDir().mkpath(dir) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "render_app_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
