/*
 * Holds the member card decisions that need no window: some read their answer from the database,
 * the others work on their arguments alone. The two card type functions share one query over types
 * not stopped, and dates are passed as day counts.
 */
#include "retail/MemberCardRules.h"

#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"
#include "retail/RetailTables.h"

#include <QDateTime>

#include <cmath>

namespace {

// The card types in use, in a data set of the caller's.
void openCardTypes(TDataSetQm &ds, retailtables::CardType &type)
{
    OpenSQL(QStringLiteral("Select *  From KhVipCardType Where StopUse=0"), &ds);
    type.Bind(ds);
}

}  // namespace

// Opens its own data set at each call, so a type stopped meanwhile drops out at the next one.
QStringList MemberCardTypes()
{
    QStringList types;
    TDataSetQm ds(nullptr, QStringLiteral("SQLCardTypes"));
    retailtables::CardType type;
    openCardTypes(ds, type);
    for (ds.First(); !ds.Eof(); ds.Next())
        types << type.ItemBh.trimmed();
    return types;
}

QString DefaultMemberCardType()
{
    TDataSetQm ds(nullptr, QStringLiteral("SQLCardTypes"));
    retailtables::CardType type;
    openCardTypes(ds, type);
    // The first flagged row wins, even if several are marked.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (type.DefaID.flag())
            return type.ItemBh.trimmed();
    return QString();
}

QString AccountNameOfType(int AccType)
{
    // IdenCol decides which account comes first.
    return GetSQLValue(QStringLiteral("SELECT ItemName FROM Item_Account Where AccType=:P1 Order By IdenCol"), {AccType},
                       QStringLiteral("ItemName"))
        .toString()
        .trimmed();
}

double TopUpGift(double Amount)
{
    if (Amount <= 0)
        return 0;
    // The maximum is over gifts, not thresholds: with tiers 100 giving 50 and 200 giving 30, an
    // amount of 250 gets 50.
    return GetSQLValue(QStringLiteral("SELECT Max(J_Gift) as J_Gift FROM KHVIPSaveGift Where J_JE<=:P1"), {Amount},
                       QStringLiteral("J_Gift"))
        .toDouble();
}

bool TopUpOverLimit(double Amount, double Limit)
{
    return Limit > 0 && Amount > Limit;
}

bool IsNotIssued(double VIPOut)
{
    return VIPOut <= 2;  // 1900-01-01 is day 2 of the calendar the dates count from
}

double AddMonthsToDays(double Days, int Months)
{
    const QDateTime at = db::daysToDateTime(Days);
    // A day the target month lacks becomes its last day: 31 January plus one month is 28 or 29
    // February. The time of day stays.
    return db::dateTimeToDays(QDateTime(at.date().addMonths(Months), at.time()));
}

bool MemberDataLocked(bool acVIPOut, bool Issued, const QString &Shop, const QString &OperatorShop, bool TransactionMode)
{
    // The shop test applies only when both shops are known.
    return !acVIPOut || (Issued && !Shop.isEmpty() && !OperatorShop.isEmpty() && Shop != OperatorShop) || TransactionMode;
}
