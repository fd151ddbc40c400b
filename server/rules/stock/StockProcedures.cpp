// The procedures of goods, stock and bills that the client calls as
// "Execute Name args", and the posting of bills at the end of every change.
#include "server/store/AccountSet.h"
#include "server/rules/trade/BillPosting.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <QDateTime>
#include <QRegularExpression>

namespace sql {

namespace {

QString arg(const std::vector<db::Variant> &args, size_t i)
{
    return i < args.size() && !args[i].isNull() ? args[i].toString().trimmed() : QString();
}

double number(const std::vector<db::Variant> &args, size_t i)
{
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

void expectArgs(const std::vector<db::Variant> &args, size_t from, size_t to, const char *name)
{
    if (args.size() < from || args.size() > to)
        throw SqlError(QStringLiteral("Procedure or function %1 expects %2 parameters, %3 were given")
                           .arg(QLatin1String(name))
                           .arg(from)
                           .arg(args.size()));
}

std::optional<db::DataPacket> rows(ProcContext &cx, const QString &sql, const std::vector<db::Variant> &values)
{
    return cx.account.selectNative(sql, values);
}

// The unit rows of the goods a code names: its own code, a unit's barcode or
// a further barcode (then with the barcode's colour and size), with the stock
// of the warehouse ('' all) in the row's unit. Each way of naming is its own
// indexed look-up, so a code costs the same against any number of goods.
void addGetHpdanUnit(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("GetHpdanUnit"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, 3, "GetHpdanUnit");
        return rows(cx, QStringLiteral(
            "SELECT e.*, coalesce(b.ColorBh, '') AS ColorBh, coalesce(b.SizeBh, '') AS SizeBh, "
            "CAST(coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = e.Hpbh AND (?1 = '' OR i.Ckbh = ?1)), 0) "
            "/ e.UnitRate AS numeric(18,4)) AS S_KCSL "
            "FROM HpdanEx e LEFT JOIN HpdanBarcode b ON b.Barcode = ?2 AND b.Hpbh = e.Hpbh "
            "AND (b.HpUnitName = '' OR b.HpUnitName = e.UnitName) AND b.Barcode <> e.UnitBarcode "
            "WHERE e.IdenGuid IN ("
            "SELECT u.IdenGuid FROM Hpdan h JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid WHERE h.Hpbh = ?2 "
            "UNION SELECT u.IdenGuid FROM HpdanUnit u WHERE u.UnitBarcode = ?2 "
            "UNION SELECT u.IdenGuid FROM HpdanBarcode x JOIN HpdanUnit u ON u.HPIdenGuid = x.HPIdenGuid "
            "WHERE x.Barcode = ?2 AND (x.HpUnitName = '' OR x.HpUnitName = u.UnitName) AND x.Barcode <> u.UnitBarcode) "
            "AND (?3 = '' OR e.UnitName = ?3) "
            "ORDER BY e.Hpbh, e.UnitRate"),
            {arg(a, 0), arg(a, 1), arg(a, 2)});
    });
}

void addStockQueries(ProcedureRegistry &r)
{
    // Stock and cost of goods in a warehouse ('' all), with what open orders
    // and draft bills will move; one row for every existing goods record.
    r.addProcedure(QStringLiteral("GetHpdanInven"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 2, "GetHpdanInven");
        return rows(cx, QStringLiteral(
            "SELECT ?1 AS Ckbh, c.Text AS Ckmc, c.CkType, h.Hpbh, "
            "CAST(coalesce(sum(v.S_KCSL), 0) AS numeric(18,4)) AS S_KCSL, "
            "CAST(coalesce(sum(v.J_KCJE), 0) AS numeric(18,2)) AS J_KCJE, "
            "CAST(CASE WHEN coalesce(sum(v.S_KCSL), 0) > 0 THEN round(sum(v.J_KCJE) / sum(v.S_KCSL), 4) "
            "ELSE h.Cost_Price END AS numeric(18,4)) AS Cost_Price, "
            "CAST(h.HpCost_Price AS numeric(18,4)) AS HpCost_Price, "
            "CAST(coalesce(sum(v.S_Draft), 0) AS numeric(18,4)) AS S_Draft, "
            "CAST(coalesce(sum(v.S_OrderJHSL), 0) AS numeric(18,4)) AS S_OrderJHSL, "
            "CAST(coalesce(sum(v.S_OrderXSSL), 0) AS numeric(18,4)) AS S_OrderXSSL "
            "FROM Hpdan h LEFT JOIN vInvenMx v ON v.Hpbh = h.Hpbh AND (?1 = '' OR v.Ckbh = ?1) "
            "LEFT JOIN CkType c ON c.Key_ = ?1 WHERE h.Hpbh = ?2 GROUP BY h.Hpbh"),
            {arg(a, 0), arg(a, 1)});
    });
    // The goods list's price pop-up: the supplier, date and price of the
    // latest posted purchase receipt line of the goods; no row when none.
    r.addProcedure(QStringLiteral("QmGetLastlyJhdj"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 1, 1, "QmGetLastlyJhdj");
        return rows(cx, QStringLiteral(
            "SELECT j.ItemBh, g.Itemmc, j.NDate AS Ndate, m.D_DJ AS d_dj FROM JHMx m "
            "JOIN JH j ON j.IdenGuid = m.BillGuid LEFT JOIN Gysdan g ON g.ItemBh = j.ItemBh "
            "WHERE m.Hpbh = ?1 AND j.ISOK = 1 AND j.UserVoid = '' ORDER BY j.NDate DESC, j.IdenCol DESC LIMIT 1"),
            {arg(a, 0)});
    });
    // Stock of one batch; S_KCSLCur is what open bills of all clients hold.
    r.addProcedure(QStringLiteral("GetInvenScpc"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, 3, "GetInvenScpc");
        return rows(cx, QStringLiteral(
            "SELECT ?1 AS Ckbh, ?2 AS Hpbh, ?3 AS Scpc, "
            "CAST(coalesce((SELECT sum(S_KCSL) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3), 0) "
            "AS numeric(18,4)) AS S_KCSL, "
            "CAST(coalesce((SELECT sum(S_KCSL) FROM InventoryCur WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3), 0) "
            "AS numeric(18,4)) AS S_KCSLCur, "
            "(SELECT min(SCDate) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3) AS SCDate, "
            "(SELECT min(BZDate) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3) AS BZDate"),
            {arg(a, 0), arg(a, 1), arg(a, 2)});
    });
    // The stock panel: every warehouse ('' all) and batch of the goods, with
    // the quantities held by open bills and what is left to sell.
    r.addProcedure(QStringLiteral("GetBillInven"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 2, "GetBillInven");
        return rows(cx, QStringLiteral(
            "SELECT i.Ckbh, c.Text AS Ckmc, i.Hpbh, i.Scpc, i.Scpc2, i.SCDate, i.BZDate, i.S_KCSL, "
            "CAST(coalesce((SELECT sum(u.S_KCSL) FROM InventoryCur u WHERE u.Ckbh = i.Ckbh AND u.Hpbh = i.Hpbh "
            "AND u.Scpc = i.Scpc AND u.Scpc2 = i.Scpc2), 0) AS numeric(18,4)) AS S_KCSLCur, "
            "CAST(i.S_KCSL - coalesce((SELECT sum(u.S_KCSL) FROM InventoryCur u WHERE u.Ckbh = i.Ckbh "
            "AND u.Hpbh = i.Hpbh AND u.Scpc = i.Scpc AND u.Scpc2 = i.Scpc2), 0) AS numeric(18,4)) AS S_KYSL, "
            "i.Cost_Price, i.J_KCJE "
            "FROM Inventory i LEFT JOIN CkType c ON c.Key_ = i.Ckbh "
            "WHERE i.Hpbh = ?2 AND (?1 = '' OR i.Ckbh = ?1) AND (i.S_KCSL <> 0 OR i.Ckbh = ?1) "
            "ORDER BY i.Ckbh, i.Scpc"),
            {arg(a, 0), arg(a, 1)});
    });
    r.addProcedure(QStringLiteral("GetBillInvenRag"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 3, 3, "GetBillInvenRag");
        return rows(cx, QStringLiteral(
            "SELECT r.Ckbh, c.Text AS Ckmc, r.Hpbh, r.ColorBh, r.ColorName, r.SizeBh, r.SizeName, r.S_KCSL, "
            "CAST(coalesce((SELECT sum(u.S_KCSL) FROM InventoryCurRag u WHERE u.Ckbh = r.Ckbh AND u.Hpbh = r.Hpbh "
            "AND u.ColorBh = r.ColorBh AND u.SizeBh = r.SizeBh), 0) AS numeric(18,4)) AS S_KCSLCur "
            "FROM vInventoryRag r LEFT JOIN CkType c ON c.Key_ = r.Ckbh "
            "WHERE r.Hpbh = ?2 AND (?1 = '' OR r.Ckbh = ?1) AND (?3 = '' OR r.ColorBh = ?3) "
            "ORDER BY r.Ckbh, r.ColorBh, r.SizeBh"),
            {arg(a, 0), arg(a, 1), arg(a, 2)});
    });
}

// Held stock is set, not added: each call sends the line's whole change
// against its stored quantity, so the row of the line takes that value.
void addHeldStock(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("QmUpdateKcCur"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 8, 8, "QmUpdateKcCur");
        const QString client = arg(a, 0), kind = arg(a, 1), line = arg(a, 7);
        if (client.isEmpty() || line.isEmpty())
            throw SqlError::userMessage(QStringLiteral("QmUpdateKcCur: 缺少客户端或单据明细标识"));
        if (std::abs(number(a, 6)) < 0.00005)
            cx.account.execNative(QStringLiteral("DELETE FROM InventoryCur WHERE ClientID = ? AND BillType = ? AND BillMxGuid = ?"),
                                  {client, kind, line});
        else
            cx.account.execNative(
                QStringLiteral("INSERT INTO InventoryCur (ClientID, BillType, BillMxGuid, Ckbh, Hpbh, Scpc, Scpc2, S_KCSL) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (ClientID, BillType, BillMxGuid) DO UPDATE SET "
                               "Ckbh = excluded.Ckbh, Hpbh = excluded.Hpbh, Scpc = excluded.Scpc, Scpc2 = excluded.Scpc2, "
                               "S_KCSL = excluded.S_KCSL, TimeUpdate = datetime('now', 'localtime')"),
                {client, kind, line, arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), number(a, 6)});
        return std::optional<db::DataPacket>();
    });
    // ClientID, bill kind, line, warehouse, goods, colour, size, change, the
    // colour/size row (and a trailing 0 the client adds).
    r.addProcedure(QStringLiteral("QmUpdateKcCurRag"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 9, 10, "QmUpdateKcCurRag");
        const QString client = arg(a, 0), kind = arg(a, 1), row = arg(a, 8);
        if (client.isEmpty() || row.isEmpty())
            throw SqlError::userMessage(QStringLiteral("QmUpdateKcCurRag: 缺少客户端或色码明细标识"));
        if (std::abs(number(a, 7)) < 0.00005)
            cx.account.execNative(QStringLiteral("DELETE FROM InventoryCurRag WHERE ClientID = ? AND BillType = ? AND RagGuid = ?"),
                                  {client, kind, row});
        else
            cx.account.execNative(
                QStringLiteral("INSERT INTO InventoryCurRag (ClientID, BillType, BillMxGuid, RagGuid, Ckbh, Hpbh, ColorBh, "
                               "SizeBh, S_KCSL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (ClientID, BillType, RagGuid) "
                               "DO UPDATE SET BillMxGuid = excluded.BillMxGuid, Ckbh = excluded.Ckbh, Hpbh = excluded.Hpbh, "
                               "ColorBh = excluded.ColorBh, SizeBh = excluded.SizeBh, S_KCSL = excluded.S_KCSL, "
                               "TimeUpdate = datetime('now', 'localtime')"),
                {client, kind, arg(a, 2), row, arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), number(a, 7)});
        return std::optional<db::DataPacket>();
    });
}

// The bill kinds whose stock goes in: their scratch rows raise stock.
bool isIncoming(const QString &lineAlias)
{
    static const QStringList in = {QStringLiteral("JHMX"), QStringLiteral("XSTHMX"), QStringLiteral("JHRAG"),
                                   QStringLiteral("XSTHRAG")};
    return in.contains(lineAlias.trimmed().toUpper());
}

void addStockCheck(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("QmUpdateKcTmp"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 10, 10, "QmUpdateKcTmp");
        cx.account.execNative(QStringLiteral("INSERT INTO InventoryTmp (ClientId, Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh, "
                                             "S_SLNew, S_SLOld, LinkGuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), number(a, 7),
                               number(a, 8), a[9].isNull() ? db::Variant() : db::Variant(arg(a, 9))});
        return std::optional<db::DataPacket>();
    });
    // The rows to warn about: stock after the bill (S_KCSL2: stock, less what
    // other clients hold, moved by the bill) below zero or below a limit.
    r.addProcedure(QStringLiteral("QmUpdateKcTmp2"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 2, "QmUpdateKcTmp2");
        const QString client = arg(a, 0);
        const double direction = isIncoming(arg(a, 1)) ? 1.0 : -1.0;
        return rows(cx, QStringLiteral(
            "WITH t AS (SELECT Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh, sum(S_SLNew - S_SLOld) AS S_SL, "
            "sum(S_SLNew) AS S_SLNew, group_concat(LinkGuid) AS Links FROM InventoryTmp WHERE ClientId = ?1 "
            "GROUP BY Ckbh, Hpbh, Scpc, Scpc2, ColorBh, SizeBh), "
            "s AS (SELECT t.*, CASE WHEN t.ColorBh <> '' OR t.SizeBh <> '' THEN "
            "coalesce((SELECT sum(S_KCSL) FROM InventoryRag g WHERE g.Ckbh = t.Ckbh AND g.Hpbh = t.Hpbh "
            "AND g.ColorBh = t.ColorBh AND g.SizeBh = t.SizeBh), 0) ELSE "
            "coalesce((SELECT sum(S_KCSL) FROM Inventory i WHERE i.Ckbh = t.Ckbh AND i.Hpbh = t.Hpbh "
            "AND (t.Scpc = '' OR (i.Scpc = t.Scpc AND i.Scpc2 = t.Scpc2))), 0) END AS S_KCSL, "
            "CASE WHEN t.ColorBh <> '' OR t.SizeBh <> '' THEN "
            "coalesce((SELECT sum(S_KCSL) FROM InventoryCurRag u WHERE u.ClientID <> ?1 AND u.Ckbh = t.Ckbh "
            "AND u.Hpbh = t.Hpbh AND u.ColorBh = t.ColorBh AND u.SizeBh = t.SizeBh), 0) ELSE "
            "coalesce((SELECT sum(S_KCSL) FROM InventoryCur u WHERE u.ClientID <> ?1 AND u.Ckbh = t.Ckbh "
            "AND u.Hpbh = t.Hpbh AND (t.Scpc = '' OR u.Scpc = t.Scpc)), 0) END AS S_KCSLCur FROM t), "
            "w AS (SELECT s.Ckbh, c.Text AS Ckmc, s.Hpbh, h.Hpmc, h.HpUnit, s.Scpc, s.Scpc2, s.ColorBh, "
            "coalesce(co.ColorName, '') AS ColorName, s.SizeBh, coalesce(si.SizeName, '') AS SizeName, "
            "CAST(s.S_SL AS numeric(18,4)) AS S_SL, CAST(s.S_SLNew AS numeric(18,4)) AS S_SLNew, "
            "CAST(s.S_KCSL AS numeric(18,4)) AS S_KCSL, CAST(s.S_KCSLCur AS numeric(18,4)) AS S_KCSLCur, "
            "CAST(s.S_KCSL - s.S_KCSLCur + ?2 * s.S_SL AS numeric(18,4)) AS S_KCSL2, "
            "CAST(coalesce(h.KCXX, 0) AS numeric(18,4)) AS KCXX, CAST(coalesce(h.KCSX, 0) AS numeric(18,4)) AS KCSX, "
            "CAST(coalesce((SELECT max(p.CKXX * coalesce(e.UnitRate, 1)) FROM HpPrice p LEFT JOIN HpdanEx e "
            "ON e.Hpbh = p.Hpbh AND e.UnitName = p.HpUnitName WHERE p.Ckbh = s.Ckbh AND p.Hpbh = s.Hpbh), 0) "
            "AS numeric(18,4)) AS CKXX, "
            "CAST(coalesce((SELECT max(p.CKSX * coalesce(e.UnitRate, 1)) FROM HpPrice p LEFT JOIN HpdanEx e "
            "ON e.Hpbh = p.Hpbh AND e.UnitName = p.HpUnitName WHERE p.Ckbh = s.Ckbh AND p.Hpbh = s.Hpbh), 0) "
            "AS numeric(18,4)) AS CKSX, "
            "CAST(coalesce((SELECT sum(m.S_JHNotSL) FROM XSOrderMx m WHERE s.Links IS NOT NULL "
            "AND instr(s.Links, m.IdenGuid) > 0), 0) AS numeric(18,4)) AS S_OrderUnf "
            "FROM s LEFT JOIN CkType c ON c.Key_ = s.Ckbh LEFT JOIN Hpdan h ON h.Hpbh = s.Hpbh "
            "LEFT JOIN Item_Color co ON co.ColorBh = s.ColorBh LEFT JOIN Item_Size si ON si.SizeBh = s.SizeBh) "
            "SELECT * FROM w WHERE S_KCSL2 < 0 OR (KCXX <> 0 AND S_KCSL2 < KCXX) OR (CKXX <> 0 AND S_KCSL2 < CKXX) "
            "ORDER BY Ckbh, Hpbh, ColorBh, SizeBh"),
            {client, direction});
    });
}

// The text of a message key in Chinese, with its %s filled.
QString messageText(AccountSet &acc, const QString &key, const QString &fallback, const QStringList &args)
{
    const db::DataPacket p = acc.selectNative(QStringLiteral("SELECT ObjC2052 FROM QmMessages WHERE ObjID = ?"), {key});
    QString text = p.rows.empty() || p.rows[0][0].toString().isEmpty() ? fallback : p.rows[0][0].toString();
    for (const QString &a : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

bool hasColumn(AccountSet &acc, const QString &table, const QString &column)
{
    return !acc.selectNative(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                             {table, column})
                .rows.empty();
}

// Audit of one bill by the server (the browse page's "audit all"): the bill
// is audited and its rows take the posting flag; the posting itself follows
// at the end of the statement, as for every change of a bill.
void addAuditing(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("QmBillAuditing"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 3, "QmBillAuditing");
        const QString guid = arg(a, 0);
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
        QStringList tables;
        for (const QString &t : arg(a, 1).split(u';', Qt::SkipEmptyParts)) {
            const QString table = t.trimmed();
            if (!name.match(table).hasMatch() || !cx.account.tableExists(table))
                throw SqlError::userMessage(QStringLiteral("没有数据表%1").arg(table));
            tables << table;
        }
        if (tables.isEmpty())
            throw SqlError::userMessage(QStringLiteral("没有指定单据的数据表"));
        const QString header = tables.front();
        const db::DataPacket bill = cx.account.selectNative(
            QStringLiteral("SELECT BillNo, IsAuditing, zdrbh, %1 FROM \"%2\" WHERE IdenGuid = ?")
                .arg(hasColumn(cx.account, header, QStringLiteral("UserVoid")) ? QStringLiteral("UserVoid")
                                                                               : QStringLiteral("'' AS UserVoid"),
                     header),
            {guid});
        if (bill.rows.empty())
            throw SqlError::userMessage(
                messageText(cx.account, QStringLiteral("QmDBSrv_QmBillAuditing01"), QStringLiteral("单据%s不存在"), {guid}));
        const auto &b = bill.rows[0];
        if (!b[3].toString().trimmed().isEmpty())
            throw SqlError::userMessage(messageText(cx.account, QStringLiteral("QmBillData_AuditBill02"),
                                                    QStringLiteral("单据%s已经作废(%s)，不能审核"),
                                                    {b[0].toString(), b[3].toString()}));
        if (b[1].toBool())
            throw SqlError::userMessage(messageText(cx.account, QStringLiteral("QmBillData_AuditBill01"),
                                                    QStringLiteral("单据%s已经审核(制单人%s)"),
                                                    {b[0].toString(), b[2].toString()}));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString sets = QStringLiteral("IsAuditing = 1, AssessorBh = ?, AuditingTime = ?");
        if (hasColumn(cx.account, header, QStringLiteral("ISOK")))
            sets += QStringLiteral(", ISOK = 1");
        if (header.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
            sets += QStringLiteral(", BillState = CASE WHEN BillState < 3 THEN 3 ELSE BillState END");
        cx.account.execNative(QStringLiteral("UPDATE \"%1\" SET %2 WHERE IdenGuid = ?").arg(header, sets),
                              {cx.session.userId, now, guid});
        for (const QString &t : tables.mid(1))
            if (hasColumn(cx.account, t, QStringLiteral("ISOK")) && hasColumn(cx.account, t, QStringLiteral("BillGuid")))
                cx.account.execNative(QStringLiteral("UPDATE \"%1\" SET ISOK = 1 WHERE BillGuid = ? AND ISOK = 0").arg(t),
                                      {guid});
        const QString caption = arg(a, 2);
        cx.account.writeLog(caption + u':' + b[0].toString(), QStringLiteral("BillAudit1"), caption, b[0].toString(), guid,
                            QString(), cx.session);
        return std::optional<db::DataPacket>();
    });
}

}  // namespace

void registerStockProcedures(ProcedureRegistry &registry)
{
    addGetHpdanUnit(registry);
    addStockQueries(registry);
    addHeldStock(registry);
    addStockCheck(registry);
    addAuditing(registry);
    registry.addCommitHook([](ProcContext &cx) {
        if (cx.account.tableExists(QStringLiteral("lark_touched_bills")))
            postTouchedBills(cx.account.statements(), cx.session.userId);
    });
}

}  // namespace sql
