#pragma once

// The baseline of the posting benches: what a hand-written SQLite program
// does to post a bill's lines to stock, so the server's apply can be timed
// against it.

#include <QByteArray>
#include <sqlite3.h>

// Walks the bill's lines (Hpbh, quantity, amount), moves each line's stock at
// its goods' cost and returns the lines' total amount.
inline double PostLinesRaw(sqlite3_stmt *lines, sqlite3_stmt *cost, sqlite3_stmt *stock, const QByteArray &bill)
{
    sqlite3_bind_text(lines, 1, bill.constData(), -1, SQLITE_STATIC);
    double total = 0;
    while (sqlite3_step(lines) == SQLITE_ROW) {
        const QByteArray hp(reinterpret_cast<const char *>(sqlite3_column_text(lines, 0)));
        const double qty = sqlite3_column_double(lines, 1);
        total += sqlite3_column_double(lines, 2);
        sqlite3_bind_text(cost, 1, hp.constData(), -1, SQLITE_TRANSIENT);
        const double price = sqlite3_step(cost) == SQLITE_ROW ? sqlite3_column_double(cost, 0) : 0;
        sqlite3_reset(cost);
        sqlite3_bind_double(stock, 1, qty);
        sqlite3_bind_double(stock, 2, qty * price);
        sqlite3_bind_text(stock, 3, hp.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stock);
        sqlite3_reset(stock);
    }
    return total;
}
