#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The SQL the sales and money query windows write before a run, free of any
// window: period, type, category and warehouse columns, the category batch
// of the processing pay, the balances' cut-off and view option, and the
// texts of their share and rate columns.

// The period columns of a sales summary: up to 31 of them, day (Step 1),
// week (7, the first one up to the next Monday) or month (31), each a
// quantity and (unless ViewType is 1) an amount; the numbers not used are
// defined Null so the result always has the columns 01 to 31.
struct TPeriodColumns
{
    QString text;       // in place of "--CommandText1"
    QStringList dates;  // "first=last" day of each period, in column order
    QString error;      // the range's fault; nothing else is set then
};
TPeriodColumns PeriodColumns(const QDate &start, const QDate &endExclusive, int step, int viewType);
// The period number of a generated column ("S_SL07" is 7), 0 for any other.
int PeriodColumnNumber(const QString &fieldName);

// One quantity and one amount column per sale type key (the first ten; the
// numbers beyond the last key are zero columns).
QString SaleTypeColumns(const QStringList &keys);
// A sale type column's number ("S_SL3" is 3), 0 for an amount or other column.
int SaleTypeColumnNumber(const QString &fieldName);

// One quantity and amount column per goods category, counting its
// subcategories (their keys begin with its key), padded with zero columns to ten.
QString CategoryColumns(const QStringList &keys);
// The sales per customer, or per day, with the category columns in between.
QString CategorySalesByCustomer(const QString &columns);
QString CategorySalesByDay(const QString &columns);

// One amount column per receivable adjustment kind, padded to ten.
QString AdjustmentTypeColumns(const QStringList &names);
QString AdjustmentsByCustomer(const QString &columns);

// The sale-type summary's whole SELECT with its two condition lines.
QString SalesByTypeSelect(const QString &columns);

// One stock column (and with ViewType 1 a value column) per warehouse key,
// numbered 0001, 0002, ...; Quantity is the stock expression summed.
QString WarehouseColumns(const QStringList &keys, const QString &quantity, int viewType);
// The warehouse number of a generated stock column ("S_KCSL0002" is 2), 0 for any other.
int WarehouseColumnNumber(const QString &fieldName);

// Every occurrence of Marker (without regard to case) becomes Value.
QString ReplaceMarker(const QString &text, const QString &marker, const QString &value);

// The category analysis' grouping on the second level of the category tree.
QString SecondLevelGrouping(const QString &sqlTemplate);
// The processing pay per category one level below Category ('' the first level).
QString CfPayByCategory(const QString &category);
// Everything below a chosen category, without the category itself.
QString BelowCategoryCondition(const QString &field, const QString &category);

// The balances' cut-off: every GetDate() becomes the quoted end of the range.
QString BalanceCutOff(const QString &sql, const QString &endText);
// The view option's condition of the receivable (Customers) or payable balances.
QString BalanceViewCondition(const QString &option, bool customers);
// The share of an ageing column in the current balance ('' when not above 0).
QString AgeingShareText(double column, double balance);

// A share column's text: Value in percent of Total, rounded to 2 decimals
// ('' when the total is 0).
QString ShareText(double value, double total, const QString &format);
// A return rate in percent: returned of sold, 100 when returned without
// sales, 0 when neither.
double ReturnRate(double returned, double sold);
