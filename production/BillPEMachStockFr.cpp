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

// Build stores the created button in QmBtnLinkPEMach; SetupUi dereferences that member to attach
// the click handler, so the two must stay paired.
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
    // The tax controls are hidden rather than deleted, so inherited code that holds these pointers
    // still finds the widgets.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    // Build has to run before the handler is attached below: QmBtnLinkPEMach is null until then.
    kit::Build(*this, BillPlaces(), {.header = {}, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    QmBtnLinkPEMach->OnClick = [this](QObject *s) { QmBtnLinkPEMachClick(s); };
    UseProcessLookups(true);
}

// The returned pieces follow what passed and what was rejected.
void TBillPEMachStock::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler, so an override reached from it can already use the line
    // handles.
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    const auto &L = Lines;
    for (const fields::Num *f : {&L.S_SLUnit, &L.S_SL, &L.S_SLPass, &L.s_slReject1})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
}

void TBillPEMachStock::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlMasterNewRecord(DataSet);
    // Without a valid login date, EndDate keeps whatever the base handler left in it.
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(Session().Locale.LoginDate);
}

void TBillPEMachStock::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillPEMachStock::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    const auto &L = Lines;
    // Repeated on each scroll after the base handler, so this setting has the last word over it.
    // S_SL is closed to typing because it is the sum kept by SqlDetailFieldChange.
    for (const fields::Handle *f : std::initializer_list<const fields::Handle *>{&L.WorkProcBh, &L.S_SLUnit, &L.S_SL})
        if (LineColumn(f->name()))
            SetLineColumnReadOnly(f->name(), true);
}

void TBillPEMachStock::SqlDetailFieldChange(db::Field &Sender)
{
    TMaterialBill::SqlDetailFieldChange(Sender);
    const auto &L = Lines;
    // Passed 95 and rejected 5 give S_SL 100. S_SL is not in the tested list, so writing it does
    // not start the sum again.
    if (fields::isAny(Sender, {&L.S_SLPass, &L.s_slReject1}))
        L.S_SL.set(L.S_SLPass.num() + L.s_slReject1.num());
}

void TBillPEMachStock::QmBtnLinkPEMachClick(QObject *Sender)
{
    // Posting first puts a partner still being typed into Head.ItemBh, which the filter reads. The
    // test is <> 0, so lines with a negative unfinished quantity are offered too.
    PostPendingEdits();
    const QString where = QStringLiteral(" PEMachining.Itembh=%1 and PEMachiningMx.s_slUnf <> 0")
                              .arg(Quoted(Head.ItemBh.text()));
    ChooseRows(Sender, QStringLiteral("PEMachiningSelect"), where,
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeOrderLines(rows, chosen); });
}

void TBillPEMachStock::TakeOrderLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // An order line already on the receipt is recognised by its IdenGuid and skipped; its
        // quantities are left as they stand.
        if (HasLine("LinkPEMachGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        // Each pair names the receipt field first and the order field second. The order's own
        // quantities go to the S_Mach fields, apart from the pieces counted on this receipt.
        CopyFromRow(row, {{"WorkProcBh", "WorkProcBh"}, {"WorkProcName", "WorkProcName"}, {"WorkCenterBh", "WorkCenterBh"},
                          {"WorkCenterName", "WorkCenterName"}, {"S_MachSL", "S_SL"}, {"S_MachSLFin", "S_SLFin"},
                          {"S_MachSLUnf", "S_SLUnf"}, {"S_MachSLPass", "S_SLPass"}, {"s_MachSLReject1", "S_SLReject1"},
                          {"LinkPEMachBillNo", "BillNo"}, {"LinkPEMachUseNo", "UseNo"}, {"LinkPEMachGuid", "IdenGuid"},
                          {"LinkPDMachBillNo", "LinkPDMachBillNo"}, {"LinkPDMachUseNo", "LinkPDMachUseNo"},
                          {"LinkPDProcGuid", "LinkPDProcGuid"}, {"LinkOrderBillNo", "LinkOrderBillNo"},
                          {"LinkOrderUseNO", "LinkOrderUseNO"}, {"LinkOrderGuid", "LinkOrderGuid"}, {"KhOrderBillNo", "KhOrderBillNo"}});
        SetArticleFrom(row);
        CopyFromRow(row, {{"D_DJ", "D_DJ"}});
        // With 100 ordered and 60 unfinished, 60 is proposed as passed, and SqlDetailFieldChange
        // brings S_SL to 60 plus any rejects.
        SetLine("S_SLPass", Row(row, "s_slunf"));
        SqlDetail->Post();
    });
}
