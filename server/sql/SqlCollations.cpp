#include "server/sql/SqlFunctions.h"

#include "server/sql/SqlValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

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

// Texts as the server's collation compares them: without case (ASCII letters;
// the rest by code point) and without trailing blanks.
int compareTexts(void *, int n1, const void *a, int n2, const void *b)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    while (n1 > 0 && x[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && y[n2 - 1] == ' ')
        --n2;
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        int cx = x[i], cy = y[i];
        if (cx >= 'A' && cx <= 'Z')
            cx += 'a' - 'A';
        if (cy >= 'A' && cy <= 'Z')
            cy += 'a' - 'A';
        if (cx != cy)
            return cx - cy;
    }
    return n1 - n2;
}

}  // namespace

void registerLarkCollations(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "LARKTEXT", SQLITE_UTF8, nullptr, compareTexts, nullptr);
    sqlite3_create_collation_v2(db, "LARKDATE", SQLITE_UTF8, nullptr, compareDates, nullptr);
}

}  // namespace sql
