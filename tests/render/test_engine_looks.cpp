// Renders the scene through every filter into $TESSIVO_LOOK_DIR (default /tmp/tessivo-looks) for
// looking at; disabled in normal runs.
#include "document/enums.h"
#include "render/image_composer.h"
#include "test_engine_scene.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

TEST(EngineLookSheet, DISABLED_WritesEveryFilter) {
    QString dir = qEnvironmentVariable("TESSIVO_LOOK_DIR");
    if (dir.isEmpty()) dir = QStringLiteral("/tmp/tessivo-looks");
    QDir().mkpath(dir);
    const QImage scene = test::scenePhoto(1200, 800);
    scene.save(dir + QStringLiteral("/scene.png"));
    // A contact sheet of all twelve, four across, each labelled.
    QImage sheet(4 * 300, 3 * 220, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int i = 0;
    for (PhotoFilter f : allCases<PhotoFilter>()) {
        const QImage out = ImageComposer::renderFilteredImage(f, PhotoAdjustments::neutral(), scene);
        ASSERT_FALSE(out.isNull());
        out.save(dir + QStringLiteral("/%1.png").arg(caseName(f)));
        const QRect cell((i % 4) * 300, (i / 4) * 220, 300, 220);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(cell.x(), cell.y(), 300, 200), out);
        p.drawText(QRect(cell.x(), cell.y() + 200, 300, 20), Qt::AlignCenter, caseName(f));
        ++i;
    }
    p.end();
    sheet.save(dir + QStringLiteral("/sheet.png"));
}
