// The procedures the wage sheet calls as "execute Name year, month": the
// month's piece and time pay and its rewards and penalties, per employee.
#include "server/sql/Procedures.h"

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

}  // namespace

void registerWagesRules(ProcedureRegistry &registry)
{
    registry.addQueries(wageQueries());
}

}  // namespace sql
