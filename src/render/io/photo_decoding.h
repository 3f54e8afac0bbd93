#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading photos: decoding with size limits into the working pixel format, upright by the file's
// EXIF orientation, and the pending orientation a camera frame carries until it is turned upright.
// Import, capture, the sticker library and the command line all decode through here.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace tessivo {

// Photo decoding used by import, capture, the command line and the sticker library.
//
// Decoded photos come back upright (the file's EXIF orientation applied) in the working pixel
// format Format_RGB32 (Format_ARGB32 when the file has an alpha channel). An image whose pixels are
// not yet upright (a camera frame) may instead carry its EXIF orientation as pending, see
// withPendingOrientation; ImageComposer::normalizedOrientation applies it.

struct DecodeResult {
    QImage image;   // null on failure
    QString error;  // empty on success; a short sentence saying what is wrong otherwise
    bool ok() const { return !image.isNull(); }
};

struct DecodeLimits {
    // Largest pixel count one decode may produce (allocation cap); 12 MP photos are far below it.
    qint64 maxPixels = 100'000'000;
    // Largest side accepted at all.
    int maxSide = 32768;
    // Largest encoded input accepted (bytes).
    qint64 maxFileBytes = 256ll * 1024 * 1024;
};

DecodeResult decodePhoto(const QByteArray& data, const DecodeLimits& limits = {});
DecodeResult decodePhotoFile(const QString& path, const DecodeLimits& limits = {});

// EXIF orientation values 1…8 (1 = up). The pending orientation travels with the image as an image
// text entry, so it is shared with the pixel data it describes.
int pendingOrientation(const QImage& image);
QImage withPendingOrientation(const QImage& image, int exifOrientation);
// The pixels turned upright for an EXIF orientation value (1 returns the image itself).
QImage appliedOrientation(const QImage& image, int exifOrientation);

}  // namespace tessivo
