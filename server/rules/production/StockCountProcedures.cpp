// The procedures of stock counts, opening stock and goods look-up that the
// client calls as "Execute Name args", and the stock count's jobs of QmExecute.
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <QDateTime>

namespace sql {

namespace {

using Args = std::vector<db::Variant>;

// A count time as the stored dates are written, so that a text comparison
// orders it with them (a plain date is the start of its day).
QString countTime(const QString &given)
{
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(given, QLatin1String(format));
        if (t.isValid())
            return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    throw SqlError::userMessage(QStringLiteral("盘点时间不正确: %1").arg(given));
}

// What the bills dated after a time moved (their posting journal), per stock
// row of one warehouse: the stock at that time is the stock now less these.
const char *const kLaterMoves =
    "SELECT p.Ckbh, p.Hpbh, p.Scpc, p.Scpc2, p.ColorBh, p.SizeBh, p.Kind, sum(p.Qty) AS Qty, sum(p.Amount) AS Amount "
    "FROM StockFlow f JOIN lark_posting p ON p.BillGuid = f.IdenGuid "
    "WHERE f.NDate > ?2 AND p.Ckbh = ?1 AND p.Kind IN ('I', 'R') "
    "GROUP BY p.Kind, p.Ckbh, p.Hpbh, p.Scpc, p.Scpc2, p.ColorBh, p.SizeBh";

// Records the book stock of warehouse ?1 at time ?2 for count ?3; with All,
// every goods in use has a row, those without stock at 0.
void recordBookStock(AccountSet &acc, const QString &ckbh, const QString &time, const QString &count, bool all)
{
    acc.execNative(QStringLiteral("DELETE FROM PDInvenMx WHERE BillGuid = ?"), {count});
    acc.execNative(QStringLiteral("DELETE FROM PDInvenRag WHERE BillGuid = ?"), {count});
    // The later moves are few: read again by each statement rather than kept
    // in a table of their own, whose creation would cost every start a
    // schema change. Without any, the record is the stock as it stands.
    const QString later = QStringLiteral("WITH m AS (%1) ").arg(QLatin1String(kLaterMoves));
    const bool moved = !acc.selectNative(later + QStringLiteral("SELECT 1 FROM m LIMIT 1"), {ckbh, time}).rows.empty();
    if (!moved)
        acc.execNative(QStringLiteral("INSERT INTO PDInvenMx (BillGuid, Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, "
                                      "D_Cost_Price, J_KCJE) SELECT ?2, Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, "
                                      "Cost_Price, J_KCJE FROM Inventory WHERE Ckbh = ?1"),
                       {ckbh, count});
    else
        acc.execNative(later + QStringLiteral(
                                   "INSERT INTO PDInvenMx (BillGuid, Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, S_KCSL, S_KCPie, "
                                   "D_Cost_Price, J_KCJE) "
                                   "SELECT ?3, Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate, Qty, S_KCPie, "
                                   "CASE WHEN Qty > 0 THEN round(Amount / Qty, 4) ELSE Cost_Price END, round(Amount, 2) "
                                   "FROM (SELECT i.Ckbh, i.Hpbh, i.Scpc, i.Scpc2, i.SCDate, i.BZDate, i.S_KCPie, i.Cost_Price, "
                                   "round(i.S_KCSL - coalesce(m.Qty, 0), 4) AS Qty, i.J_KCJE - coalesce(m.Amount, 0) AS Amount "
                                   "FROM Inventory i LEFT JOIN m ON m.Kind = 'I' AND m.Ckbh = i.Ckbh "
                                   "AND m.Hpbh = i.Hpbh AND m.Scpc = i.Scpc AND m.Scpc2 = i.Scpc2 WHERE i.Ckbh = ?1)"),
                       {ckbh, time, count});
    if (all)
        acc.execNative(QStringLiteral("INSERT INTO PDInvenMx (BillGuid, Ckbh, Hpbh, D_Cost_Price) "
                                      "SELECT ?2, ?1, h.Hpbh, h.Cost_Price FROM Hpdan h WHERE h.StopUse = 0 "
                                      "AND NOT EXISTS (SELECT 1 FROM Inventory i WHERE i.Ckbh = ?1 AND i.Hpbh = h.Hpbh)"),
                       {ckbh, count});
    acc.execNative(later + QStringLiteral("INSERT INTO PDInvenRag (BillGuid, Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) "
                                          "SELECT ?3, r.Ckbh, r.Hpbh, r.ColorBh, r.SizeBh, round(r.S_KCSL - coalesce(m.Qty, 0), 4) "
                                          "FROM InventoryRag r LEFT JOIN m ON m.Kind = 'R' AND m.Ckbh = r.Ckbh "
                                          "AND m.Hpbh = r.Hpbh AND m.ColorBh = r.ColorBh AND m.SizeBh = r.SizeBh WHERE r.Ckbh = ?1"),
                   {ckbh, time, count});
    // The count bills compare with the record as it now stands.
    acc.execNative(QStringLiteral(
                       "UPDATE PDBillMx SET S_KCSL = coalesce(s.S_KCSL, 0), S_KCPie = coalesce(s.S_KCPie, 0), "
                       "D_COST_PRICE = coalesce(s.D_Cost_Price, PDBillMx.D_COST_PRICE), J_KCJE = coalesce(s.J_KCJE, 0), "
                       "S_SLLoss = round(PDBillMx.S_SL - coalesce(s.S_KCSL, 0), 4), "
                       "S_PieLoss = round(PDBillMx.S_Pie - coalesce(s.S_KCPie, 0), 4), "
                       "J_JEPD = round(PDBillMx.S_SL * coalesce(s.D_Cost_Price, PDBillMx.D_COST_PRICE), 2), "
                       "J_JELoss = round(coalesce(s.D_Cost_Price, PDBillMx.D_COST_PRICE) "
                       "* (PDBillMx.S_SL - coalesce(s.S_KCSL, 0)), 2) "
                       "FROM (SELECT b.IdenGuid AS Line, x.S_KCSL, x.S_KCPie, x.D_Cost_Price, x.J_KCJE "
                       "FROM PDBill h JOIN PDBillMx b ON b.BillGuid = h.IdenGuid "
                       "LEFT JOIN PDInvenMx x ON x.BillGuid = ?1 AND x.Ckbh = b.Ckbh AND x.Hpbh = b.Hpbh "
                       "AND x.Scpc = b.Scpc AND x.Scpc2 = b.Scpc2 WHERE h.PDIdenGuid = ?1) s "
                       "WHERE PDBillMx.IdenGuid = s.Line"),
                   {count});
    acc.execNative(QStringLiteral(
                       "UPDATE PDBillRag SET S_KCSL = coalesce(s.S_KCSL, 0), S_SLLoss = round(PDBillRag.S_SL - coalesce(s.S_KCSL, 0), 4) "
                       "FROM (SELECT r.IdenGuid AS Row, x.S_KCSL FROM PDBill h JOIN PDBillRag r ON r.BillGuid = h.IdenGuid "
                       "LEFT JOIN PDInvenRag x ON x.BillGuid = ?1 AND x.Ckbh = r.Ckbh AND x.Hpbh = r.Hpbh "
                       "AND x.ColorBh = r.ColorBh AND x.SizeBh = r.SizeBh WHERE h.PDIdenGuid = ?1) s "
                       "WHERE PDBillRag.IdenGuid = s.Row"),
                   {count});
}

std::vector<db::Variant> openCount(AccountSet &acc, const QString &count)
{
    const db::DataPacket p = acc.selectNative(QStringLiteral("SELECT Ckbh, IsPdEnd FROM PD WHERE IdenGuid = ?"), {count});
    if (p.rows.empty())
        throw SqlError::userMessage(QStringLiteral("盘点记录不存在"));
    if (p.rows[0][1].toInt() != 0)
        throw SqlError::userMessage(QStringLiteral("盘点已经结束！"));
    return p.rows[0];
}

void startCount(ProcContext &cx, const Args &a)
{
    expectArgs(a, 3, 3, "QmPDInvenStart");
    const QString ckbh = textArg(a, 0), time = countTime(textArg(a, 1));
    if (cx.account.selectNative(QStringLiteral("SELECT 1 FROM CkType WHERE Key_ = ?"), {ckbh}).rows.empty())
        throw SqlError::userMessage(QStringLiteral("仓库%1不存在").arg(ckbh));
    if (!cx.account.selectNative(QStringLiteral("SELECT 1 FROM PD WHERE Ckbh = ? AND IsPdEnd = 0"), {ckbh}).rows.empty())
        throw SqlError::userMessage(QStringLiteral("仓库%1已经在盘点中").arg(ckbh));
    const db::DataPacket key = cx.account.selectNative(QStringLiteral("SELECT '{' || upper(substr(h, 1, 8) || '-' || "
                                                                      "substr(h, 9, 4) || '-' || substr(h, 13, 4) || '-' || "
                                                                      "substr(h, 17, 4) || '-' || substr(h, 21)) || '}' "
                                                                      "FROM (SELECT hex(randomblob(16)) AS h)"));
    const QString count = key.rows[0][0].toString();
    cx.account.execNative(QStringLiteral("INSERT INTO PD (IdenGuid, BillNo, Ckbh, NDate, EndDate, IsPdEnd, zdrbh) "
                                         "VALUES (?, 'NEW', ?, ?, '1900-01-01 00:00:00', 0, ?)"),
                          {count, ckbh, time, textArg(a, 2)});
    recordBookStock(cx.account, ckbh, time, count, false);
}

void recalculateCount(ProcContext &cx, const Args &a, bool all)
{
    expectArgs(a, 4, 4, all ? "QmPDInvenUpdateAll" : "QmPDInvenUpdate");
    const QString ckbh = textArg(a, 0), time = countTime(textArg(a, 1)), count = textArg(a, 3);
    const std::vector<db::Variant> row = openCount(cx.account, count);
    if (row[0].toString().compare(ckbh, Qt::CaseInsensitive) != 0)
        throw SqlError::userMessage(QStringLiteral("盘点仓库不符"));
    cx.account.execNative(QStringLiteral("UPDATE PD SET NDate = ? WHERE IdenGuid = ?"), {time, count});
    cx.account.execNative(QStringLiteral("UPDATE PDBill SET NDate = ? WHERE PDIdenGuid = ?"), {time, count});
    recordBookStock(cx.account, ckbh, time, count, all);
}

// Ends the count: its number, its end, and its bills posted (their gains and
// losses move the stock as it stands now).
void endCount(ProcContext &cx, const Args &a)
{
    expectArgs(a, 1, 1, "QmPDInvenEnd");
    const QString count = textArg(a, 0);
    openCount(cx.account, count);
    // Only who started a count ends it (SYSDEV may end any): the console asks
    // the same, but a client of another make must not end a count behind it.
    const QString owner =
        cx.account.selectNative(QStringLiteral("SELECT zdrbh FROM PD WHERE IdenGuid = ?"), {count}).rows[0][0].toString();
    const QString user = cx.session.userId;
    if (!user.isEmpty() && owner.compare(user, Qt::CaseInsensitive) != 0 && user.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) != 0)
        throw SqlError::userMessage(messageText(cx.account, QStringLiteral("BillPDCon09"), QStringLiteral("此盘点由[%s]开始，只有[%s]才能结束或取消！"),
                                                {owner, owner}));
    const db::DataPacket seq = cx.account.selectNative(QStringLiteral("SELECT count(*) + 1 FROM PD WHERE IsPdEnd = 1"));
    const QString number = QStringLiteral("PD%1-%2")
                               .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                               .arg(seq.rows[0][0].toInt(), 4, 10, QLatin1Char('0'));
    cx.account.execNative(QStringLiteral("UPDATE PD SET IsPdEnd = 1, BillNo = ?, EndDate = datetime('now', 'localtime') "
                                         "WHERE IdenGuid = ?"),
                          {number, count});
    // Changing the bills notes them for posting at the end of the call.
    cx.account.execNative(QStringLiteral("UPDATE PDBill SET PdBillNo = ? WHERE PDIdenGuid = ?"), {number, count});
}

struct Job {
    const char *name;
    void (*run)(ProcContext &, const Args &);
};

// The stock count's jobs the client starts through QmExecute, by name.
const std::vector<Job> &jobs()
{
    static const std::vector<Job> j = {
        {"QmPDInvenStart", startCount},
        {"QmPDInvenUpdate", [](ProcContext &cx, const Args &a) { recalculateCount(cx, a, false); }},
        {"QmPDInvenUpdateAll", [](ProcContext &cx, const Args &a) { recalculateCount(cx, a, true); }},
        {"QmPDInvenEnd", endCount},
    };
    return j;
}

// Opening stock: the stock rows of every opening row, and the stock's
// figures read back into them.
void generateOpeningStock(ProcContext &cx, const Args &)
{
    cx.account.execNative(QStringLiteral("INSERT OR IGNORE INTO Inventory (Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate) "
                                         "SELECT Ckbh, Hpbh, Scpc, Scpc2, SCDate, BZDate FROM InventoryQc"));
    cx.account.execNative(QStringLiteral("UPDATE InventoryQc SET S_KCSL = i.S_KCSL, D_Cost_Price = i.Cost_Price, J_KCJE = i.J_KCJE "
                                         "FROM Inventory i WHERE i.Ckbh = InventoryQc.Ckbh AND i.Hpbh = InventoryQc.Hpbh "
                                         "AND i.Scpc = InventoryQc.Scpc AND i.Scpc2 = InventoryQc.Scpc2"));
}

void cleanOpeningStock(ProcContext &cx, const Args &)
{
    cx.account.execNative(QStringLiteral("DELETE FROM InventoryQc WHERE S_KCQC = 0 AND J_JE = 0"));
}

}  // namespace

void registerStockCountRules(ProcedureRegistry &registry)
{
    for (const Job &j : jobs())
        registry.addJob(QLatin1String(j.name), [run = j.run](ProcContext &cx, const Args &a) {
            run(cx, a);
            return std::optional<db::DataPacket>();
        });
    registry.addProcedure(QStringLiteral("InventoryQcGen"), [](ProcContext &cx, const Args &a) {
        generateOpeningStock(cx, a);
        return std::optional<db::DataPacket>();
    });
    registry.addProcedure(QStringLiteral("InventoryQcClean"), [](ProcContext &cx, const Args &a) {
        cleanOpeningStock(cx, a);
        return std::optional<db::DataPacket>();
    });
    // A code typed for a warehouse: the goods of that code, else of that
    // barcode, with its stock there and the warehouse's kind.
    registry.addQueries({
        {"GetHpdanItem", {"Ckbh", "Hpbh", "HpUnitName"},
         "SELECT h.*, u.UnitName, u.UnitRate, c.CkType, "
         "CAST(coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Ckbh = ?1 AND i.Hpbh = h.Hpbh), 0) AS numeric(18,4)) "
         "AS S_KCSL FROM Hpdan h LEFT JOIN HpdanUnit u ON u.HPIdenGuid = h.IdenGuid AND u.UnitBasic = 1 "
         "LEFT JOIN CkType c ON c.Key_ = ?1 "
         "WHERE h.Hpbh IN (SELECT ?2 UNION SELECT x.Hpbh FROM HpdanBarcode x WHERE x.Barcode = ?2 "
         "UNION SELECT g.Hpbh FROM HpdanUnit v JOIN Hpdan g ON g.IdenGuid = v.HPIdenGuid WHERE v.UnitBarcode = ?2)"},
    });
}

}  // namespace sql
