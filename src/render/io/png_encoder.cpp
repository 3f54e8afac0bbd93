// SPDX-License-Identifier: GPL-3.0-or-later
// Striped, multi-threaded PNG encoding (see png_encoder.h). The file is: the signature, IHDR, a
// two-byte IDAT with the zlib header, one IDAT per stripe (its raw deflate data, ending on a sync
// flush except the last stripe, which finishes the stream), an IDAT with the Adler-32 of all
// filtered rows, and IEND. Every stripe's checksums are computed by the thread that compressed it
// and joined with zlib's combine functions, so no pass over the whole file runs on one thread.
#include "png_encoder.h"

#include "render/engine/parallel.h"

#include <QtEndian>
#include <algorithm>
#include <vector>
#include <zlib.h>

namespace tessivo {

namespace {

constexpr int minimumRowsPerStripe = 64;

struct Stripe {
    QByteArray chunk;  // a complete IDAT chunk: length, type, data, CRC
    uLong adler = 1;   // Adler-32 of this stripe's filtered rows
    uLong filteredLength = 0;
    bool ok = false;
};

void appendBigEndian(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Appends a chunk of the given type; the CRC covers type and data.
void appendChunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    appendBigEndian(out, quint32(size));
    out.append(type, 4);
    if (size > 0) out.append(data, size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(size));
    appendBigEndian(out, quint32(crc));
}

// Straight 8-bit channels of one row, in PNG order (R, G, B[, A]).
void rowBytes(const QImage& image, int y, bool alpha, bool premultiplied, uchar* out) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int width = image.width();
    if (alpha) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = premultiplied ? qUnpremultiply(row[x]) : row[x];
            out[0] = uchar(qRed(pixel));
            out[1] = uchar(qGreen(pixel));
            out[2] = uchar(qBlue(pixel));
            out[3] = uchar(qAlpha(pixel));
            out += 4;
        }
    } else {
        for (int x = 0; x < width; ++x) {
            out[0] = uchar(qRed(row[x]));
            out[1] = uchar(qGreen(row[x]));
            out[2] = uchar(qBlue(row[x]));
            out += 3;
        }
    }
}

// Filters rows [first, last) with the Sub filter and deflates them as one piece of the stream.
void encodeStripe(const QImage& image, int first, int last, bool isLast, bool alpha, bool premultiplied, int level,
                  Stripe& stripe) {
    const int channels = alpha ? 4 : 3;
    const qsizetype filteredRow = 1 + qsizetype(image.width()) * channels;
    std::vector<uchar> raw(static_cast<size_t>(filteredRow - 1));
    std::vector<uchar> filtered(static_cast<size_t>(filteredRow));
    filtered[0] = 1;  // Sub: each byte minus the same channel of the pixel to its left

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const uLong total = uLong(filteredRow) * uLong(last - first);
    // Room for the chunk header, the worst case of deflate, the flush marker and the CRC.
    const qsizetype capacity = 8 + qsizetype(deflateBound(&z, total)) + 16 + 4;
    stripe.chunk.resize(capacity);
    auto* begin = reinterpret_cast<uchar*>(stripe.chunk.data());
    z.next_out = begin + 8;
    z.avail_out = uInt(capacity - 8 - 4);

    uLong adler = adler32(0, nullptr, 0);
    bool ok = true;
    for (int y = first; y < last && ok; ++y) {
        rowBytes(image, y, alpha, premultiplied, raw.data());
        uchar* f = filtered.data() + 1;
        for (int i = 0; i < channels; ++i) f[i] = raw[size_t(i)];
        for (size_t i = size_t(channels); i < raw.size(); ++i) f[i] = uchar(raw[i] - raw[i - size_t(channels)]);
        adler = adler32(adler, filtered.data(), uInt(filteredRow));
        z.next_in = filtered.data();
        z.avail_in = uInt(filteredRow);
        const int flush = y + 1 < last ? Z_NO_FLUSH : (isLast ? Z_FINISH : Z_SYNC_FLUSH);
        const int status = deflate(&z, flush);
        ok = z.avail_in == 0 && (status == Z_OK || status == Z_STREAM_END || (status == Z_BUF_ERROR && flush == Z_NO_FLUSH));
        if (flush == Z_FINISH) ok = ok && status == Z_STREAM_END;
    }
    const qsizetype dataSize = qsizetype(z.total_out);
    deflateEnd(&z);
    if (!ok) return;

    qToBigEndian(quint32(dataSize), begin);
    std::copy_n("IDAT", 4, begin + 4);
    const uLong crc = crc32(0, begin + 4, uInt(4 + dataSize));
    qToBigEndian(quint32(crc), begin + 8 + dataSize);
    stripe.chunk.resize(8 + dataSize + 4);
    stripe.adler = adler;
    stripe.filteredLength = total;
    stripe.ok = true;
}

}  // namespace

QByteArray encodePng(const QImage& input, int level) {
    if (input.isNull()) return {};
    QImage image = input;
    const QImage::Format format = input.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        image = input.convertToFormat(input.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const bool alpha = image.format() != QImage::Format_RGB32;
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    level = std::clamp(level, 1, 9);

    const int height = image.height();
    const int stripeCount = std::clamp(height / minimumRowsPerStripe, 1, engine::workerCount() * 2);
    std::vector<Stripe> stripes(static_cast<size_t>(stripeCount));
    const int rowsPerStripe = (height + stripeCount - 1) / stripeCount;
    engine::parallelRows(
        stripeCount,
        [&](int begin, int end) {
            for (int s = begin; s < end; ++s) {
                const int first = s * rowsPerStripe, last = std::min(height, first + rowsPerStripe);
                encodeStripe(image, first, last, s == stripeCount - 1, alpha, premultiplied, level, stripes[size_t(s)]);
            }
        },
        1);

    uLong adler = adler32(0, nullptr, 0);
    qsizetype size = 8 + 25 + 14 + 16 + 12;
    for (const Stripe& stripe : stripes) {
        if (!stripe.ok) return {};
        adler = adler32_combine(adler, stripe.adler, z_off_t(stripe.filteredLength));
        size += stripe.chunk.size();
    }

    QByteArray out;
    out.reserve(size);
    out.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(height));
    header.append(char(8));               // bit depth
    header.append(char(alpha ? 6 : 2));   // colour type: RGBA or RGB
    header.append("\0\0\0", 3);           // deflate, adaptive filtering, no interlace
    appendChunk(out, "IHDR", header.constData(), header.size());
    // zlib header: deflate with a 32 KiB window, fastest-compression hint, check bits.
    appendChunk(out, "IDAT", "\x78\x01", 2);
    for (const Stripe& stripe : stripes) out.append(stripe.chunk);
    char trailer[4];
    qToBigEndian(quint32(adler), trailer);
    appendChunk(out, "IDAT", trailer, 4);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace tessivo
