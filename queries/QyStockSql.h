#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The SELECT of the stock movement summary, free of any window: one LEFT JOIN
// sub-select per kind of movement over the goods, and the balances worked
// back from the current stock (the opening one less every movement from the
// period's start on, the closing one less every movement from its end on).

struct TQyStockConditions
{
    QString start;        // A.NDate>=... (D), the period's start
    QString endQuoted;    // the quoted exclusive end (E)
    QString other;        // the other conditions (O), '' none
    QString goods;        // the goods conditions (G) without the kind rule, '' none
    bool rag = false;     // per colour and size
    bool warehouseView = false;    // the stock of every warehouse beside the goods
    QString warehousePivot;        // its pivot columns ('' none)
    QString saleTypePivotOrder;    // the sale-type pivot of the open sales orders ('' none)
    QString saleTypePivotSales;    // and of the sales
    QStringList pivotNames;        // every generated pivot column, in order
};

struct TQyStockSql
{
    QString sql;
    // One "IsNull(column,0)<>0" term per generated column, joined by " or ".
    QString kcExp;
};

// The movement kinds of the summary, by alias, in the order of their columns.
QStringList StockGroupAliases();
TQyStockSql BuildStockSql(const TQyStockConditions &c);
// The condition of the "ViewOption" row for its value ("1" to "4"; any other
// value "1=1").
QString StockViewOption(const QString &value, const QString &kcExp);
// The detail query a movement column drills into, and the bill kind it sets
// (0 none); '' when the column has none.
struct TStockDrill
{
    QString dataSet;
    int billNaID = 0;
    int transfer = 0;  // 1 the warehouse sends (ZCDec), 2 it receives (ZCAdd)
};
TStockDrill StockDrillOf(const QString &field);
