#include "documents/QmBillEngine.h"

#include "core/QmDataSetFx.h"

void BillLineFields::Bind(const db::DataSet &lines)
{
#define LARK_BIND_FIELD(name) name = lines.FindField(QStringLiteral(#name));
    LARK_BILL_LINE_FIELDS(LARK_BIND_FIELD)
#undef LARK_BIND_FIELD
    Rate = HpUnitRate ? HpUnitRate : UnitRate;
}

TQmBillEngine::TQmBillEngine(TDataSetQm &master, TDataSetQm &detail) : Master(master), Detail(detail) {}

void TQmBillEngine::BindLineEvents()
{
    m_line.Bind(Detail);
    Detail.SetFieldDefaultEvent(QStringLiteral("Ckbh"), true);
    if (m_line.Rate)
        Detail.SetFieldDefaultEvent(m_line.Rate->fieldName(), false);
    for (const char *name : {"S_SLUnit", "S_SL", "S_SLEx", "S_Pie", "S_CheckQty", "HpLen", "HpWidth", "HpArea",
                             "HpVolume", "HpWeight", "R_SLArea", "R_SLVolume", "R_SLWeight", "HpModule", "R_SLModule",
                             "D_DJ", "D_DJZK", "D_DJTax", "D_COST_PRICE", "TaxRate", "J_JE", "J_JEZK", "ZK",
                             "J_JEFee01", "J_JEFee02", "SCDate", "Scpc"})
        Detail.SetFieldDefaultEvent(QLatin1String(name), false);
    Detail.SetFieldDefaultEvent(QStringLiteral("Gifts"), true);
}

int TQmBillEngine::TaxType() const
{
    if (!Features.FCalcTax)
        return 0;
    const db::Field *f = Master.FindField(QStringLiteral("TaxType"));
    return f ? f->asInteger() : 0;
}
