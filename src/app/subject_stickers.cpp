// SPDX-License-Identifier: GPL-3.0-or-later
// Subjects to user stickers: cut-out, thumbnail and PNG encoding ahead of the library's locked writes.
#include "subject_stickers.h"

#include "render/composition/image_composer.h"
#include "segmentation/subject_cutout.h"

#include <QBuffer>
#include <cmath>

namespace tessivo {

namespace {

// An empty array means failure: a null image, a buffer that will not open, or a PNG save that
// fails.
QByteArray encodedPng(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    return bytes;
}

// The longest side is scaled to userStickerThumbnailSide, keeping the aspect ratio. With a side of
// 200, a 1000×500 cutout becomes 200×100. The max(1, …) keeps very thin cutouts at least one pixel
// wide. Smaller or empty images are returned unchanged.
QImage thumbnailFromCutout(const QImage& cutout) {
    const int w = cutout.width(), h = cutout.height(), s = std::max(w, h);
    if (w <= 0 || h <= 0 || s <= userStickerThumbnailSide) return cutout;
    const QSize size(std::max(1, int(std::lround(double(w) * userStickerThumbnailSide / s))),
                     std::max(1, int(std::lround(double(h) * userStickerThumbnailSide / s))));
    QImage thumbnail = ImageComposer::resizedArea(cutout, size);
    // Setting the ratio to 1 makes the thumbnail's logical size equal its pixel size.
    thumbnail.setDevicePixelRatio(1.0);
    return thumbnail;
}

}  // namespace

QList<EncodedUserSticker> encodeSubjectStickers(const QList<DetectedSubject>& subjects, const QImage& source,
                                                const CancellationToken& cancel) {
    QList<EncodedUserSticker> encoded;
    for (const auto& subject : subjects) {
        // Cancellation is checked before each subject, so stickers already encoded are still
        // returned.
        if (cancel.isCancelled()) break;
        const std::optional<QImage> cutout = subjectCrop(source, subject.mask, subject.bounds, false);
        if (!cutout) continue;
        // A thumbnail supplied by the detection is preferred over scaling down the cutout.
        const QImage thumbnail = subject.thumbnail.isNull() ? thumbnailFromCutout(*cutout) : subject.thumbnail;
        EncodedUserSticker sticker;
        sticker.imagePng = encodedPng(*cutout);
        sticker.thumbnailPng = encodedPng(thumbnail);
        sticker.pixelSize = cutout->size();
        // A failed encoding is skipped here rather than by the library, which never sees it.
        if (sticker.imagePng.isEmpty() || sticker.thumbnailPng.isEmpty()) continue;
        encoded.append(sticker);
    }
    return encoded;
}

QList<UserStickerAsset> persistSubjectStickers(const UserStickerLibrary& library, const QList<DetectedSubject>& subjects,
                                               const QImage& source, const CancellationToken& cancel) {
    const QList<EncodedUserSticker> encoded = encodeSubjectStickers(subjects, source, cancel);
    // The library is not called when nothing could be encoded, or when cancellation arrived during
    // encoding.
    if (encoded.isEmpty() || cancel.isCancelled()) return {};
    return library.addEncodedStickers(encoded, cancel);
}

}  // namespace tessivo
