#include "server/rules/trade/BillStateChecks.h"

#include "server/sql/SqlError.h"
#include "server/store/NativeSql.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <tuple>

namespace sql {

namespace {

QString textArg(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)));
}

// lark_bill_refuse(key, fallback, arg1, arg2): stops the statement with the
// account's text of the message key (Chinese), its %s filled in order. The
// text carries the mark of a business message, so the client shows it as
// it stands.
void fnBillRefuse(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QString key = textArg(argv[0]);
    QString text = textArg(argv[1]);
    // An account set without the message keeps the fallback text.
    try {
        NativeSql native(sqlite3_context_db_handle(ctx));
        if (const auto row = native.row(QStringLiteral("SELECT ObjC2052 FROM main.QmMessages WHERE ObjID = ?"), {db::Variant(key)}))
            if (const QString own = row->value("ObjC2052").toString(); !own.isEmpty())
                text = own;
    } catch (const SqlError &) {
    }
    for (int i = 2; i < argc; ++i) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, textArg(argv[i]));
    }
    const QByteArray message = SqlError::userMessageText(text).toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

QStringList columnsOf(NativeSql &native, const QString &table)
{
    QStringList out;
    for (const NativeRow &row : native.rows(QStringLiteral("SELECT lower(name) AS name FROM pragma_table_info(?)"), {db::Variant(table)}))
        out << row.value("name").toString();
    return out;
}

// A customer receipt is changed only within the days its user may change
// receipts in (UserInfo.BillXSPayEditDays, 0 for no limit), counted from
// the day it is dated: past them, what it receives and settles, its void
// and its deletion are refused, whichever way the change comes. A print, or
// an audit of a receipt already posted, still passes.
void installReceiptEditDays(sqlite3 *db, NativeSql &native, const QStringList &tables)
{
    if (!tables.contains(QLatin1String("XSSK"), Qt::CaseInsensitive)
        || !tables.contains(QLatin1String("XSSKMx"), Qt::CaseInsensitive)
        || !columnsOf(native, QStringLiteral("UserInfo")).contains(QLatin1String("billxspayeditdays")))
        return;
    const QString days = QStringLiteral("(SELECT u.BillXSPayEditDays FROM main.UserInfo u "
                                        "WHERE u.UserID = lark_session_user() COLLATE NOCASE)");
    // Past the user's days for a receipt dated %1, numbered %2.
    auto refuse = [&days](const QString &when, const QString &nDate, const QString &billNo) {
        return QStringLiteral("WHEN coalesce(%1, 0) > 0 AND julianday(date('now', 'localtime')) - julianday(date(%2)) >= %1 "
                              "AND (%3) BEGIN SELECT lark_bill_refuse('BillXsPayEditDays', "
                              "'收款单%s已经超过%s天的修改期限，不能再修改或作废！', %4, %1); END; ")
            .arg(days, nDate, when, billNo);
    };
    QStringList changed;
    for (const char *c : {"NDate", "ItemBh", "Fkfs", "AccName", "NoType", "ISOK", "UserVoid", "J_FkJEPay", "J_FkAdvance",
                          "J_FkAdvanceDec", "J_FkSubDec", "J_FkLos", "J_FkVIP", "J_FkJESUM", "J_FkLosSum"})
        changed << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(QLatin1String(c));
    const QString header = QStringLiteral("(SELECT %1 FROM main.XSSK h WHERE h.IdenGuid = %2.BillGuid)");
    QStringList lineChanged;
    for (const char *c : {"BillGuid", "JHNOID", "J_FKJE", "J_FkLos", "NoType"})
        lineChanged << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(QLatin1String(c));
    const QString sql =
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS lark_receipt_days_update BEFORE UPDATE ON main.XSSK ")
        + refuse(changed.join(QLatin1String(" OR ")), QStringLiteral("OLD.NDate"), QStringLiteral("OLD.BillNo"))
        + QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS lark_receipt_days_delete BEFORE DELETE ON main.XSSK ")
        + refuse(QStringLiteral("1"), QStringLiteral("OLD.NDate"), QStringLiteral("OLD.BillNo"))
        // A receipt saved today with its first lines is new, whatever its date.
        + QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS lark_receipt_days_line_insert BEFORE INSERT ON main.XSSKMx ")
        + refuse(header.arg(QLatin1String("date(h.TimeInsert)"), QLatin1String("NEW"))
                     + QStringLiteral(" < date('now', 'localtime')"),
                 header.arg(QLatin1String("h.NDate"), QLatin1String("NEW")),
                 header.arg(QLatin1String("h.BillNo"), QLatin1String("NEW")))
        + QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS lark_receipt_days_line_update BEFORE UPDATE ON main.XSSKMx ")
        + refuse(lineChanged.join(QLatin1String(" OR ")), header.arg(QLatin1String("h.NDate"), QLatin1String("OLD")),
                 header.arg(QLatin1String("h.BillNo"), QLatin1String("OLD")))
        + QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS lark_receipt_days_line_delete BEFORE DELETE ON main.XSSKMx ")
        + refuse(QStringLiteral("1"), header.arg(QLatin1String("h.NDate"), QLatin1String("OLD")),
                 header.arg(QLatin1String("h.BillNo"), QLatin1String("OLD")));
    const QByteArray u = sql.toUtf8();
    sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

void installBillStateChecks(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "lark_bill_refuse", -1, SQLITE_UTF8, nullptr, fnBillRefuse, nullptr, nullptr,
                               nullptr);
    NativeSql native(db);
    QStringList tables;
    for (const NativeRow &row : native.rows(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'")))
        tables << row.value("name").toString();
    // A void bill is never audited: not by an audit that finds it void, nor
    // by one that clears the void and audits at once, whether the change
    // comes from a bill's save, a batch of SQL or a procedure. The triggers
    // live with this connection only, so the account set's file keeps the
    // triggers its schema gives it.
    for (const QString &table : tables) {
        const QStringList cols = columnsOf(native, table);
        if (!cols.contains(QLatin1String("isauditing")) || !cols.contains(QLatin1String("uservoid"))
            || !cols.contains(QLatin1String("billno")))
            continue;
        const QString t = QString(table).replace(u'"', QStringLiteral("\"\""));
        const QString sql = QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS \"lark_state_%1_update\" BEFORE UPDATE OF IsAuditing, UserVoid "
            "ON main.\"%1\" "
            "WHEN coalesce(NEW.IsAuditing, 0) <> 0 AND coalesce(OLD.IsAuditing, 0) = 0 "
            "AND (coalesce(OLD.UserVoid, '') <> '' OR coalesce(NEW.UserVoid, '') <> '') "
            "BEGIN SELECT lark_bill_refuse('QmBillData_AuditBill02', '单据%s已经作废(%s)，不能审核', NEW.BillNo, "
            "coalesce(nullif(NEW.UserVoid, ''), OLD.UserVoid)); END; "
            "CREATE TEMP TRIGGER IF NOT EXISTS \"lark_state_%1_insert\" BEFORE INSERT ON main.\"%1\" "
            "WHEN coalesce(NEW.IsAuditing, 0) <> 0 AND coalesce(NEW.UserVoid, '') <> '' "
            "BEGIN SELECT lark_bill_refuse('QmBillData_AuditBill02', '单据%s已经作废(%s)，不能审核', NEW.BillNo, NEW.UserVoid); END;")
                                .arg(t);
        const QByteArray u = sql.toUtf8();
        sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    }
    // A return never takes back more than its source line gave: the posting
    // that raises the returned quantity of a receipt or a delivery line
    // beyond the line's quantity is refused, and the save with it.
    for (const auto &[table, key, fallback] :
         {std::tuple{"JHMx", "TRI_JHMX_THSL", "%s退货数量超过进货数量！"}, std::tuple{"XSMx", "TRI_XSMX_THSL", "%s退货数量超过销售数量！"}}) {
        if (!tables.contains(QLatin1String(table), Qt::CaseInsensitive))
            continue;
        const QString sql = QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS \"lark_return_%1\" AFTER UPDATE OF S_THSL ON main.\"%1\" "
            "WHEN round(NEW.S_THSL, 4) > round(NEW.S_SL, 4) AND NEW.S_THSL > OLD.S_THSL "
            "BEGIN SELECT lark_bill_refuse('%2', '%3', NEW.Hpbh); END;")
                                .arg(QLatin1String(table), QLatin1String(key), QString::fromUtf8(fallback));
        const QByteArray u = sql.toUtf8();
        sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    }
    // A line that later bills executed, returned or settled stays: what
    // they took of it would have nothing left to stand on.
    for (const auto &[table, when, key, fallback] :
         {std::tuple{"XSMx", "OLD.S_THSL <> 0 OR OLD.S_DepuFin <> 0", "TRI_U_XSMX_1", "%s已经退货或结算，不能删除！"},
          std::tuple{"JHMx", "OLD.S_THSL <> 0", "TRI_U_JHMX_1", "%s已经退货，不能删除！"},
          std::tuple{"XSOrderMx", "OLD.S_JHSL <> 0", "TRI_D_XSORDERMX", "%s已经执行，不能删除！"},
          std::tuple{"JHOrderMx", "OLD.S_JHSL <> 0", "BillJHOrder_ValidDelete1", "此明细已经进货，不能删除！"},
          std::tuple{"XSPickMx", "OLD.S_JHSL <> 0", "TRI_D_XSORDERMX", "%s已经执行，不能删除！"},
          std::tuple{"XSQuoteMx", "OLD.S_OrderSL <> 0", "TRI_D_XSORDERMX", "%s已经执行，不能删除！"}}) {
        if (!tables.contains(QLatin1String(table), Qt::CaseInsensitive))
            continue;
        const QString sql = QStringLiteral(
            "CREATE TEMP TRIGGER IF NOT EXISTS \"lark_executed_%1\" BEFORE DELETE ON main.\"%1\" "
            "WHEN %2 BEGIN SELECT lark_bill_refuse('%3', '%4', OLD.Hpbh); END;")
                                .arg(QLatin1String(table), QLatin1String(when), QLatin1String(key), QString::fromUtf8(fallback));
        const QByteArray u = sql.toUtf8();
        sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    }
    // An order that a posted receipt (payment) took money on ahead stays
    // while that receipt stands: the deposit would stand on nothing, and
    // taking the receipt back would have no order to give it back to.
    if (tables.contains(QLatin1String("lark_posting"), Qt::CaseInsensitive))
        for (const auto &[order, receipt, key, fallback] :
             {std::tuple{"XSOrder", "XSSK", "TRI_D_XSORDER", "订单%s已有收款单%s收取的预收款，不能删除！"},
              std::tuple{"JHOrder", "JHFK", "TRI_D_JHORDER", "订单%s已有付款单%s支付的预付款，不能删除！"}}) {
            if (!tables.contains(QLatin1String(order), Qt::CaseInsensitive)
                || !tables.contains(QLatin1String(receipt), Qt::CaseInsensitive))
                continue;
            const QString paid = QStringLiteral("p.LinkGuid = OLD.IdenGuid AND p.Kind = 'K' AND p.Target = '%1'").arg(QLatin1String(order));
            const QString sql = QStringLiteral(
                "CREATE TEMP TRIGGER IF NOT EXISTS \"lark_paid_%1\" BEFORE DELETE ON main.\"%1\" "
                "WHEN EXISTS (SELECT 1 FROM main.lark_posting p WHERE %2) "
                "BEGIN SELECT lark_bill_refuse('%3', '%4', OLD.BillNo, (SELECT h.BillNo FROM main.lark_posting p "
                "JOIN main.\"%5\" h ON h.IdenGuid = p.BillGuid WHERE %2 ORDER BY p.rowid LIMIT 1)); END;")
                                    .arg(QLatin1String(order), paid, QLatin1String(key), QString::fromUtf8(fallback),
                                         QLatin1String(receipt));
            const QByteArray u = sql.toUtf8();
            sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
        }
    installReceiptEditDays(db, native, tables);
}

}  // namespace sql
