// SPDX-License-Identifier: GPL-3.0-or-later
// Photo decoding on QImageReader with allocation and size checks, EXIF orientation read and
// applied, and the pending orientation stored as an image text entry.
#include "photo_decoding.h"

#include "core/log.h"
#include "core/stored_files.h"
#include "embedded_orientation.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

namespace tessivo {

namespace {

constexpr char kPendingOrientationKey[] = "tessivo.pendingOrientation";

// QImageIOHandler transformations for EXIF orientations 1…8, as QImageReader reports them.
int exifFromTransformation(QImageIOHandler::Transformations t) {
    switch (int(t)) {
    case QImageIOHandler::TransformationNone: return 1;
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;  // transpose
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;  // transverse
    case QImageIOHandler::TransformationRotate270: return 8;
    }
    return 1;
}

QImage toWorkingFormat(QImage image) {
    if (image.isNull()) return image;
    const QImage::Format target = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != target) image = image.convertToFormat(target);
    return image;
}

// Decoders fill a cut-off JPEG or PNG with grey and report success; a complete file ends its
// last scan with an end-of-image marker (JPEG) or has an IEND chunk (PNG).
bool looksTruncated(const QByteArray& data) {
    if (data.startsWith(QByteArray("\xff\xd8", 2))) {
        const qsizetype scan = data.lastIndexOf(QByteArray("\xff\xda", 2));
        return scan < 0 || data.indexOf(QByteArray("\xff\xd9", 2), scan) < 0;
    }
    if (data.startsWith(QByteArray("\x89PNG", 4))) return !data.contains("IEND");
    return false;
}

DecodeResult decodeFrom(QIODevice* device, qint64 encodedBytes, const DecodeLimits& limits, const QByteArray* data = nullptr) {
    NamedInterval interval("PhotoDecode");
    if (encodedBytes == 0) return {{}, QStringLiteral("the file is empty")};
    if (encodedBytes > limits.maxFileBytes)
        return {{}, QStringLiteral("the file is too large (%1 MB; at most %2 MB)")
                        .arg(encodedBytes / (1024 * 1024))
                        .arg(limits.maxFileBytes / (1024 * 1024))};
    QImageReader reader(device);
    reader.setAutoTransform(false);
    // Caps what the codec may allocate for this one decode (in MB, 4 bytes per pixel).
    reader.setAllocationLimit(int(std::max<qint64>(1, limits.maxPixels * 4 / (1024 * 1024) + 1)));
    if (!reader.canRead()) return {{}, QStringLiteral("not an image in a readable format")};
    const QSize size = reader.size();
    if (size.isValid()) {
        if (size.width() > limits.maxSide || size.height() > limits.maxSide ||
            qint64(size.width()) * size.height() > limits.maxPixels)
            return {{}, QStringLiteral("the image is too large (%1 × %2 pixels)").arg(size.width()).arg(size.height())};
    }
    if (data && looksTruncated(*data)) return {{}, QStringLiteral("the image file is truncated")};
    // Qt's readers report the orientation of JPEG; PNG's and WebP's are read from their EXIF chunk.
    int orientation = exifFromTransformation(reader.transformation());
    if (orientation == 1 && data) orientation = embeddedExifOrientation(*data);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const QString why = reader.errorString();
        return {{}, QStringLiteral("the image could not be decoded (%1)").arg(why.isEmpty() ? QStringLiteral("damaged data") : why)};
    }
    if (image.width() > limits.maxSide || image.height() > limits.maxSide ||
        qint64(image.width()) * image.height() > limits.maxPixels)
        return {{}, QStringLiteral("the image is too large (%1 × %2 pixels)").arg(image.width()).arg(image.height())};
    return {toWorkingFormat(appliedOrientation(image, orientation)), {}};
}

}  // namespace

DecodeResult decodePhoto(const QByteArray& data, const DecodeLimits& limits) {
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return {{}, QStringLiteral("the data cannot be read")};
    return decodeFrom(&buffer, data.size(), limits, &data);
}

DecodeResult decodePhotoFile(const QString& path, const DecodeLimits& limits) {
    // A FIFO or device is refused unread, and no more than the limit is ever read.
    const StoredFileRead file = readUserFile(path, limits.maxFileBytes);
    DecodeResult result = file.ok() ? decodePhoto(file.bytes, limits) : DecodeResult{{}, file.reason};
    if (!result.ok()) result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

int pendingOrientation(const QImage& image) {
    const int v = image.text(QString::fromLatin1(kPendingOrientationKey)).toInt();
    return v >= 1 && v <= 8 ? v : 1;
}

QImage withPendingOrientation(const QImage& image, int exifOrientation) {
    QImage tagged = image;
    tagged.setText(QString::fromLatin1(kPendingOrientationKey),
                   exifOrientation >= 2 && exifOrientation <= 8 ? QString::number(exifOrientation) : QString());
    return tagged;
}

QImage appliedOrientation(const QImage& image, int o) {
    if (image.isNull() || o <= 1 || o > 8) return image;
    QImage out;
    switch (o) {
    case 2: out = image.mirrored(true, false); break;
    case 3: out = image.mirrored(true, true); break;
    case 4: out = image.mirrored(false, true); break;
    case 5: out = image.transformed(QTransform(0, 1, 1, 0, 0, 0)); break;           // transpose
    case 6: out = image.transformed(QTransform().rotate(90)); break;               // rotate 90° clockwise
    case 7: out = image.transformed(QTransform(0, -1, -1, 0, 0, 0)); break;         // transverse
    case 8: out = image.transformed(QTransform().rotate(270)); break;
    }
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setText(QString::fromLatin1(kPendingOrientationKey), QString());
    return out;
}

}  // namespace tessivo
