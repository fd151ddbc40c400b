/*
 * Checks a sized compression format: the length of the unpacked data in four little-endian bytes,
 * then a zlib stream. Data goes through a round trip, a stream packed by plain zlib is read back,
 * and short, cut or altered input must raise io::StreamError.
 */
#include "platform/io/ZStream.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

TEST(ZStream, RoundTripAndLayout)
{
    QByteArray data;
    for (int i = 0; i < 100000; ++i)
        data += static_cast<char>(i % 251);
    const QByteArray packed = io::compressSized(data);
    ASSERT_GE(packed.size(), 6);
    // 100000 = 0x000186A0, little-endian, then a zlib header.
    EXPECT_EQ(packed.left(4), QByteArray("\xA0\x86\x01\x00", 4));
    EXPECT_EQ(static_cast<uchar>(packed[4]), 0x78);
    EXPECT_EQ(io::decompressSized(packed), data);
    EXPECT_EQ(io::decompressSized(io::compressSized(QByteArray())), QByteArray());
}

TEST(ZStream, ReadsWhatPlainZlibWrote)
{
    const QByteArray text("packed by another program");
    QByteArray z(static_cast<qsizetype>(compressBound(static_cast<uLong>(text.size()))), '\0');
    uLongf n = static_cast<uLongf>(z.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(text.constData()),
                       static_cast<uLong>(text.size())),
              Z_OK);
    z.resize(static_cast<qsizetype>(n));
    // The text has 25 characters, so its length fits the lowest byte and the other three are zero.
    const char size[4] = {static_cast<char>(text.size()), 0, 0, 0};
    EXPECT_EQ(io::decompressSized(QByteArray(size, 4) + z), text);
}

TEST(ZStream, BadInputRaises)
{
    const QByteArray packed = io::compressSized(QByteArray(5000, 'x'));
    EXPECT_THROW(io::decompressSized(QByteArray("\x01\x02", 2)), io::StreamError);
    EXPECT_THROW(io::decompressSized(packed.left(packed.size() / 2)), io::StreamError);
    QByteArray corrupt = packed;
    // Bytes 0 to 3 hold the length and 4 and 5 the zlib header, so both flips hit the compressed
    // data.
    corrupt[6] = static_cast<char>(corrupt[6] ^ 0x55);
    corrupt[7] = static_cast<char>(corrupt[7] ^ 0x55);
    EXPECT_THROW(io::decompressSized(corrupt), io::StreamError);
    // A size header far beyond the content must not allocate it nor succeed.
    QByteArray lying = packed;
    // This is the highest byte of the length: 0x00001388 (5000) becomes 0x7F001388, about 2 GB.
    lying[3] = '\x7F';
    EXPECT_THROW(io::decompressSized(lying), io::StreamError);
}
