// The procedures the wage sheet calls as "execute Name year, month": the
// month's piece and time pay and its rewards and penalties, per employee.
#include "server/sql/Procedures.h"
#include "server/store/StoreHooks.h"

#include <sqlite3.h>

namespace sql {

namespace {

// Amounts are summed in cents: a month of reports adds hundreds of two-place
// amounts, whose binary sum would drift off the cent. Only posted bills pay:
// a draft (ISOK 0) or a void one does not.
const std::vector<QueryProcedure> &wageQueries()
{
    static const std::vector<QueryProcedure> queries = {
        {"QmGetPePieceRate", {"Year", "Month"},
         "SELECT m.WorkerBh AS Rybh, round(sum(m.S_SLPass), 4) AS ADDS_SL, "
         "CAST(sum(CAST(round(m.J_JEPiece * 100) AS INTEGER)) AS REAL) / 100 AS ADDPieceRate, "
         "round(sum(m.S_SLTime), 4) AS AddS_SLTime, "
         "CAST(sum(CAST(round(m.J_JETime * 100) AS INTEGER)) AS REAL) / 100 AS AddJ_JETime "
         "FROM PePiecerate h JOIN PePiecerateMx m ON m.BillGuid = h.IdenGuid "
         "WHERE h.ISOK <> 0 AND h.UserVoid = '' AND m.WorkerBh <> '' "
         "AND h.NDate >= printf('%04d-%02d-01', ?1, ?2) "
         "AND h.NDate < date(printf('%04d-%02d-01', ?1, ?2), '+1 month') "
         "GROUP BY m.WorkerBh ORDER BY m.WorkerBh"},
        {"QmGetPeReward", {"Year", "Month"},
         "SELECT m.Rybh, m.RewardType, CAST(sum(CAST(round(m.J_JE * 100) AS INTEGER)) AS REAL) / 100 AS J_JE "
         "FROM PeReward h JOIN PeRewardMx m ON m.BillGuid = h.IdenGuid "
         "WHERE h.ISOK <> 0 AND h.UserVoid = '' AND m.Rybh <> '' AND m.RewardType <> '' "
         "AND h.NDate >= printf('%04d-%02d-01', ?1, ?2) "
         "AND h.NDate < date(printf('%04d-%02d-01', ?1, ?2), '+1 month') "
         "GROUP BY m.Rybh, m.RewardType ORDER BY m.Rybh, m.RewardType"},
    };
    return queries;
}

// A department's month has one wage sheet: the sheet's window looks for one
// before it saves a new sheet, and two users saving the month's first sheet
// at once would both find none. The write lock holds the rule for them; the
// refusal is the window's own text.
void installOneSheetAMonth(sqlite3 *db)
{
    sqlite3_exec(db,
                 "CREATE TEMP TRIGGER IF NOT EXISTS lark_wage_month BEFORE INSERT ON main.PeWage "
                 "WHEN NEW.DeptBh <> '' AND EXISTS (SELECT 1 FROM main.PeWage w WHERE w.DeptBh = NEW.DeptBh "
                 "AND strftime('%Y-%m', w.NDate) = strftime('%Y-%m', NEW.NDate)) "
                 "BEGIN SELECT lark_bill_refuse('BillPeWage_ASK2', '%s年%s月的工资数据已经录入，不能重复录入！%s请打开已有的工资单修改。', "
                 "CAST(strftime('%Y', NEW.NDate) AS INTEGER), CAST(strftime('%m', NEW.NDate) AS INTEGER), char(10)); END;",
                 nullptr, nullptr, nullptr);
}

}  // namespace

void registerWagesRules(ProcedureRegistry &registry)
{
    registry.addQueries(wageQueries());
    registry.storeHooks().connectionSetup.push_back(installOneSheetAMonth);
}

}  // namespace sql
