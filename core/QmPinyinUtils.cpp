/*
 * Turns GBK text into a search code of capital initials or whole syllables. GetPinyinCode walks
 * the bytes, takes each as a single character or as a lead and trail pair, and picks a reading by
 * the lead byte: numbered items, full-width characters, Greek letters or the big reading table.
 * The two short forms only fix the flags and the length and convert the text first.
 */
#include "core/QmPinyinUtils.h"

#include "platform/io/Gbk.h"

#include "PinyinTable.inc"

namespace {

// GBK row 0xA2, trail bytes 0xA1 to 0xFE: numbered items read as their numbers.
const char *numberedItem(unsigned char y)
{
    // Entry 0 is a filler, so a number is its own index. Each range below starts again at 1: trail
    // byte 0xB3 gives 0xB3 - 0xB1 + 1 = 3.
    static const char *const n[] = {"",   "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
    if (y >= 0xA1 && y <= 0xAA)
        return n[y - 0xA1 + 1];
    if (y >= 0xB1 && y <= 0xC4)
        return n[y - 0xB1 + 1];
    if (y >= 0xC5 && y <= 0xD8)
        return n[y - 0xC5 + 1];
    if (y >= 0xD9 && y <= 0xE2)
        return n[y - 0xD9 + 1];
    if (y >= 0xE5 && y <= 0xEE)
        return n[y - 0xE5 + 1];
    if (y >= 0xF1 && y <= 0xFC)
        return n[y - 0xF1 + 1];
    // A trail byte in a gap between the ranges adds nothing, not even the "?" mark.
    return "";
}

// One table serves both cases: the capitals start at trail byte 0xA1 and the small letters at
// 0xC1, 24 of each.
const char *const kGreek[24] = {"a", "b", "g", "d", "e", "z", "e",  "th", "i",  "k",  "l",  "m",
                                "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

bool isAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

QString GetPinyinCode(const QByteArray &gbkText, int flags, int maxLen)
{
    QString result;
    if (flags < 0)
        return result;
    const bool whole = flags & PinyinWholeSyllables;
    const bool mark = flags & PinyinMarkUnknown;
    const bool keepAll = flags & PinyinKeepAll;
    const qsizetype n = gbkText.size();
    qsizetype i = 0;
    while (i < n) {
        const auto x = static_cast<unsigned char>(gbkText[i]);
        const auto y = static_cast<unsigned char>(i + 1 < n ? gbkText[i + 1] : 0);
        // A lead byte without a valid trail byte is treated as a single one, so only one byte is
        // skipped and the next can still start a pair. The last byte of the text sees 0 as its
        // trail.
        if (x < 0x81 || y < 0x40) {
            if (keepAll || isAlnum(x))
                result += QChar(x).toUpper();
            ++i;
            continue;
        }
        i += 2;
        if (x == 0xA2) {
            if (y >= 0xA1)
                result += QString::fromLatin1(numberedItem(y));
            else if (mark)
                result += u'?';
        } else if (x == 0xA3) {
            // Trail bytes below 0xA1 have no full-width counterpart.
            const int c = y - 0x80;
            // Full-width forms lie 0x80 above ASCII: trail byte 0xC1 gives 0x41, "A".
            if (y >= 0xA1 && (keepAll || isAlnum(static_cast<unsigned char>(c))))
                result += QChar(c);
        } else if (x == 0xA6) {
            if (y >= 0xA1 && y <= 0xB8)
                result += QString::fromLatin1(kGreek[y - 0xA1]).toUpper();
            else if (y >= 0xC1 && y <= 0xD8)
                result += QString::fromLatin1(kGreek[y - 0xC1]).toUpper();
        } else {
            // The table covers lead bytes 0x81 to 0xFE and trail bytes 0x40 to 0xFE.
            const unsigned short no = (x <= 0xFE && y <= 0xFE) ? kPinyinReading[x - 0x81][y - 0x40] : 0;
            // Reading 0 means the table has none; pairs outside its bounds were given 0 as well,
            // so they never index it.
            if (no == 0) {
                if (mark)
                    result += u'?';
            } else if (const char *syl = kPinyinSyllables[no]; !whole && *syl >= 'a' && *syl <= 'z') {
                // A search code takes one letter a character: no text made for it.
                result += QChar(char16_t(*syl - 'a' + 'A'));
            } else {
                const QString upper = QString::fromLatin1(syl).toUpper();
                result += whole ? upper : upper.left(1);
            }
        }
    }
    // The cut counts characters of the result, so a whole syllable may be split at the end.
    return result.left(maxLen);
}

QString GetPinyinShort(const QByteArray &gbkText)
{
    return GetPinyinCode(gbkText, PinyinMarkUnknown, 100);
}

QString GetPinyinShortOf(const QString &text)
{
    return GetPinyinShort(io::toGbk(text));
}
