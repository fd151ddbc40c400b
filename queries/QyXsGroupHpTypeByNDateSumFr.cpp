/*
 * Replaces the two queries of the per-customer category report, so that the same category columns
 * are totalled per day.
 */
#include "queries/QyXsGroupHpTypeByNDateSumFr.h"

#include "core/QmPubUtilsText.h"
#include "queries/QySalesSql.h"

QString TQyXsGroupHpTypeByNDateSum::CategoryQuery(const QString &Parent) const
{
    return QStringLiteral("SELECT * FROM HpType Where Parent=") + SQLQuote(Parent);
}

QString TQyXsGroupHpTypeByNDateSum::CategorySelect(const QString &Columns) const
{
    return CategorySalesByDay(Columns);
}
