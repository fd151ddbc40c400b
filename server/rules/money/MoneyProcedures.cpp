// What a bill moves on the settlement accounts is posted with the bill
// (AccountPosting). Here: the closing of a period, which the server keeps
// whoever writes.
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"

#include <sqlite3.h>

namespace sql {

namespace {

// No bill dated before the start of the current period is saved, changed,
// audited or voided: every bill the change touched is read as it now stands.
// The triggers of the bill tables refuse the rest (a date moved out of a
// closed period, a delete). This hook must see the touched bills before the
// trade rules post them and clear the list: the folders register in the
// order of their names, money before trade.
void refuseClosedPeriod(ProcContext &cx)
{
    // An account set without bills or without closings has nothing to keep.
    if (!cx.account.tableExists(QStringLiteral("QmBalance")) || !cx.account.tableExists(QStringLiteral("lark_touched_bills")))
        return;
    NativeSql native(cx.account.statements());
    const auto closed = native.row(QStringLiteral("SELECT max(NDate) AS NDate FROM QmBalance"));
    if (!closed || closed->value("NDate").isNull())
        return;
    for (const NativeRow &t : native.rows(QStringLiteral("SELECT BillTable, BillGuid FROM lark_touched_bills"))) {
        const QString table = t.value("BillTable").toString().replace(u'"', QStringLiteral("\"\""));
        const auto bill = native.row(
            QStringLiteral("SELECT BillNo, date(NDate) AS NDate FROM \"%1\" WHERE IdenGuid = ?1 "
                           "AND julianday(NDate) < julianday(?2)").arg(table),
            {t.value("BillGuid"), closed->value("NDate")});
        if (bill)
            throw SqlError::userMessage(QStringLiteral("单据%1的日期%2已经结帐，不能再修改")
                                            .arg(bill->text("BillNo"), bill->text("NDate")));
    }
}

// Periods are closed in order, each after the last: a closing not after the
// latest one is refused under the write lock, so that two users closing the
// same month at once, each having read the period's start before the other
// closed it, close it once (the second closing's rows would count the
// period's stock and debts a second time).
void installClosingOrder(sqlite3 *db)
{
    sqlite3_exec(db,
                 "CREATE TEMP TRIGGER IF NOT EXISTS lark_closing_order BEFORE INSERT ON main.QmBalance "
                 "WHEN julianday(NEW.NDate) <= (SELECT julianday(max(NDate)) FROM main.QmBalance) "
                 "BEGIN SELECT lark_bill_refuse('', '本期开始日期为%s，不能重复结帐！', "
                 "(SELECT date(max(NDate)) FROM main.QmBalance)); END;",
                 nullptr, nullptr, nullptr);
}

}  // namespace

void registerMoneyRules(ProcedureRegistry &registry)
{
    registry.addQueries({
        // The latest bill date, which a closing may not leave behind.
        {"QmGetBillMaxNDate", {}, "SELECT coalesce(max(NDate), '1900-01-01 00:00:00') AS NDate FROM StockFlow"},
    });
    registry.addCommitHook(refuseClosedPeriod);
    registry.storeHooks().connectionSetup.push_back(installClosingOrder);
}

}  // namespace sql
