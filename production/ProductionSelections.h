#pragma once
// The columns of the dictionary's selections that production bills take
// lines from, as field handles: a bill binds the selection's rows and reads
// them through these. A test opens each selection and finds every column.

#include "platform/db/FieldHandle.h"

#include <tuple>

namespace selections {

// PDMachiningSelectXSOrder: open sales-order lines, for plans and tasks.
struct OrderLine
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text BillNo{"BillNo"};
    fields::Text UseNo{"UseNo"};
    fields::Date NDate{"NDate"};
    fields::Date EndDate{"EndDate"};
    fields::Text ItemBh{"ItemBh"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Int MXRUNEND{"MXRUNEND"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_MachPlanned{"S_MachPlanned"};
    fields::Num S_MachPlanNot{"S_MachPlanNot"};
    fields::Num S_PDMachSL{"S_PDMachSL"};
    fields::Num S_CSMachSL{"S_CSMachSL"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Text BZ_XSOrderMx{"BZ_XSOrderMx"};

    auto all()
    {
        return std::tie(IdenGuid, BillNo, UseNo, NDate, EndDate, ItemBh, KhOrderBillNo, MXRUNEND, Hpbh, HpUnitName, UnitRate,
                        D_DJ, S_SL, S_SLUnit, S_JHSL, S_MachPlanned, S_MachPlanNot, S_PDMachSL, S_CSMachSL, Scpc, Scpc2,
                        BZ_XSOrderMx);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// CsMachiningSelectProject: open production-plan lines, for tasks and
// outsourcing. The order's dates are those of the order line the plan line
// came from.
struct PlanLine
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text BillNo{"BillNo"};
    fields::Text UseNo{"UseNo"};
    fields::Date NDate{"NDate"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};
    fields::Date LinkOrderNDate{"LinkOrderNDate"};
    fields::Date LinkOrderEndDate{"LinkOrderEndDate"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_PDMachSL{"S_PDMachSL"};
    fields::Num S_CSMachSL{"S_CSMachSL"};
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_ZZFin{"S_ZZFin"};
    fields::Num D_DJ{"D_DJ"};
    fields::Text BZ_CsMachProjectMx{"BZ_CsMachProjectMx"};

    auto all()
    {
        return std::tie(IdenGuid, BillNo, UseNo, NDate, LinkBillNo, LinkUseNo, LinkGuid, KhOrderBillNo, LinkOrderNDate,
                        LinkOrderEndDate, Hpbh, HpUnitName, S_SL, S_SLUnit, S_PDMachSL, S_CSMachSL, S_JHSL, S_ZZFin, D_DJ,
                        BZ_CsMachProjectMx);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// PDMachiningProcSelect: the processes of production tasks, for the process
// reports and the process outsourcing.
struct TaskProcess
{
    fields::Text BillNo{"BillNo"};
    fields::Text UseNo{"UseNo"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Text LinkUseNo{"LinkUseNo"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Hpmc{"Hpmc"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Int IdCol{"IdCol"};
    fields::Text WorkProcBh{"WorkProcBh"};
    fields::Text WorkProcName{"WorkProcName"};
    fields::Text WorkCenterBh{"WorkCenterBh"};
    fields::Num D_WorkPiece{"D_WorkPiece"};
    fields::Num D_WorkTime{"D_WorkTime"};
    fields::Num S_SLReceive{"S_SLReceive"};
    fields::Num S_Procing{"S_Procing"};
    fields::Num S_ProcNot{"S_ProcNot"};
    fields::Date BeginDatePlan{"BeginDatePlan"};
    fields::Date EndDatePlan{"EndDatePlan"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text WorkCenterName{"WorkCenterName"};
    fields::Text LinkOrderNo{"LinkOrderNo"};
    fields::Text LinkOrderUseNo{"LinkOrderUseNo"};
    fields::Guid LinkOrderGuid{"LinkOrderGuid"};
    fields::Text KhOrderBillNo{"KhOrderBillNo"};

    auto all()
    {
        return std::tie(BillNo, UseNo, LinkBillNo, LinkUseNo, LinkGuid, Hpbh, Hpmc, HpUnitName, IdCol, WorkProcBh,
                        WorkProcName, WorkCenterBh, D_WorkPiece, D_WorkTime, S_SLReceive, S_Procing, S_ProcNot,
                        BeginDatePlan, EndDatePlan, IdenGuid, WorkCenterName, LinkOrderNo, LinkOrderUseNo, LinkOrderGuid,
                        KhOrderBillNo);
    }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The dictionary's rows of the wage sheet's free items (QmDBSetStru of
// PeWageMx, AddField01… paid and DecField01… deducted): the caption the user
// gave an item and whether the item is in use.
struct WageItem
{
    fields::Text col_captionuser{"col_captionuser"};
    fields::Text Col_Name{"Col_Name"};
    fields::Flag col_VisibleSys{"col_VisibleSys"};
    fields::Flag Col_visibleingrid{"Col_visibleingrid"};

    auto all() { return std::tie(col_captionuser, Col_Name, col_VisibleSys, Col_visibleingrid); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace selections
