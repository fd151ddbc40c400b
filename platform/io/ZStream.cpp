/*
 * Packs a byte array into a zlib stream behind a 4-byte size header, and unpacks it again.
 * compressSized writes the unpacked size, lowest byte first, and decompressSized uses it as the
 * amount to produce and checks the result against it. Failures are thrown as StreamError.
 */
#include "platform/io/ZStream.h"

#include <limits>
#include <zlib.h>

namespace io {

QByteArray compressSized(const QByteArray &data)
{
    if (static_cast<quint64>(data.size()) > std::numeric_limits<quint32>::max())
        throw StreamError("Stream too large to pack");
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(4 + static_cast<qsizetype>(bound), Qt::Uninitialized);
    const quint32 n = static_cast<quint32>(data.size());
    // A size of 300 (0x12C) is written as 2C 01 00 00, whatever the machine's byte order.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    // bound goes in as the room available and comes back as the bytes written, which the resize
    // below depends on.
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data() + 4), &bound,
                             reinterpret_cast<const Bytef *>(data.constData()), static_cast<uLong>(data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw StreamError("zlib compression failed");
    out.resize(4 + static_cast<qsizetype>(bound));
    return out;
}

QByteArray decompressSized(const QByteArray &packed)
{
    if (packed.size() < 4)
        throw StreamError("Packed stream is shorter than its size header");
    quint32 size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<quint32>(static_cast<uchar>(packed[i])) << (8 * i);

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw StreamError("zlib initialisation failed");
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    zs.avail_in = static_cast<uInt>(packed.size() - 4);

    // Grow with the output instead of trusting the header, so a corrupt size
    // cannot ask for gigabytes up front.
    QByteArray out;
    const quint32 chunk = 1 << 16;
    int rc = Z_OK;
    while (static_cast<quint32>(out.size()) < size) {
        // A size of 100000 is produced in steps of up to 65536 and then 34464 bytes.
        const quint32 want = std::min<quint32>(chunk, size - static_cast<quint32>(out.size()));
        const qsizetype at = out.size();
        out.resize(at + want);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        zs.avail_out = want;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Cuts off the unfilled part, so the next round continues right behind the bytes produced.
        out.resize(at + (want - zs.avail_out));
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK) {
            inflateEnd(&zs);
            throw StreamError("Packed stream is corrupt");
        }
        if (zs.avail_out == want && zs.avail_in == 0) {
            inflateEnd(&zs);
            throw StreamError("Packed stream is truncated");
        }
    }
    inflateEnd(&zs);
    if (static_cast<quint32>(out.size()) != size)
        throw StreamError("Packed stream is shorter than its declared size");
    return out;
}

} // namespace io
