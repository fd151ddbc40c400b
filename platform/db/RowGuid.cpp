#include "platform/db/RowGuid.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <mutex>

namespace db {

void writeRowGuid(char *text)
{
    static std::mutex mutex;
    static quint64 lastMs = 0;
    static quint32 counter = 0;
    quint64 ms;
    quint32 count;
    quint64 random = QRandomGenerator::global()->generate64();
    {
        std::lock_guard lock(mutex);
        ms = quint64(QDateTime::currentMSecsSinceEpoch());
        if (ms > lastMs) {
            lastMs = ms;
            // A random start with the top bit clear leaves room to count.
            counter = quint32(random >> 53) & 0x7FF;
        } else if (++counter > 0xFFF) {
            // The counter ran out within one millisecond (or the clock went
            // back): the next millisecond is borrowed.
            ++lastMs;
            counter = quint32(random >> 53) & 0x7FF;
        }
        ms = lastMs;
        count = counter;
    }
    static const char digits[] = "0123456789ABCDEF";
    // The 128 bits: 48 of time, version 7, 12 of counter, variant 10, 62 random.
    const quint64 high = (ms << 16) | 0x7000 | count;
    const quint64 low = (random & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char *at = text;
    *at++ = '{';
    for (int nibble = 0; nibble < 32; ++nibble) {
        if (nibble == 8 || nibble == 12 || nibble == 16 || nibble == 20)
            *at++ = '-';
        const quint64 word = nibble < 16 ? high : low;
        *at++ = digits[(word >> (60 - 4 * (nibble % 16))) & 0xF];
    }
    *at = '}';
}

QString newRowGuid()
{
    char text[38];
    writeRowGuid(text);
    return QString::fromLatin1(text, sizeof text);
}

}  // namespace db
