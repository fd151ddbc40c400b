// The process outsourcing receipt: open order lines with their pieces, the
// returned pieces being those passed and rejected.

#include "production/BillPEMachStockFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"

namespace {

using X = TBillPEMachStock;
using kit::into;

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkPEMach", "调外发加工单", into<&X::QmBtnLinkPEMach>},
};

}  // namespace

TBillPEMachStock::TBillPEMachStock(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillPEMachStock"));
    setWindowTitle(QStringLiteral("工序外发收货单"));
    UseBillTables(QStringLiteral("PEMachStock"), Partner::Supplier, false);
    // Pieces of a process are counted without colours and sizes.
    SqlRag->setQmAlias(QString());
}

void TBillPEMachStock::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("加工单位&G"));
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    kit::Build(*this, BillPlaces(), {.header = {}, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    QmBtnLinkPEMach->OnClick = [this](QObject *s) { QmBtnLinkPEMachClick(s); };
    UseProcessLookups(true);
}

// The returned pieces follow what passed and what was rejected.
void TBillPEMachStock::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"S_SLUnit", "S_SL", "S_SLPass", "S_SLReject1"})
        SqlDetail->SetFieldDefaultEvent(QLatin1String(f), false);
}

void TBillPEMachStock::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlMasterNewRecord(DataSet);
    if (MyLocale.LoginDate.isValid())
        SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(db::Variant::fromDateTime(MyLocale.LoginDate));
}

void TBillPEMachStock::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    for (const char *f : {"WorkProcBh", "S_SLUnit", "S_SL"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), true);
}

void TBillPEMachStock::SqlDetailFieldChange(db::Field &Sender)
{
    TMaterialBill::SqlDetailFieldChange(Sender);
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("S_SLPass"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("s_slReject1"), Qt::CaseInsensitive) == 0)
        SetLine("S_SL", Line("S_SLPass") + Line("s_slReject1"));
}

void TBillPEMachStock::QmBtnLinkPEMachClick(QObject *Sender)
{
    PostPendingEdits();
    const QString where = QStringLiteral(" PEMachining.Itembh=%1 and PEMachiningMx.s_slUnf <> 0")
                              .arg(Quoted(SqlMaster->GetFieldValue(QStringLiteral("ItemBh"))));
    ChooseRows(Sender, QStringLiteral("PEMachiningSelect"), where,
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeOrderLines(rows, chosen); });
}

void TBillPEMachStock::TakeOrderLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        if (HasLine("LinkPEMachGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        CopyFromRow(row, {{"WorkProcBh", "WorkProcBh"}, {"WorkProcName", "WorkProcName"}, {"WorkCenterBh", "WorkCenterBh"},
                          {"WorkCenterName", "WorkCenterName"}, {"S_MachSL", "S_SL"}, {"S_MachSLFin", "S_SLFin"},
                          {"S_MachSLUnf", "S_SLUnf"}, {"S_MachSLPass", "S_SLPass"}, {"s_MachSLReject1", "S_SLReject1"},
                          {"LinkPEMachBillNo", "BillNo"}, {"LinkPEMachUseNo", "UseNo"}, {"LinkPEMachGuid", "IdenGuid"},
                          {"LinkPDMachBillNo", "LinkPDMachBillNo"}, {"LinkPDMachUseNo", "LinkPDMachUseNo"},
                          {"LinkPDProcGuid", "LinkPDProcGuid"}, {"LinkOrderBillNo", "LinkOrderBillNo"},
                          {"LinkOrderUseNO", "LinkOrderUseNO"}, {"LinkOrderGuid", "LinkOrderGuid"}, {"KhOrderBillNo", "KhOrderBillNo"}});
        SetArticleFrom(row);
        CopyFromRow(row, {{"D_DJ", "D_DJ"}});
        SetLine("S_SLPass", Row(row, "s_slunf"));
        SqlDetail->Post();
    });
}
