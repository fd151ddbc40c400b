// The procedures of the query windows that the client calls as
// "Execute Name args".
#include "server/sql/Procedures.h"

namespace sql {

namespace {

// How many records each warning kind of the quick-warning menu concerns on
// the working date (?1), looking ahead (or back) the kind's days from
// QmWarnSet; each count is one indexed look-up or a scan of a table the
// size of the goods list, never of the bill history.
const std::vector<QueryProcedure> &warningQueries()
{
    static const std::vector<QueryProcedure> queries = {
        {"QmGetWarnHint", {"NDate"},
         "WITH d AS (SELECT date(substr(?1, 1, 10)) AS Today), "
         "k(dbType) AS (VALUES (5001), (5002), (5003), (5004), (5005), (5006), (5007), (5008), (5009), (5010), "
         "(5011), (5012), (5013), (6001)), "
         "w AS (SELECT k.dbType, coalesce((SELECT max(s.Days) FROM QmWarnSet s WHERE s.DBType = CAST(k.dbType AS TEXT) "
         "AND s.StopUse = 0), 0) AS Days FROM k), "
         "c AS (SELECT w.dbType, w.Days, date(d.Today, '+' || w.Days || ' days') AS Due, d.Today FROM w, d) "
         "SELECT c.dbType, CAST(CASE c.dbType "
         "WHEN 5001 THEN (SELECT count(*) FROM XS x WHERE x.NDate >= c.Today AND x.NDate < date(c.Today, '+1 day') "
         "AND x.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND x.IsDepute = 0) "
         "WHEN 5002 THEN (SELECT count(*) FROM JH x WHERE x.NDate >= c.Today AND x.NDate < date(c.Today, '+1 day') "
         "AND x.IdenGuid IN (SELECT BillGuid FROM lark_posted)) "
         "WHEN 5003 THEN (SELECT count(*) FROM vXSOrderMxState m JOIN XSOrder o ON o.IdenGuid = m.BillGuid "
         "WHERE o.UserVoid = '' AND m.OrderState = 3 AND m.Enddate < date(c.Due, '+1 day')) "
         "WHEN 5004 THEN (SELECT count(*) FROM vJHOrderMxState m JOIN JHOrder o ON o.IdenGuid = m.BillGuid "
         "WHERE o.UserVoid = '' AND m.OrderState = 3 AND m.Enddate < date(c.Due, '+1 day')) "
         "WHEN 5005 THEN (SELECT count(*) FROM Khysmx y WHERE y.J_JEWF <> 0 AND y.FKDay < date(c.Due, '+1 day')) "
         "WHEN 5006 THEN (SELECT count(*) FROM Gysyfmx y WHERE y.J_JEWF <> 0 "
         "AND coalesce(y.EndDate, y.NDate) < date(c.Due, '+1 day')) "
         "WHEN 5007 THEN (SELECT count(*) FROM Inventory i WHERE i.S_KCSL < 0) "
         "WHEN 5008 THEN (SELECT count(*) FROM Hpdan h WHERE h.KCXX > 0 AND h.StopUse = 0 "
         "AND coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = h.Hpbh), 0) < h.KCXX) "
         "WHEN 5009 THEN (SELECT count(*) FROM Hpdan h WHERE h.KCSX > 0 AND h.StopUse = 0 "
         "AND coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = h.Hpbh), 0) > h.KCSX) "
         "WHEN 5010 THEN (SELECT count(*) FROM HpPrice p WHERE p.CKXX > 0 "
         "AND coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = p.Hpbh AND i.Ckbh = p.Ckbh), 0) < p.CKXX) "
         "WHEN 5011 THEN (SELECT count(*) FROM HpPrice p WHERE p.CKSX > 0 "
         "AND coalesce((SELECT sum(i.S_KCSL) FROM Inventory i WHERE i.Hpbh = p.Hpbh AND i.Ckbh = p.Ckbh), 0) > p.CKSX) "
         "WHEN 5012 THEN (SELECT count(*) FROM Rydan r WHERE r.Birthday > '1900-01-02' AND r.StopUse = 0 "
         "AND strftime('%m-%d', r.Birthday) = strftime('%m-%d', c.Today)) "
         "WHEN 6001 THEN (SELECT count(*) FROM KhdanCare k WHERE k.CareState = 0 AND k.CareTime < date(c.Due, '+1 day')) "
         "WHEN 5013 THEN (SELECT count(*) FROM Khdan h WHERE h.birthday IS NOT NULL AND h.StopUse = 0 "
         "AND strftime('%m-%d', h.birthday) = strftime('%m-%d', c.Today)) "
         "ELSE 0 END AS int) AS nCount, c.Days "
         "FROM c ORDER BY c.dbType"},
    };
    return queries;
}

// The last moment a sale may be paid for its commission to count as on
// time: the end of its due day (of the sale's own day when it has none). The
// kind of term is 0 for every rate sheet line so far.
db::Variant commissionDueDay(AccountSet &, const std::vector<db::Variant> &a)
{
    const QString saleDay = textArg(a, 1).left(10), dueDay = textArg(a, 2).left(10);
    const QString day = dueDay > QLatin1String("1900-01-01") ? dueDay : saleDay;
    if (day.isEmpty())
        return db::Variant();
    return db::Variant(day + QStringLiteral(" 23:59:59"));
}

}  // namespace

void registerQueryRules(ProcedureRegistry &registry)
{
    registry.addQueries(warningQueries());
    registry.addFunction(QStringLiteral("QmGetFkDay"), 3, QStringLiteral("datetime"), commissionDueDay);
}

}  // namespace sql
