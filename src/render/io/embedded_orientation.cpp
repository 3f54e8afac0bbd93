// SPDX-License-Identifier: GPL-3.0-or-later
// EXIF orientation from a PNG's eXIf chunk or a WebP's EXIF chunk: the chunk is found in the
// container (libwebpdemux for WebP; PNG's chunk list is walked here) and read with libexif.
#include "embedded_orientation.h"

#include <libexif/exif-data.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tessivo {

namespace {

// EXIF blocks are a few kilobytes. Of a larger one (a big preview or maker note) only the start is
// read: the orientation lives in the first directory, which writers put right after the header.
constexpr size_t kMaximumExifBytes = 1 << 20;

quint32 bigEndian32(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]); }

// The orientation tag of IFD0 in an EXIF block: a TIFF header and its IFDs, with or without the
// "Exif\0\0" marker in front.
int orientationFromExif(const uchar* block, size_t size) {
    static const uchar marker[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size == 0) return 1;
    size = std::min(size, kMaximumExifBytes);
    QByteArray marked;
    if (size < sizeof marker || std::memcmp(block, marker, sizeof marker) != 0)
        marked.append(reinterpret_cast<const char*>(marker), sizeof marker);
    marked.append(reinterpret_cast<const char*>(block), qsizetype(size));
    const std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(exif_data_new(), &exif_data_unref);
    if (!exif) return 1;
    // libexif's fix-up on load may add a missing orientation entry, always 1 (as stored), so the
    // value read below is the stored one or none.
    exif_data_load_data(exif.get(), reinterpret_cast<const uchar*>(marked.constData()), unsigned(marked.size()));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data || entry->size < 2) return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

int pngOrientation(const QByteArray& file) {
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    const size_t size = size_t(file.size());
    // Signature, then chunks of length (4), type (4), data and CRC (4).
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length = bigEndian32(data + at);
        const uchar* type = data + at + 4;
        if (length > size - at - 12) return 1;  // cut off
        if (std::memcmp(type, "eXIf", 4) == 0) return orientationFromExif(data + at + 8, length);
        if (std::memcmp(type, "IEND", 4) == 0) return 1;
        at += 12 + length;
    }
    return 1;
}

int webpOrientation(const QByteArray& file) {
    const WebPData data{reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size())};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), &WebPDemuxDelete);
    if (!demux) return 1;
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return 1;
    const int orientation = orientationFromExif(chunk.chunk.bytes, chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

}  // namespace

int embeddedExifOrientation(const QByteArray& file) {
    if (file.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return pngOrientation(file);
    if (file.size() >= 12 && file.startsWith("RIFF") && file.mid(8, 4) == "WEBP") return webpOrientation(file);
    return 1;
}

}  // namespace tessivo
