// The two jobs of the data management window that take bills out of an
// account set and keep its figures standing.
//
// Emptying: every bill and everything posting derived from bills goes; what
// the clerk chose to keep stays, and what he chose to carry over (stock, what
// partners owe, card balances and points) becomes the new start's opening
// figures. The window asks for it by updating the one row of QmTriCleaData;
// the work runs at the end of that update's transaction.
//
// Closing off: the bills before a closed period's end go and what they moved
// becomes the openings, so that stock, open items, accounts and cards stand as
// they stood and the bills that stay can still be changed against them.
#include "server/rules/admin/AccountDataJobs.h"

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

// Bills are found by their shape, so that a bill family added later goes too:
// a table of bill lines has a BillGuid column, and its header is the table
// whose name it extends by "Mx".
struct BillShapes
{
    QSet<QString> lines, headers;
};

BillShapes billShapes(NativeSql &native)
{
    BillShapes out;
    QSet<QString> lineKeys;
    for (const NativeRow &r : native.rows(QStringLiteral(
             "SELECT m.name FROM main.sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' "
             "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'BillGuid' COLLATE NOCASE)"))) {
        out.lines.insert(r.text("name"));
        lineKeys.insert(r.text("name").toLower());
    }
    for (const NativeRow &r : native.rows(QStringLiteral(
             "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")))
        if (lineKeys.contains(r.text("name").toLower() + QLatin1String("mx")))
            out.headers.insert(r.text("name"));
    return out;
}

// Every table that holds bills or what posting keeps of them.
QSet<QString> billTables(NativeSql &native)
{
    const BillShapes shapes = billShapes(native);
    QSet<QString> out = shapes.lines + shapes.headers;
    for (const char *t : {"KHVIPSave", "PD", "Khysmx", "Gysyfmx", "khdanQc", "GysdanQc", "InventoryCur",
                          "InventoryCurRag", "InventoryTmp", "QmBalanceStock", "QmBalancePartner", "QmPayment",
                          "QmTriDaySum", "QmSMSTmp", "lark_bill_numbers", "lark_empty_request", "lark_price_base"})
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

void execIfTable(NativeSql &native, const QString &table, const QString &statement, const std::vector<db::Variant> &values = {})
{
    const auto found = native.row(QStringLiteral("SELECT 1 AS x FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                                  {db::Variant(table)});
    if (found)
        native.exec(statement, values);
}

// Every trigger of the account set and the connection's own checks on its
// tables (temporary triggers), taken off while a job moves rows as they are,
// and put back unchanged. A failure rolls the schema back with the rest.
class TriggersOff
{
public:
    explicit TriggersOff(NativeSql &native) : m_native(native)
    {
        static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (const char *schema : {"main", "temp"})
            for (const NativeRow &r : native.rows(
                     QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'trigger'").arg(QLatin1String(schema)))) {
                QString sql = r.value("sql").toString();
                // The catalogue of temporary objects keeps their text without
                // the word that made them temporary.
                if (qstrcmp(schema, "temp") == 0)
                    sql.replace(create, QStringLiteral("CREATE TEMP TRIGGER"));
                m_sql.push_back(sql);
                ddl(native, QStringLiteral("DROP TRIGGER %1.%2").arg(QLatin1String(schema), quotedName(r.text("name"))));
            }
    }
    void restore()
    {
        for (const QString &sql : m_sql)
            ddl(m_native, sql);
        m_sql.clear();
    }

private:
    NativeSql &m_native;
    std::vector<QString> m_sql;
};

// The partners' kept balances summed again from the open items a job moved
// with the triggers off.
void sumPartnerDue(NativeSql &native)
{
    native.exec(QStringLiteral("DELETE FROM lark_partner_due"));
    native.exec(QStringLiteral("INSERT INTO lark_partner_due (Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit) "
                               "SELECT Ledger, ItemBh, J_Opening, J_Due, J_Advance, J_Deposit FROM lark_partner_due_summed"));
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
    TriggersOff triggers(native);

    for (const QString &table : billTables(native))
        if (!keptBillTable(table, k))
            execIfTable(native, table, QStringLiteral("DELETE FROM main.%1").arg(quotedName(table)));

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
            execIfTable(native, QLatin1String(t), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    if (!k.goods)
        for (const char *t : {"HpdanBarcode", "HpdanUnit", "HpPrice", "HPKhType", "Hpdan"})
            execIfTable(native, QLatin1String(t), QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));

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

    triggers.restore();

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
    sumPartnerDue(native);
}

// ---- closing off ------------------------------------------------------------

// Documents that later bills execute or that are settings in a bill's form:
// a closing off keeps them whatever their date (their own clearing is the
// clearing of old documents).
bool keptByClosingOff(const QString &header)
{
    static const char *const kept[] = {"XSOrder",  "JHOrder",     "XSQuote",   "JhQuote",       "XSPick",
                                       "PSPromotion", "XSTcRate", "HpListStru", "HpWorkLine",   "PDMachining",
                                       "CsMachining", "CsMachProject", "PEMachining", "PD", "PSRequisition"};
    for (const char *k : kept)
        if (header.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasColumn(NativeSql &native, const QString &table, const char *column)
{
    return native.row(QStringLiteral("SELECT 1 AS x FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"),
                      {db::Variant(table), db::Variant(QLatin1String(column))})
        .has_value();
}

// The bills dated before the day that go: every bill of a posting kind, but
// one whose lines a bill that stays executes (its posting would have nothing
// to give back to), and so on down the chain.
void chooseCarriedBills(NativeSql &native, const QString &day)
{
    native.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_carried (IdenGuid TEXT PRIMARY KEY, HeaderTable TEXT)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_carried"));
    for (const QString &t : billShapes(native).headers) {
        if (keptByClosingOff(t) || !hasColumn(native, t, "NDate") || !hasColumn(native, t, "IdenGuid"))
            continue;
        native.exec(QStringLiteral("INSERT OR IGNORE INTO temp.lark_carried SELECT IdenGuid, ?2 FROM main.%1 "
                                   "WHERE julianday(NDate) < julianday(?1)")
                        .arg(quotedName(t)),
                    {db::Variant(day), db::Variant(t)});
    }
    QStringList targets;
    for (const NativeRow &r : native.rows(QStringLiteral(
             "SELECT DISTINCT substr(Target, 1, instr(Target, '.') - 1) AS T FROM lark_posting WHERE Kind = 'O' AND instr(Target, '.') > 0")))
        if (hasColumn(native, r.text("T"), "IdenGuid"))
            targets << r.text("T");
    for (bool changed = true; changed;) {
        changed = false;
        for (const QString &t : targets) {
            const QString bill = hasColumn(native, t, "BillGuid") ? QStringLiteral("l.BillGuid") : QStringLiteral("l.IdenGuid");
            native.exec(QStringLiteral("DELETE FROM temp.lark_carried WHERE IdenGuid IN (SELECT %2 FROM main.%1 l "
                                       "JOIN lark_posting p ON p.LinkGuid = l.IdenGuid AND p.Kind = 'O' AND p.Target LIKE ?1 "
                                       "WHERE p.BillGuid NOT IN (SELECT IdenGuid FROM temp.lark_carried))")
                            .arg(quotedName(t), bill),
                        {db::Variant(t + QLatin1String(".%"))});
            changed = changed || sqlite3_changes(native.db()) > 0;
        }
    }
}

// What the bills that go moved becomes the openings, so that every figure
// stands as it stood: the stock, what partners owe, the accounts, the cards.
void foldIntoOpenings(NativeSql &native)
{
    const QString carried = QStringLiteral("(SELECT IdenGuid FROM temp.lark_carried)");
    // Stock by batch: added to the batch's first opening row, or a new one.
    native.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_carried_stock (Ckbh TEXT, Hpbh TEXT, Scpc TEXT, Scpc2 TEXT, "
                               "Qty REAL, Amount REAL)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_carried_stock"));
    native.exec(QStringLiteral("INSERT INTO temp.lark_carried_stock SELECT Ckbh, Hpbh, Scpc, Scpc2, sum(Qty), sum(Amount) "
                               "FROM lark_posting WHERE Kind = 'I' AND BillGuid IN %1 GROUP BY Ckbh, Hpbh, Scpc, Scpc2")
                    .arg(carried));
    const QString sameBatch = QStringLiteral("q.Ckbh = c.Ckbh AND q.Hpbh = c.Hpbh AND q.Scpc = c.Scpc AND q.Scpc2 = c.Scpc2");
    native.exec(QStringLiteral("UPDATE InventoryQc SET "
                               "S_KCQC = round(S_KCQC + (SELECT c.Qty FROM temp.lark_carried_stock c WHERE %1), 4), "
                               "J_JE = round(J_JE + (SELECT c.Amount FROM temp.lark_carried_stock c WHERE %1), 2) "
                               "WHERE rowid IN (SELECT min(rowid) FROM InventoryQc GROUP BY Ckbh, Hpbh, Scpc, Scpc2) "
                               "AND EXISTS (SELECT 1 FROM temp.lark_carried_stock c WHERE %1)")
                    .arg(QString(sameBatch).replace(QLatin1String("q."), QLatin1String("InventoryQc."))));
    native.exec(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, Scpc, Scpc2, S_KCQC, J_JE, D_DJ, IdenCol) "
                               "SELECT c.Ckbh, c.Hpbh, coalesce((SELECT h.HpUnit FROM Hpdan h WHERE h.Hpbh = c.Hpbh), ''), c.Scpc, "
                               "c.Scpc2, round(c.Qty, 4), round(c.Amount, 2), CASE WHEN c.Qty <> 0 THEN round(c.Amount / c.Qty, 4) "
                               "ELSE 0 END, (SELECT coalesce(max(IdenCol), 0) FROM InventoryQc) + row_number() OVER () "
                               "FROM temp.lark_carried_stock c WHERE NOT EXISTS (SELECT 1 FROM InventoryQc q WHERE %1)")
                    .arg(sameBatch));
    native.exec(QStringLiteral("UPDATE InventoryQc SET D_DJ = CASE WHEN S_KCQC <> 0 THEN round(J_JE * 1.0 / S_KCQC, 4) ELSE D_DJ END"));

    // An open item of a bill that goes becomes an opening item of the same
    // key, so that bills that stay and settled it find it; one settled
    // entirely by bills that go goes with them.
    // An opening item keeps the kind of money taken ahead when it is one, as
    // the opening items' own triggers give it.
    for (const auto &[items, openings, partners, kind] :
         {std::tuple{"Khysmx", "khdanQc", "Khdan", "CASE NoType WHEN 1 THEN 5 WHEN 5 THEN 6 ELSE 0 END"},
          std::tuple{"Gysyfmx", "GysdanQc", "Gysdan", "CASE NoType WHEN 1 THEN 3 ELSE 0 END"}}) {
        // An opening item that bills which go settled keeps what they
        // settled as its own settled part, as an item folded below does.
        native.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(J_JEFK + c.Amount, 2), J_JEWF = round(J_JEWF - c.Amount - c.Amount2, 2) "
                                   "FROM (SELECT LinkGuid, sum(Amount) AS Amount, sum(Amount2) AS Amount2 FROM lark_posting "
                                   "WHERE Kind = 'K' AND Target = '%2' AND BillGuid IN %3 GROUP BY LinkGuid) c "
                                   "WHERE c.LinkGuid = %1.IdenGuid")
                        .arg(QLatin1String(openings), QLatin1String(items), carried));
        const QString settledByKept =
            QStringLiteral("coalesce((SELECT sum(p.Amount) FROM lark_posting p WHERE p.Kind = 'K' AND p.Target = '%1' "
                           "AND p.LinkGuid = y.IdenGuid AND p.BillGuid NOT IN %2), 0)")
                .arg(QLatin1String(items), carried);
        const QString lostByKept = QString(settledByKept).replace(QLatin1String("sum(p.Amount)"), QLatin1String("sum(p.Amount2)"));
        const QString ofCarried = QStringLiteral("y.IdenGuid IN (SELECT LinkGuid FROM lark_posting WHERE Kind = 'A' "
                                                 "AND Target = '%1' AND BillGuid IN %2)")
                                      .arg(QLatin1String(items), carried);
        native.exec(QStringLiteral("DELETE FROM %1 WHERE IdenGuid IN (SELECT y.IdenGuid FROM %1 y WHERE %2 AND y.J_JEWF = 0 "
                                   "AND %3 = 0 AND %4 = 0)")
                        .arg(QLatin1String(items), ofCarried, settledByKept, lostByKept));
        native.exec(QStringLiteral("INSERT INTO %1 (GysIdenGuid, NDate, NType, J_JE, J_JEFK, J_JEWF, Remark, IdenCol, IdenGuid) "
                                   "SELECT k.IdenGuid, y.NDate, y.NoType, y.J_JEHSSUM, round(y.J_JEFK - %3, 2), y.J_JEWF, "
                                   "y.BillNo, (SELECT coalesce(max(IdenCol), 0) FROM %1) + row_number() OVER (), y.IdenGuid "
                                   "FROM %2 y JOIN %4 k ON k.ItemBh = y.ItemBh WHERE %5")
                            .arg(QLatin1String(openings), QLatin1String(items), settledByKept, QLatin1String(partners), ofCarried));
        native.exec(QStringLiteral("UPDATE %1 SET BillType = %3, BillTable = '%2' WHERE IdenGuid IN (SELECT IdenGuid FROM %2) "
                                   "AND (BillType <> %3 OR BillTable <> '%2')")
                        .arg(QLatin1String(items), QLatin1String(openings), QLatin1String(kind)));
    }

    // A customer's price a delivery that goes set: where deliveries that stay
    // price it too, taking them all back leaves the price the old ones set;
    // where none does, the price list simply stands.
    native.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_carried_price (ItemBh TEXT, Hpbh TEXT, Unit TEXT, Amount REAL, "
                               "Amount2 REAL, Kept INTEGER)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_carried_price"));
    native.exec(QStringLiteral(
                    "INSERT INTO temp.lark_carried_price SELECT p.Target, p.Hpbh, p.Scpc, p.Amount, p.Amount2, "
                    "EXISTS (SELECT 1 FROM lark_posting k WHERE k.Kind = 'P' AND k.Target = p.Target AND k.Hpbh = p.Hpbh "
                    "AND k.Scpc = p.Scpc AND k.BillGuid NOT IN %1) FROM lark_posting p WHERE p.Kind = 'P' AND p.rowid = "
                    "(SELECT l.rowid FROM lark_posting l JOIN XS x ON x.IdenGuid = l.BillGuid WHERE l.Kind = 'P' "
                    "AND l.Target = p.Target AND l.Hpbh = p.Hpbh AND l.Scpc = p.Scpc AND l.BillGuid IN %1 "
                    "ORDER BY x.NDate DESC, l.rowid DESC LIMIT 1)")
                    .arg(carried));
    native.exec(QStringLiteral("INSERT OR REPLACE INTO lark_price_base (ItemBh, Hpbh, HpUnitName, Existed, D_Price, D_PriceTax, "
                               "D_PriceCurr) SELECT c.ItemBh, c.Hpbh, c.Unit, 1, c.Amount, c.Amount2, coalesce((SELECT k.D_PriceCurr "
                               "FROM Price_Kh k WHERE k.ItemBh = c.ItemBh AND k.Hpbh = c.Hpbh AND k.HpUnitName = c.Unit), 0) "
                               "FROM temp.lark_carried_price c WHERE c.Kept"));
    native.exec(QStringLiteral("DELETE FROM lark_price_base WHERE EXISTS (SELECT 1 FROM temp.lark_carried_price c WHERE NOT c.Kept "
                               "AND c.ItemBh = lark_price_base.ItemBh AND c.Hpbh = lark_price_base.Hpbh "
                               "AND c.Unit = lark_price_base.HpUnitName)"));
    native.exec(QStringLiteral("DELETE FROM temp.lark_carried_price"));

    native.exec(QStringLiteral("UPDATE Item_Account SET J_QCJE = round(J_QCJE + m.Amount, 2), J_JE = round(J_JE - m.Amount, 2) "
                               "FROM (SELECT ItemBh, sum(Amount) AS Amount FROM lark_account_posting WHERE BillGuid IN %1 "
                               "GROUP BY ItemBh) m WHERE m.ItemBh = Item_Account.ItemBh")
                    .arg(carried));
    native.exec(QStringLiteral("UPDATE Khdan SET J_VIPQC = round(J_VIPQC - m.Amount, 2), J_VIPDec = round(J_VIPDec - m.Amount, 2), "
                               "JFQC = JFQC + m.Points, JFAdd = JFAdd - m.Gained, JFDec = JFDec - m.Used "
                               "FROM (SELECT CardNo, sum(Amount) AS Amount, sum(Points) AS Points, sum(coalesce(Added, max(Points, 0))) "
                               "AS Gained, sum(coalesce(Used, max(-Points, 0))) AS Used FROM lark_member_posting WHERE BillGuid IN %1 "
                               "GROUP BY CardNo) m "
                               "WHERE m.CardNo = Khdan.ItemBh")
                    .arg(carried));
}

void removeCarriedBills(NativeSql &native)
{
    const QString carried = QStringLiteral("(SELECT IdenGuid FROM temp.lark_carried)");
    const QSet<QString> tables = billTables(native);
    for (const QString &t : tables)
        if (t.endsWith(QLatin1String("Sil"), Qt::CaseInsensitive) && hasColumn(native, t, "BillGuid"))
            native.exec(QStringLiteral("UPDATE InvenSil SET LinkGuid = NULL WHERE LinkGuid IN (SELECT IdenGuid FROM main.%1 "
                                       "WHERE BillGuid IN %2)")
                            .arg(quotedName(t), carried));
    // A goods' latest purchase stays what it was, whichever receipt set it.
    for (const QString &t : tables)
        if (t.compare(QLatin1String("InventoryQc"), Qt::CaseInsensitive) != 0
            && t.compare(QLatin1String("lark_last_purchase"), Qt::CaseInsensitive) != 0 && hasColumn(native, t, "BillGuid"))
            native.exec(QStringLiteral("DELETE FROM main.%1 WHERE BillGuid IN %2").arg(quotedName(t), carried));
    for (const NativeRow &r : native.rows(QStringLiteral("SELECT DISTINCT HeaderTable FROM temp.lark_carried")))
        native.exec(QStringLiteral("DELETE FROM main.%1 WHERE IdenGuid IN %2").arg(quotedName(r.text("HeaderTable")), carried));
    native.exec(QStringLiteral("DELETE FROM temp.lark_carried"));
}

}  // namespace

void closeOffAccountSet(ProcContext &cx, const std::vector<db::Variant> &args)
{
    NativeSql native(cx.account.statements());
    const QDate date = QDate::fromString(args.empty() ? QString() : args[0].toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    // Only a closed period's end, never the account set's start.
    if (!date.isValid()
        || !native.row(QStringLiteral("SELECT 1 AS x FROM QmBalance WHERE date(NDate) = ?1 "
                                      "AND julianday(NDate) > (SELECT julianday(min(NDate)) FROM QmBalance)"),
                       {db::Variant(day)}))
        throw SqlError::userMessage(QStringLiteral("不能选择上次结存日期或开帐日期！"));
    chooseCarriedBills(native, day);
    TriggersOff triggers(native);
    foldIntoOpenings(native);
    removeCarriedBills(native);
    for (const char *t : {"QmBalanceStock", "QmBalancePartner", "QmBalance"})
        native.exec(QStringLiteral("DELETE FROM %1 WHERE julianday(NDate) < julianday(?1)").arg(QLatin1String(t)), {db::Variant(day)});
    sumPartnerDue(native);
    triggers.restore();
    // The opening items show what was settled on them, the folded ones too.
    for (const auto &[openings, items] : {std::pair{"khdanQc", "Khysmx"}, std::pair{"GysdanQc", "Gysyfmx"}})
        native.exec(QStringLiteral("UPDATE %1 SET J_JEFK = round(i.J_JEFK + i.J_JELosSUM, 2), "
                                   "J_JEWF = CASE WHEN %1.NType = 0 THEN i.J_JEWF ELSE 0 END FROM %2 i WHERE i.IdenGuid = %1.IdenGuid "
                                   "AND (%1.J_JEFK IS NOT round(i.J_JEFK + i.J_JELosSUM, 2) "
                                   "OR %1.J_JEWF IS NOT (CASE WHEN %1.NType = 0 THEN i.J_JEWF ELSE 0 END))")
                        .arg(QLatin1String(openings), QLatin1String(items)));
}

void emptyAccountSetOnRequest(ProcContext &cx)
{
    // Every save passes here: one kept statement, the table asked only when
    // the account set has none (a store without the rules).
    NativeSql native(cx.account.statements());
    std::optional<NativeRow> asked;
    try {
        asked = native.row(QStringLiteral("SELECT 1 AS x FROM main.lark_empty_request LIMIT 1"));
    } catch (const SqlError &) {
        if (cx.account.tableExists(QStringLiteral("lark_empty_request")))
            throw;
        return;
    }
    if (!asked)
        return;
    const Keep keep = readChoices(native);
    emptyAccountSet(native, keep);
}

}  // namespace sql
