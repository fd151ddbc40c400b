// Emptying an account set: every bill and everything posting derived from
// bills goes; what the clerk chose to keep stays, and what he chose to carry
// over (stock, what partners owe, card balances and points) becomes the new
// start's opening figures. The data management window asks for it by updating
// the one row of QmTriCleaData; the work runs here, at the end of that
// update's transaction.
#include "server/rules/admin/AccountEmptying.h"

#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace sql {

namespace {

struct Keep
{
    QString begin;
    bool base = true, goods = true, bom = true, purchaseOrders = true, salesOrders = true, stock = true, prices = true;
    bool receivables = true, payables = true, cards = true, points = false, storedValue = false;
};

// What the boxes keep depends on the boxes above them: nothing of the goods
// stays without the base data, nothing built on the goods without the goods,
// whatever a client sent.
Keep readChoices(NativeSql &native)
{
    const auto row = native.row(QStringLiteral(
        "SELECT BeginDate, CleaType, IsSaveHpdan, IsSaveBom, IsSaveJHOrder, IsSaveXSOrder, IsSaveKc, IsSavePrice, "
        "IsSaveAcc1, IsSaveAcc2, IsSaveVipCards, IsSaveVipJf, IsSaveVipJe FROM QmTriCleaData LIMIT 1"));
    if (!row)
        throw SqlError::userMessage(QStringLiteral("没有清空帐套的设置"));
    Keep k;
    const QDate begin = QDate::fromString(row->text("BeginDate").left(10), QStringLiteral("yyyy-MM-dd"));
    if (!begin.isValid())
        throw SqlError::userMessage(QStringLiteral("帐套启用日期不正确: %1").arg(row->text("BeginDate")));
    k.begin = begin.toString(QStringLiteral("yyyy-MM-dd"));
    const QString type = row->text("CleaType");
    if (type.compare(QLatin1String("QmSYSDEVCLEA"), Qt::CaseInsensitive) == 0)
        k.base = true;
    else if (type.compare(QLatin1String("QmCLEAALL"), Qt::CaseInsensitive) == 0)
        k.base = false;
    else
        throw SqlError::userMessage(QStringLiteral("清空方式不正确: %1").arg(type));
    auto flag = [&](const char *column) { return row->value(column).toInt() != 0; };
    k.goods = k.base && flag("IsSaveHpdan");
    k.bom = k.goods && flag("IsSaveBom");
    k.purchaseOrders = k.goods && flag("IsSaveJHOrder");
    k.salesOrders = k.goods && flag("IsSaveXSOrder");
    k.stock = k.goods && flag("IsSaveKc");
    k.prices = k.goods && flag("IsSavePrice");
    k.receivables = k.base && flag("IsSaveAcc1");
    k.payables = k.base && flag("IsSaveAcc2");
    k.cards = flag("IsSaveVipCards");
    k.points = k.cards && flag("IsSaveVipJf");
    k.storedValue = k.cards && flag("IsSaveVipJe");
    return k;
}

QString quoted(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Bills are found by their shape, so that a bill family added later goes too:
// a table of bill lines has a BillGuid column, and its header is the table
// whose name it extends by "Mx". What posting keeps of bills goes with them.
QSet<QString> billTables(NativeSql &native)
{
    QSet<QString> lines;
    for (const NativeRow &r : native.rows(QStringLiteral(
             "SELECT m.name FROM main.sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' "
             "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'BillGuid' COLLATE NOCASE)")))
        lines.insert(r.text("name"));
    QSet<QString> out = lines;
    for (const NativeRow &r : native.rows(QStringLiteral(
             "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))) {
        const QString name = r.text("name");
        for (const QString &l : lines)
            if (l.compare(name + QLatin1String("Mx"), Qt::CaseInsensitive) == 0)
                out.insert(name);
    }
    for (const char *t : {"KHVIPSave", "PD", "Khysmx", "Gysyfmx", "khdanQc", "GysdanQc", "InventoryCur",
                          "InventoryCurRag", "InventoryTmp", "QmBalanceStock", "QmBalancePartner", "QmPayment",
                          "QmTriDaySum", "QmSMSTmp", "lark_bill_numbers", "lark_empty_request"})
        out.insert(QLatin1String(t));
    return out;
}

bool named(const QString &table, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes) {
        const QString prefix = QLatin1String(p);
        if (table.compare(prefix, Qt::CaseInsensitive) == 0 || table.compare(prefix + QLatin1String("Mx"), Qt::CaseInsensitive) == 0
            || table.compare(prefix + QLatin1String("Rag"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The bill-shaped tables that are not bills, or that a box keeps.
bool keptBillTable(const QString &table, const Keep &k)
{
    // Stock is kept or emptied with the stock, below.
    if (table.compare(QLatin1String("InventoryQc"), Qt::CaseInsensitive) == 0)
        return true;
    // The commission rates are settings in a bill's form.
    if (named(table, {"XSTcRate"}))
        return true;
    if (k.bom && named(table, {"HpListStru", "HpWorkLine"}))
        return true;
    if (k.purchaseOrders && named(table, {"JHOrder"}))
        return true;
    if (k.salesOrders && named(table, {"XSOrder"}))
        return true;
    return false;
}

// Schema statements are run once each and not kept among the prepared ones.
void ddl(NativeSql &native, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(native.db(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw SqlError(QStringLiteral("%1: %2").arg(text, sql.left(200)));
    }
}

void exists(NativeSql &native, const QString &table, const QString &statement, const std::vector<db::Variant> &values = {})
{
    const auto found = native.row(QStringLiteral("SELECT 1 AS x FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                                  {db::Variant(table)});
    if (found)
        native.exec(statement, values);
}

void emptyAccountSet(NativeSql &native, const Keep &k)
{
    // What partners owe, by kind (0 owed, 1 advance, 5 deposit), read before
    // the open items go.
    native.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_empty_owed "
                               "(Side INTEGER, PartnerGuid TEXT, NType INTEGER, Amount REAL)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_empty_owed"));
    if (k.receivables)
        native.exec(QStringLiteral("INSERT INTO temp.lark_empty_owed SELECT 0, k.IdenGuid, y.NoType, round(sum(y.J_JEWF), 2) "
                                   "FROM Khysmx y JOIN Khdan k ON k.ItemBh = y.ItemBh GROUP BY k.IdenGuid, y.NoType "
                                   "HAVING round(sum(y.J_JEWF), 2) <> 0"));
    if (k.payables)
        native.exec(QStringLiteral("INSERT INTO temp.lark_empty_owed SELECT 1, g.IdenGuid, y.NoType, round(sum(y.J_JEWF), 2) "
                                   "FROM Gysyfmx y JOIN Gysdan g ON g.ItemBh = y.ItemBh GROUP BY g.IdenGuid, y.NoType "
                                   "HAVING round(sum(y.J_JEWF), 2) <> 0"));

    // The rows go as they are: no posting undone, no guard of a closed
    // period, no line giving back to an order that stays. The triggers come
    // back unchanged before the openings are entered.
    std::vector<QString> triggers;
    // The connection's own checks on bill tables are temporary triggers.
    for (const char *schema : {"main", "temp"})
        for (const NativeRow &r : native.rows(
                 QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'trigger'").arg(QLatin1String(schema)))) {
            QString sql = r.value("sql").toString();
            // The catalogue of temporary objects keeps their text without
            // the word that made them temporary.
            static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                                   QRegularExpression::CaseInsensitiveOption);
            if (qstrcmp(schema, "temp") == 0)
                sql.replace(create, QStringLiteral("CREATE TEMP TRIGGER"));
            triggers.push_back(sql);
            ddl(native, QStringLiteral("DROP TRIGGER %1.%2").arg(QLatin1String(schema), quoted(r.text("name"))));
        }

    for (const QString &table : billTables(native))
        if (!keptBillTable(table, k))
            exists(native, table, QStringLiteral("DELETE FROM main.%1").arg(quoted(table)));

    // Stock carried over becomes the opening stock, row for row at the value
    // it stands at, entered below as the opening window enters it; serial
    // numbers and colour/size stock in store stay, those gone out go.
    native.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_empty_stock (Ckbh TEXT, Hpbh TEXT, HpUnitName TEXT, "
                               "Scpc TEXT, Scpc2 TEXT, SCDate TEXT, BZDate TEXT, S_KCSL REAL, J_KCJE REAL, Cost_Price REAL)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_empty_stock"));
    native.exec(QStringLiteral("INSERT INTO temp.lark_empty_stock SELECT i.Ckbh, i.Hpbh, coalesce(h.HpUnit, '') AS HpUnitName, "
                               "i.Scpc, i.Scpc2, i.SCDate, i.BZDate, i.S_KCSL, i.J_KCJE, i.Cost_Price FROM Inventory i "
                               "LEFT JOIN Hpdan h ON h.Hpbh = i.Hpbh WHERE ?1 <> 0 AND (i.S_KCSL <> 0 OR i.J_KCJE <> 0)"),
                {db::Variant(k.stock ? 1 : 0)});
    for (const char *t : {"InventoryQc", "Inventory"})
        native.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    if (k.stock) {
        native.exec(QStringLiteral("DELETE FROM InventoryRag WHERE S_KCSL = 0"));
        native.exec(QStringLiteral("DELETE FROM InvenSil WHERE InvState <> 0"));
        native.exec(QStringLiteral("UPDATE InvenSil SET LinkGuid = NULL"));
    } else {
        for (const char *t : {"InventoryRag", "InvenSil"})
            native.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }

    if (!k.prices)
        for (const char *t : {"Price_Kh", "Price_Gys"})
            native.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    if (!k.bom)
        for (const char *t : {"HpListStru", "HpListStruMx", "HpWorkLine", "HpWorkLineMx"})
            exists(native, QLatin1String(t), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    if (!k.goods)
        for (const char *t : {"HpdanBarcode", "HpdanUnit", "HpPrice", "HPKhType", "Hpdan"})
            exists(native, QLatin1String(t), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));

    // Partners: without the base data only the walk-in customer and the
    // special rows stay (and the members, when their box keeps them).
    if (!k.base) {
        native.exec(QStringLiteral("DELETE FROM Khdan WHERE ItemType <= 10 AND upper(ItemBh) <> 'POS8866' AND (ItemType <> 8 OR ?1 = 0)"),
                    {db::Variant(k.cards ? 1 : 0)});
        native.exec(QStringLiteral("DELETE FROM Gysdan WHERE ItemType <= 10"));
    }
    if (!k.cards) {
        native.exec(QStringLiteral("DELETE FROM Khdan WHERE ItemType = 8"));
        native.exec(QStringLiteral("DELETE FROM QmCoupon"));
    }
    for (const char *t : {"KhdanCont", "KhdanCare"})
        native.exec(QStringLiteral("DELETE FROM %1 WHERE ParentGuid NOT IN (SELECT IdenGuid FROM Khdan)").arg(QLatin1String(t)));
    native.exec(QStringLiteral("DELETE FROM KhdanAddr WHERE LinkGuid NOT IN (SELECT IdenGuid FROM Khdan)"));
    native.exec(QStringLiteral("UPDATE Khdan SET LastSaleBillNo = ''"));
    // A card's points and stored value carried over are its new opening
    // figures; what is not carried starts from nothing.
    native.exec(k.points ? QStringLiteral("UPDATE Khdan SET JFQC = JFSum, JFAdd = 0, JFDec = 0")
                         : QStringLiteral("UPDATE Khdan SET JFQC = 0, JFAdd = 0, JFDec = 0, JFSum = 0"));
    native.exec(k.storedValue
                    ? QStringLiteral("UPDATE Khdan SET J_VIPQC = J_VIPJE, J_VIPAdd = 0, J_VIPGift = 0, J_VIPDec = 0")
                    : QStringLiteral("UPDATE Khdan SET J_VIPQC = 0, J_VIPAdd = 0, J_VIPGift = 0, J_VIPDec = 0, J_VIPJE = 0"));

    // The money in the tills and banks does not go with the bills: with the
    // base data kept, each account opens at its balance.
    native.exec(k.base ? QStringLiteral("UPDATE Item_Account SET J_QCJE = J_JESUM, J_JE = 0")
                       : QStringLiteral("UPDATE Item_Account SET J_QCJE = 0, J_JE = 0, J_JESUM = 0"));

    native.exec(QStringLiteral("DELETE FROM QmBalance"));

    for (const QString &sql : triggers)
        ddl(native, sql);

    // The new start closes nothing: it is the only date.
    native.exec(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES (?1)"), {db::Variant(k.begin + QLatin1String(" 00:00:00"))});

    // The openings through their own triggers, as the opening windows enter
    // them: each becomes an open item of its partner.
    native.exec(QStringLiteral("INSERT INTO khdanQc (GysIdenGuid, NDate, NType, J_JE, J_JEWF, Remark) "
                               "SELECT PartnerGuid, ?1, NType, Amount, Amount, '清空帐套结转' FROM temp.lark_empty_owed WHERE Side = 0"),
                {db::Variant(k.begin)});
    native.exec(QStringLiteral("INSERT INTO GysdanQc (GysIdenGuid, NDate, NType, J_JE, J_JEWF, Remark) "
                               "SELECT PartnerGuid, ?1, NType, Amount, Amount, '清空帐套结转' FROM temp.lark_empty_owed WHERE Side = 1"),
                {db::Variant(k.begin)});
    native.exec(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, Scpc, Scpc2, SCDate, BZDate, S_KCQC, D_DJ, J_JE, "
                               "S_KCSL, D_Cost_Price, J_KCJE) SELECT Ckbh, Hpbh, HpUnitName, Scpc, Scpc2, SCDate, BZDate, S_KCSL, "
                               "Cost_Price, J_KCJE, S_KCSL, Cost_Price, J_KCJE FROM temp.lark_empty_stock"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_empty_owed"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_empty_stock"));
}

}  // namespace

void emptyAccountSetOnRequest(ProcContext &cx)
{
    if (!cx.account.tableExists(QStringLiteral("lark_empty_request")))
        return;
    NativeSql native(cx.account.statements());
    if (!native.row(QStringLiteral("SELECT 1 AS x FROM lark_empty_request LIMIT 1")))
        return;
    const Keep keep = readChoices(native);
    emptyAccountSet(native, keep);
}

}  // namespace sql
