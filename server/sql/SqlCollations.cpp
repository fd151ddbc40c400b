#include "server/sql/SqlFunctions.h"

#include "server/sql/SqlValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <iconv.h>

namespace sql {

namespace {

// Dates compare by the instant they stand for, whatever their text:
// '2024-01-31' is midnight of that day. Texts that are no dates sort after
// every date, among themselves as bytes.
int compareDates(void *, int n1, const void *a, int n2, const void *b)
{
    qint64 x = 0, y = 0;
    const bool dx = dateTextToMs(static_cast<const char *>(a), n1, &x);
    const bool dy = dateTextToMs(static_cast<const char *>(b), n2, &y);
    if (dx && dy)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (dx != dy)
        return dx ? -1 : 1;
    const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
    return c != 0 ? c : n1 - n2;
}

// The length of a text without its trailing blanks.
int withoutTrailingBlanks(const unsigned char *x, int n)
{
    while (n > 0 && x[n - 1] == ' ')
        --n;
    return n;
}

int lowerAscii(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Texts as the server's collation compares them: without case (ASCII letters;
// the rest by code point) and without trailing blanks.
int compareTexts(void *, int n1, const void *a, int n2, const void *b)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    n1 = withoutTrailingBlanks(x, n1);
    n2 = withoutTrailingBlanks(y, n2);
    const int n = std::min(n1, n2);
    // The keys of an index share long beginnings (codes of one series, GUIDs
    // numbered in order): what is alike byte for byte is passed over eight
    // bytes at a time, and only where bytes differ is case looked at.
    int i = 0;
    for (;;) {
        for (; i + 8 <= n; i += 8) {
            quint64 wx, wy;
            std::memcpy(&wx, x + i, 8);
            std::memcpy(&wy, y + i, 8);
            if (wx != wy)
                break;
        }
        while (i < n && x[i] == y[i])
            ++i;
        if (i == n)
            return n1 - n2;
        const int cx = lowerAscii(x[i]), cy = lowerAscii(y[i]);
        if (cx != cy)
            return cx - cy;
        ++i;
    }
}

// The text in GB18030, whose two-byte part is GBK's: GBK's order puts the
// common Chinese characters in the order of their pinyin, as the Chinese
// collations of SQL Server sort them.
std::string inGb18030(const char *text, int n)
{
    thread_local iconv_t cd = iconv_open("GB18030", "UTF-8");
    std::string out;
    if (cd == iconv_t(-1))
        return std::string(text, size_t(n));
    out.resize(size_t(n) * 2 + 4);
    char *in = const_cast<char *>(text);
    size_t inLeft = size_t(n), outLeft = out.size();
    char *at = out.data();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &at, &outLeft) != size_t(-1))
            break;
        // A byte that is no UTF-8 is kept as it is.
        if (outLeft == 0)
            break;
        *at++ = *in++;
        --inLeft;
        --outLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

// Texts in the Chinese collations' order, without trailing blanks and, unless
// `caseSensitive` is set, without the case of ASCII letters.
int compareChinese(void *caseSensitive, int n1, const void *a, int n2, const void *b)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    n1 = withoutTrailingBlanks(x, n1);
    n2 = withoutTrailingBlanks(y, n2);
    const bool folded = caseSensitive == nullptr;
    auto fold = [folded](int c) { return folded ? lowerAscii(c) : c; };
    const int n = std::min(n1, n2);
    int i = 0;
    for (; i < n && x[i] < 0x80 && y[i] < 0x80; ++i) {
        const int cx = fold(x[i]), cy = fold(y[i]);
        if (cx != cy)
            return cx - cy;
    }
    if (i == n)
        return n1 - n2;
    // From the first character past ASCII the rest compares in GB18030.
    const std::string gx = inGb18030(reinterpret_cast<const char *>(x + i), n1 - i);
    const std::string gy = inGb18030(reinterpret_cast<const char *>(y + i), n2 - i);
    // Case folds only a character of one byte: the second byte of a Chinese
    // character may look like a capital letter.
    const size_t m = std::min(gx.size(), gy.size());
    auto byte = [](const std::string &g, size_t k) { return static_cast<unsigned char>(g[k]); };
    for (size_t k = 0; k < m;) {
        const int bx = byte(gx, k), by = byte(gy, k);
        if (bx < 0x80 && by < 0x80) {
            if (fold(bx) != fold(by))
                return fold(bx) - fold(by);
            ++k;
            continue;
        }
        if (bx != by)
            return bx - by;
        // GB18030: two bytes, or four where the second is a digit.
        const size_t length = k + 1 < gx.size() && byte(gx, k + 1) >= 0x30 && byte(gx, k + 1) <= 0x39 ? 4 : 2;
        for (size_t end = std::min(k + length, m); ++k < end;)
            if (byte(gx, k) != byte(gy, k))
                return byte(gx, k) - byte(gy, k);
    }
    return gx.size() < gy.size() ? -1 : (gx.size() > gy.size() ? 1 : 0);
}

}  // namespace

void registerLarkCollations(sqlite3 *db)
{
    static int caseSensitive = 1;
    sqlite3_create_collation_v2(db, "LARKTEXT", SQLITE_UTF8, nullptr, compareTexts, nullptr);
    sqlite3_create_collation_v2(db, "LARKDATE", SQLITE_UTF8, nullptr, compareDates, nullptr);
    sqlite3_create_collation_v2(db, "LARKCHINESE", SQLITE_UTF8, nullptr, compareChinese, nullptr);
    sqlite3_create_collation_v2(db, "LARKCHINESECS", SQLITE_UTF8, &caseSensitive, compareChinese, nullptr);
}

QString sqliteCollation(const QString &sqlServerName)
{
    const bool caseSensitive = sqlServerName.contains(QLatin1String("_CS"), Qt::CaseInsensitive)
                               || sqlServerName.contains(QLatin1String("_BIN"), Qt::CaseInsensitive);
    const bool chinese = sqlServerName.startsWith(QLatin1String("Chinese_PRC"), Qt::CaseInsensitive)
                         && !sqlServerName.contains(QLatin1String("Stroke"), Qt::CaseInsensitive);
    if (caseSensitive)
        return QStringLiteral("LARKCHINESECS");
    return chinese ? QStringLiteral("LARKCHINESE") : QStringLiteral("LARKTEXT");
}

}  // namespace sql
