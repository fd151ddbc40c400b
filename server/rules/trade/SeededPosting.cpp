// The bills among the rows the server writes itself: a new account set's
// initial rows, and the rows an upgrade adds or asks to post again.
#include "server/rules/trade/BillPosting.h"
#include "server/sql/SqlError.h"
#include "server/store/NativeSql.h"

#include <QList>

#include <sqlite3.h>

#include <utility>

namespace sql {

namespace {

void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw SqlError(msg + QStringLiteral(" in: ") + QLatin1String(sql));
    }
}

}  // namespace

// Bills among the initial rows are posted like saved ones, and so are the
// bills an upgrade posts again to set right what an earlier version posted.
// An older folder that gains the bill tables may lack what the demo bills
// name (its warehouses were made before): a bill that cannot post is left as
// it was rather than stop the upgrade, and the others post each on its own.
void postSeededBills(sqlite3 *db, bool upgrading)
{
    if (!NativeSql(db).row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'lark_touched_bills' COLLATE NOCASE")))
        return;
    if (!upgrading) {
        postTouchedBills(db, QString());
        return;
    }
    exec(db, "SAVEPOINT lark_seed_posting");
    try {
        postTouchedBills(db, QString());
        exec(db, "RELEASE lark_seed_posting");
        return;
    } catch (const std::exception &) {
        exec(db, "ROLLBACK TO lark_seed_posting");
    }
    QList<std::pair<QString, QString>> bills;
    {
        NativeSql native(db);
        for (const NativeRow &row : native.rows(QStringLiteral("SELECT BillTable, BillGuid FROM lark_touched_bills ORDER BY rowid")))
            bills.append({row.value("BillTable").toString(), row.value("BillGuid").toString()});
    }
    exec(db, "DELETE FROM lark_touched_bills");
    for (const auto &[table, guid] : bills) {
        exec(db, "SAVEPOINT lark_seed_bill");
        try {
            // Posted whole, as the change that noted it would have.
            NativeSql native(db);
            native.exec(QStringLiteral("INSERT INTO lark_touched_bills (BillTable, BillGuid) VALUES (?, ?)"),
                        {db::Variant(table), db::Variant(guid)});
            native.exec(QStringLiteral("INSERT OR IGNORE INTO lark_touched_lines (BillGuid, LineGuid) VALUES (?, '')"),
                        {db::Variant(guid)});
            postTouchedBills(db, QString());
        } catch (const std::exception &e) {
            qWarning("larksrv: bill %s of %s is not posted: %s", qPrintable(guid), qPrintable(table), e.what());
            exec(db, "ROLLBACK TO lark_seed_bill");
            exec(db, "DELETE FROM lark_touched_bills");
        }
        exec(db, "RELEASE lark_seed_bill");
    }
    exec(db, "RELEASE lark_seed_posting");
}

}  // namespace sql
