// The procedures of goods and stock that the client calls as
// "Execute Name args": stock queries, held stock and the stock check.
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <cmath>

namespace sql {

namespace {

std::optional<db::DataPacket> rows(ProcContext &cx, const QString &sql, const std::vector<db::Variant> &values)
{
    return cx.account.selectNative(sql, values);
}

// The procedures of goods and stock that only read: their rows are one
// statement over the arguments.
const std::vector<QueryProcedure> &stockQueries()
{
    static const std::vector<QueryProcedure> queries = {
        // The unit rows of the goods a code names: its own code, a unit's barcode or
        // a further barcode (then with the barcode's colour and size), with the stock
        // of the warehouse ('' all) in the row's unit. Each way of naming is its own
        // indexed look-up, so a code costs the same against any number of goods.
        {"GetHpdanUnit", {"Ckbh", "Hpbh", "HpUnitName"},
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
         "ORDER BY e.Hpbh, e.UnitRate"},
        // Stock and cost of goods in a warehouse ('' all), with what open orders
        // and draft bills will move; one row for every existing goods record.
        // Stock is read from its own rows; orders and drafts from the open ones
        // alone (their partial indexes), each in a warehouse that holds the
        // goods, so that no stored history is read. Whole amounts are stored
        // as integers: the unit cost divides as a real number.
        {"GetHpdanInven", {"Ckbh", "Hpbh"},
         "WITH s AS (SELECT sum(S_KCSL) AS S_KCSL, sum(J_KCJE) AS J_KCJE, count(*) AS n FROM Inventory "
         "WHERE Hpbh = ?2 AND (?1 = '' OR Ckbh = ?1)) "
         "SELECT ?1 AS Ckbh, c.Text AS Ckmc, c.CkType, h.Hpbh, "
         "CAST(coalesce(s.S_KCSL, 0) AS numeric(18,4)) AS S_KCSL, "
         "CAST(coalesce(s.J_KCJE, 0) AS numeric(18,2)) AS J_KCJE, "
         "CAST(CASE WHEN coalesce(s.S_KCSL, 0) > 0 THEN round(1.0 * s.J_KCJE / s.S_KCSL, 4) "
         "ELSE h.Cost_Price END AS numeric(18,4)) AS Cost_Price, "
         "CAST(h.HpCost_Price AS numeric(18,4)) AS HpCost_Price, "
         "CAST(CASE WHEN s.n > 0 THEN coalesce((SELECT sum(m.S_SL) FROM XS x CROSS JOIN XSMx m "
         "WHERE x.ISOK = 0 AND x.UserVoid = '' AND m.BillGuid = x.IdenGuid AND m.Hpbh = ?2 "
         "AND (?1 = '' OR m.Ckbh = ?1) AND m.Ckbh IN (SELECT Ckbh FROM Inventory WHERE Hpbh = ?2)), 0) ELSE 0 END "
         "AS numeric(18,4)) AS S_Draft, "
         "CAST(CASE WHEN s.n > 0 THEN coalesce((SELECT sum(m.S_JHNotSL) FROM JHOrder o CROSS JOIN JHOrderMx m "
         "WHERE o.RunEnd = 0 AND o.UserVoid = '' AND o.runcancel = 0 AND m.BillGuid = o.IdenGuid "
         "AND m.Hpbh = ?2 AND m.MxRunEnd = 0 AND (?1 = '' OR m.Ckbh = ?1) "
         "AND m.Ckbh IN (SELECT Ckbh FROM Inventory WHERE Hpbh = ?2)), 0) ELSE 0 END "
         "AS numeric(18,4)) AS S_OrderJHSL, "
         "CAST(CASE WHEN s.n > 0 THEN coalesce((SELECT sum(m.S_JHNotSL) FROM XSOrder o CROSS JOIN XSOrderMx m "
         "WHERE o.RunEnd = 0 AND o.UserVoid = '' AND o.runcancel = 0 AND m.BillGuid = o.IdenGuid "
         "AND m.Hpbh = ?2 AND m.MxRunEnd = 0 AND (?1 = '' OR m.Ckbh = ?1) "
         "AND m.Ckbh IN (SELECT Ckbh FROM Inventory WHERE Hpbh = ?2)), 0) ELSE 0 END "
         "AS numeric(18,4)) AS S_OrderXSSL "
         "FROM Hpdan h CROSS JOIN s LEFT JOIN CkType c ON c.Key_ = ?1 WHERE h.Hpbh = ?2"},
        // The goods list's price pop-up: the supplier, date and price of the
        // latest posted purchase receipt line of the goods; no row when none.
        {"QmGetLastlyJhdj", {"Hpbh"},
         "SELECT k.ItemBh, g.Itemmc, k.NDate AS Ndate, k.D_DJ AS d_dj FROM lark_last_purchase k "
         "LEFT JOIN Gysdan g ON g.ItemBh = k.ItemBh WHERE k.Hpbh = ?1"},
        // Stock of one batch; S_KCSLCur is what open bills of all clients hold.
        {"GetInvenScpc", {"Ckbh", "Hpbh", "Scpc"},
         "SELECT ?1 AS Ckbh, ?2 AS Hpbh, ?3 AS Scpc, "
         "CAST(coalesce((SELECT sum(S_KCSL) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3), 0) "
         "AS numeric(18,4)) AS S_KCSL, "
         "CAST(coalesce((SELECT sum(S_KCSL) FROM InventoryCur WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3), 0) "
         "AS numeric(18,4)) AS S_KCSLCur, "
         "(SELECT min(SCDate) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3) AS SCDate, "
         "(SELECT min(BZDate) FROM Inventory WHERE Ckbh = ?1 AND Hpbh = ?2 AND Scpc = ?3) AS BZDate"},
        // The stock panel: every warehouse ('' all) and batch of the goods, with
        // the quantities held by open bills and what is left to sell.
        {"GetBillInven", {"Ckbh", "Hpbh"},
         "SELECT i.Ckbh, c.Text AS Ckmc, i.Hpbh, i.Scpc, i.Scpc2, i.SCDate, i.BZDate, i.S_KCSL, "
         "CAST(coalesce((SELECT sum(u.S_KCSL) FROM InventoryCur u WHERE u.Ckbh = i.Ckbh AND u.Hpbh = i.Hpbh "
         "AND u.Scpc = i.Scpc AND u.Scpc2 = i.Scpc2), 0) AS numeric(18,4)) AS S_KCSLCur, "
         "CAST(i.S_KCSL - coalesce((SELECT sum(u.S_KCSL) FROM InventoryCur u WHERE u.Ckbh = i.Ckbh "
         "AND u.Hpbh = i.Hpbh AND u.Scpc = i.Scpc AND u.Scpc2 = i.Scpc2), 0) AS numeric(18,4)) AS S_KYSL, "
         "i.Cost_Price, i.J_KCJE "
         "FROM Inventory i LEFT JOIN CkType c ON c.Key_ = i.Ckbh "
         "WHERE i.Hpbh = ?2 AND (?1 = '' OR i.Ckbh = ?1) AND (i.S_KCSL <> 0 OR i.Ckbh = ?1) "
         "ORDER BY i.Ckbh, i.Scpc"},
        {"GetBillInvenRag", {"Ckbh", "Hpbh", "ColorBh"},
         "SELECT r.Ckbh, c.Text AS Ckmc, r.Hpbh, r.ColorBh, r.ColorName, r.SizeBh, r.SizeName, r.S_KCSL, "
         "CAST(coalesce((SELECT sum(u.S_KCSL) FROM InventoryCurRag u WHERE u.Ckbh = r.Ckbh AND u.Hpbh = r.Hpbh "
         "AND u.ColorBh = r.ColorBh AND u.SizeBh = r.SizeBh), 0) AS numeric(18,4)) AS S_KCSLCur "
         "FROM vInventoryRag r LEFT JOIN CkType c ON c.Key_ = r.Ckbh "
         "WHERE r.Hpbh = ?2 AND (?1 = '' OR r.Ckbh = ?1) AND (?3 = '' OR r.ColorBh = ?3) "
         "ORDER BY r.Ckbh, r.ColorBh, r.SizeBh"},
    };
    return queries;
}

// One table of held stock: a client's scratch row per bill line (or per
// colour/size row of a line), keyed by client, bill kind and Key.
struct HeldStockTable
{
    const char *procedure;
    const char *table;
    const char *key;
    size_t keyArg;
    size_t changeArg;
    size_t minArgs, maxArgs;
    const char *missing;  // the refusal when the client or the key is missing
    // The row's further columns and the arguments they take.
    std::vector<std::pair<const char *, size_t>> columns;
};

// Held stock is set, not added: each call sends the line's whole change
// against its stored quantity, so the row of the line takes that value, and
// a change of zero takes the row away.
void addHeldStockTable(ProcedureRegistry &r, const HeldStockTable &t)
{
    QString names = QStringLiteral("ClientID, BillType, ") + QLatin1String(t.key);
    QString marks = QStringLiteral("?, ?, ?");
    QString updates;
    for (const auto &[column, arg] : t.columns) {
        names += QStringLiteral(", ") + QLatin1String(column);
        marks += QStringLiteral(", ?");
        updates += QStringLiteral("%1 = excluded.%1, ").arg(QLatin1String(column));
    }
    const QString key = QLatin1String(t.key);
    const QString upsert = QStringLiteral("INSERT INTO %1 (%2, S_KCSL) VALUES (%3, ?) ON CONFLICT (ClientID, BillType, %4) "
                                          "DO UPDATE SET %5S_KCSL = excluded.S_KCSL, TimeUpdate = datetime('now', 'localtime')")
                               .arg(QLatin1String(t.table), names, marks, key, updates);
    const QString remove =
        QStringLiteral("DELETE FROM %1 WHERE ClientID = ? AND BillType = ? AND %2 = ?").arg(QLatin1String(t.table), key);
    r.addProcedure(QLatin1String(t.procedure), [t, upsert, remove](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, t.minArgs, t.maxArgs, t.procedure);
        const QString client = textArg(a, 0), kind = textArg(a, 1), row = textArg(a, t.keyArg);
        if (client.isEmpty() || row.isEmpty())
            throw SqlError::userMessage(QString::fromUtf8(t.missing));
        const double change = numberArg(a, t.changeArg);
        if (std::abs(change) < 0.00005) {
            cx.account.execNative(remove, {client, kind, row});
            return std::optional<db::DataPacket>();
        }
        std::vector<db::Variant> values{client, kind, row};
        for (const auto &column : t.columns)
            values.push_back(textArg(a, column.second));
        values.push_back(change);
        cx.account.execNative(upsert, values);
        return std::optional<db::DataPacket>();
    });
}

void addHeldStock(ProcedureRegistry &r)
{
    // ClientID, bill kind, warehouse, goods, batch, second batch, change, line.
    addHeldStockTable(r, {"QmUpdateKcCur", "InventoryCur", "BillMxGuid", 7, 6, 8, 8,
                          "QmUpdateKcCur: 缺少客户端或单据明细标识",
                          {{"Ckbh", 2}, {"Hpbh", 3}, {"Scpc", 4}, {"Scpc2", 5}}});
    // ClientID, bill kind, line, warehouse, goods, colour, size, change, the
    // colour/size row (and a trailing 0 the client adds).
    addHeldStockTable(r, {"QmUpdateKcCurRag", "InventoryCurRag", "RagGuid", 8, 7, 9, 10,
                          "QmUpdateKcCurRag: 缺少客户端或色码明细标识",
                          {{"BillMxGuid", 2}, {"Ckbh", 3}, {"Hpbh", 4}, {"ColorBh", 5}, {"SizeBh", 6}}});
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
                              {textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3), textArg(a, 4), textArg(a, 5), textArg(a, 6), numberArg(a, 7),
                               numberArg(a, 8), a[9].isNull() ? db::Variant() : db::Variant(textArg(a, 9))});
        return std::optional<db::DataPacket>();
    });
    // The rows to warn about: stock after the bill (S_KCSL2: stock, less what
    // other clients hold, moved by the bill) below zero or below a limit.
    r.addProcedure(QStringLiteral("QmUpdateKcTmp2"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 2, "QmUpdateKcTmp2");
        const QString client = textArg(a, 0);
        const double direction = isIncoming(textArg(a, 1)) ? 1.0 : -1.0;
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

}  // namespace

void registerStockRules(ProcedureRegistry &registry)
{
    registry.addQueries(stockQueries());
    addHeldStock(registry);
    addStockCheck(registry);
}

}  // namespace sql
