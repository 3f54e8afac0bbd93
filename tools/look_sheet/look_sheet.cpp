// SPDX-License-Identifier: GPL-3.0-or-later
// Look sheet: renders the test scene through every filter into a folder, one PNG per filter plus a
// labelled contact sheet of all of them, for looking at the looks side by side.
//   cmake --build build --target tessivo_look_sheet && build/resources/tessivo_look_sheet [DIR]
// DIR defaults to /tmp/tessivo-looks.
#include "document/enums.h"
#include "render/composition/image_composer.h"
#include "test_engine_scene.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

using namespace tessivo;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/tessivo-looks");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "look_sheet: cannot make %s\n", qPrintable(dir));
        return 1;
    }
    const QImage scene = test::scenePhoto(1200, 800);
    scene.save(dir + QStringLiteral("/scene.png"));
    // A contact sheet of all twelve, four across, each labelled.
    QImage sheet(4 * 300, 3 * 220, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int i = 0;
    for (PhotoFilter f : allCases<PhotoFilter>()) {
        const QImage out = ImageComposer::renderFilteredImage(f, PhotoAdjustments::neutral(), scene);
        if (out.isNull() || !out.save(dir + QStringLiteral("/%1.png").arg(caseName(f)))) {
            std::fprintf(stderr, "look_sheet: %s gave no picture\n", qPrintable(caseName(f)));
            return 1;
        }
        const QRect cell((i % 4) * 300, (i / 4) * 220, 300, 220);
        p.drawImage(QRect(cell.x(), cell.y(), 300, 200), out);
        p.drawText(QRect(cell.x(), cell.y() + 200, 300, 20), Qt::AlignCenter, caseName(f));
        ++i;
    }
    p.end();
    if (!sheet.save(dir + QStringLiteral("/sheet.png"))) return 1;
    std::printf("%s/sheet.png\n", qPrintable(dir));
    return 0;
}
