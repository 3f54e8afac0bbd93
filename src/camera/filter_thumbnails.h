#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tray's thumbnails: each filter, through the same filter engine as the live preview,
// applied to a small copy (180 px) of the artwork "filter_thumb" (else "sample_photo"), so every
// cell shows the same picture at its own proportions whatever shape the camera's frames have.
// The set is made once, on a queue of its own, when the tray is first opened.
#include "camera_controller.h"
#include "core/tasks.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace tessivo {

class FilterThumbnails : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::CameraController* camera READ camera WRITE setCamera NOTIFY cameraChanged)
    // Follows the preview only while active (the tray is open).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
public:
    static constexpr int thumbnailLongestSide = 180;

    explicit FilterThumbnails(QObject* parent = nullptr);
    ~FilterThumbnails() override;

    CameraController* camera() const { return camera_; }
    void setCamera(CameraController* camera);
    bool active() const { return active_; }
    void setActive(bool active);
    int generation() const { return generation_; }

    // The thumbnail of a filter (a PhotoFilter value); null until the first set is made.
    Q_INVOKABLE QImage thumbnail(int filter) const { return thumbnails_.value(filter); }
    // The localisation key of a filter's name.
    Q_INVOKABLE static QString nameKey(int filter) {
        return filter >= 0 && filter <= int(PhotoFilter::posterize) ? localizationKey(PhotoFilter(filter)) : QString();
    }
    // Makes a set from this base picture, the artwork when null (tests, warm-up).
    void refresh(const QImage& base);
    void waitForIdle() { queue_.waitForIdle(); }

    static QHash<int, QImage> render(const QImage& base);

signals:
    void cameraChanged();
    void activeChanged();
    void generationChanged();

private:
    void snapshotChanged();

    QPointer<CameraController> camera_;
    bool active_ = false;
    bool busy_ = false;
    bool pending_ = false;
    int generation_ = 0;
    Token token_ = freshToken();
    QHash<int, QImage> thumbnails_;
    QMetaObject::Connection connection_;
    SerialExecutor queue_{QStringLiteral("tessivo.camera.filter-thumbnails")};
};

}  // namespace tessivo
