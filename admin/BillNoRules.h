#pragma once

#include <QDate>
#include <QString>

// The numbering of one bill kind as a row of No_BillID shows it.
struct TBillNoRule
{
    QString BillNoLeft2;   // prefix
    bool BillNoLinkCkbh = false;
    bool BillNoItembh = false;
    QString DateMode;      // such as "yyyyMMdd"; empty: no date part
    QString DateSepa;      // replaces every "-" of the date part
    QString BillNoSepa;    // before the serial
    QString BillNoLen;     // serial pattern such as "0001"
};

// The sample the numbering grid shows: prefix, "XXXX-" for the warehouse,
// "XXXX" for the partner, the date, the separator and the serial pattern.
QString BillNoSampleText(const TBillNoRule &rule, const QDate &date);

// The serial pattern after a change of the date part or the pattern: short
// serials get room for a year's or a whole day's numbers.
QString AdjustedBillNoLen(const QString &dateMode, const QString &billNoLen);
