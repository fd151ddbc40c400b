#pragma once

#include <QDateTime>
#include <QString>

// The customer master's rules that need no window, each tested by a table of
// cases.

// The code a user bound to a warehouse with a bill-number type stores: the
// type and "-" before a typed code that lacks them; a special row (kind
// above 10) and a user without such a type keep the typed code.
QString KhdanPrefixedCode(const QString &Typed, int ItemType, const QString &BillNoType);

// Whether a row may not be deleted or recoded: the walk-in customer of the
// point of sale and every special row.
bool KhdanProtected(const QString &ItemBh, int ItemType);

// The default price tracing of new customers: the option's key, or for 0 the
// agreed price on the customer list and the price level elsewhere.
int KhdanDefaultPriceTrace(const QString &Alias, int Option);

// Contact data pasted from the clipboard ("收货人：甲乙，13800000000，...").
struct TKhdanContact {
    bool Parsed = false;  // false: nothing is written
    QString Lxr;
    bool HasSJ = false;
    QString SJ;
    bool HasTel = false;
    QString Tel;
    QString Address;
};
TKhdanContact KhdanParseContact(const QString &Clipboard);

// Whether a follow-up visit passes the care page's conditions (an invalid
// date: no date condition; empty words: no word condition).
struct TKhdanCareRow {
    QDateTime CareTime;
    QString CareTitle;
    QString Contents[6];  // CareMemo, BZ_Care, BZ_Care02 to BZ_Care05
};
bool KhdanCareShown(const TKhdanCareRow &Row, const QDate &From, const QString &Title, const QString &Content);
