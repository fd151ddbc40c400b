// The outsourcing receipt: open order lines received or received lines sent
// back for rework; the stock value and the unpaid amount.

#include "production/BillCsMachStockFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "documents/RagCross.h"
#include "documents/WindowKit.h"
#include "production/GoodsRows.h"

#include <QLabel>
#include <QScopeGuard>

namespace {

using X = TBillCsMachStock;
using kit::into;
using kit::plain;

// The unpaid amount j_jeWF is worked out by BillEventBillMasterSum from the payable total, the
// allowance, the returns and what was paid.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelJ_DueSum", "已欠款", plain<QLabel>, "DBEditDue", plain<TDBEditQm>, "j_duesum", 0, 80, kit::Display},
    {"QmLabelLos", "折让", plain<QLabel>, "DBEditLos", plain<TDBEditQm>, "j_jeLOSSUM", 0, 80, kit::Display},
    {"QmLabelFk", "已付", plain<QLabel>, "DBEditFk", plain<TDBEditQm>, "j_jefk", 0, 80, kit::Display},
    {"QmLabelWf", "未付", plain<QLabel>, "DBEditWf", plain<TDBEditQm>, "j_jeWF", 0, 80, kit::Display},
    {"QmLabelHs", "本单应付:", plain<QLabel>, "DBEditHs", plain<TDBEditQm>, "j_jeHSSUM", 0, 80, kit::Display},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkCSMach", "加工单入仓", into<&X::QmBtnLinkCSMach>},
    {"QmBtnLinkCSMachRe", "加工单返工", into<&X::QmBtnLinkCSMachRe>},
};

}  // namespace

TBillCsMachStock::TBillCsMachStock(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillCsMachStock"));
    setWindowTitle(QStringLiteral("委外入仓单"));
    UseBillTables(QStringLiteral("CsMachStock"), Partner::Supplier, false);
}

void TBillCsMachStock::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("加工单位&G"));
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = {}, .footer = kFooter, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    // Both buttons run the same handler, which tells receipt from rework by comparing Sender with
    // QmBtnLinkCSMachRe.
    QmBtnLinkCSMach->OnClick = [this](QObject *s) { QmBtnLinkCSMachClick(s); };
    QmBtnLinkCSMachRe->OnClick = [this](QObject *s) { QmBtnLinkCSMachClick(s); };
    connect(DBGridQm1, &grid::DataGrid::columnEntered, this, [this](int column) { DBGridQm1ColEnter(column); });
}

// The colour/size matrix shows beside what comes in what the order asked for.
void TBillCsMachStock::FormCreate(QObject *Sender)
{
    SqlRagCross->QmRagList = QStringList{QStringLiteral("S_SL"), QStringLiteral("S_MachSL")};
    TMaterialBill::FormCreate(Sender);
}

void TBillCsMachStock::FormShow(QObject *Sender)
{
    PiQmBillCheckBarcode = Session().OptionBool(QStringLiteral("QmBillCheckBarcode"));
    TMaterialBill::FormShow(Sender);
}

// Replaces the base class's pricing without calling it: the processing price D_SJCsMach becomes
// the line's D_DJ and D_JH its unit stock cost D_Inven. A product number that finds no goods
// record leaves both as they were.
void TBillCsMachStock::BillEventBillGetPrice(QObject *)
{
    TDataSetQm goods(nullptr, QStringLiteral("SqlGoodsPrice"));
    OpenSQL(QStringLiteral("SELECT D_SJCsMach, D_JH FROM Hpdan Where Hpbh=:P1"), TVarArray{Lines.Hpbh.value()}, &goods);
    if (goods.IsEmpty())
        return;
    const auto g = goodsrows::bound<goodsrows::Goods>(goods);
    Lines.D_DJ.set(g.D_SJCsMach.num());
    Lines.D_Inven.set(g.D_JH.num());
}

// Unpaid is the payable total less allowance, returns and payments: 1000 - 50 - 100 - 300 leaves
// 550. The base class sums first, so the totals are read after it has run.
void TBillCsMachStock::BillEventBillMasterSum(QObject *Sender)
{
    TMaterialBill::BillEventBillMasterSum(Sender);
    const auto &H = Head;
    const double unpaid = H.J_JEHSSUM.num() - H.J_JELosSUM.num() - H.J_JETH.num() - H.J_JEFK.num();
    // Written only when it differs, so that merely summing an unchanged bill does not put the
    // header into edit.
    if (H.J_JEWF.num() != unpaid) {
        EditRow(*SqlMaster);
        H.J_JEWF.set(unpaid);
    }
}

void TBillCsMachStock::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler runs, because an override it may reach, such as
    // BillEventBillMasterSum, reads through Head.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillCsMachStock::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    // Rework sends received products back as negative quantities.
    AcceptNegativeQuantities();
    // Unit cost and stock value are worked out from each other in SqlDetailFieldChange.
    for (const fields::Num *f : {&Lines.D_Inven, &Lines.J_Inven})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
}

void TBillCsMachStock::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TMaterialBill::SqlRagAfterOpen(DataSet);
}

// The stock value is a cost: shown only to who may see costs.
void TBillCsMachStock::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TMaterialBill::DBGridQm1QmSetColumnEvent(Sender);
    if (!Session().App.PrViewCostPrice)
        ShowLineColumns({"D_Inven", "J_Inven"}, false);
}

// Keeps J_Inven equal to S_SLUnit times D_Inven, from either side. With 10 units at 2.5 the value
// is 25; entering a value of 30 turns the unit cost into 3. A rework line of -4 at 2.5 is worth
// -10.
void TBillCsMachStock::SqlDetailFieldChange(db::Field &Sender)
{
    TMaterialBill::SqlDetailFieldChange(Sender);
    // The assignments below raise this event again. Without the flag, setting J_Inven would go on
    // to recalculate D_Inven, and the other way round. The base handler stands above the test and
    // so still sees those nested changes.
    if (m_valueChanging)
        return;
    m_valueChanging = true;
    // The guard clears the flag on every way out, an exception included; a flag left set would
    // stop the recalculation for as long as the window lives.
    const auto back = qScopeGuard([this] { m_valueChanging = false; });
    const auto &L = Lines;
    if (fields::isAny(Sender, {&L.S_SLUnit, &L.S_SL, &L.D_Inven})) {
        L.J_Inven.set(L.S_SLUnit.num() * L.D_Inven.num());
    } else if (L.J_Inven.is(Sender)) {
        // A value cannot be spread over no units, so it goes back to 0 and the user is asked for
        // the quantity first.
        if (Sender.asFloat() != 0 && L.S_SLUnit.num() == 0) {
            L.J_Inven.set(0);
            RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {L.S_SLUnit->displayLabel()});
        }
        // A value of 0 on a line without quantity gets past the test above, hence this second
        // check before dividing.
        if (L.S_SLUnit.num() != 0)
            L.D_Inven.set(L.J_Inven.num() / L.S_SLUnit.num());
    }
}

void TBillCsMachStock::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    // Either link, to the outsourcing order or to the sales order behind it, is enough to lock the
    // line.
    if (SqlDetail->Active())
        LockLinkedLine(!Lines.LinkBillNo.isEmpty() || !Lines.LinkOrderBillNo.isEmpty(), {}, false);
}

void TBillCsMachStock::DBGridQm1ColEnter(int Column)
{
    // The grid may report no current column or one outside its range, and Lines has bound fields
    // only while the data set is open.
    if (!SqlDetail->Active() || Column < 0 || Column >= DBGridQm1->columnCountEx())
        return;
    const QString name = DBGridQm1->column(Column).fieldName;
    const bool linked = !Blank(*SqlDetail, "LinkBillNo");
    if (fields::same(name, Lines.HpUnitName.name())) {
        grid::GridColumn &unit = DBGridQm1->column(Column);
        const grid::ButtonStyle style = linked ? grid::ButtonStyle::None : grid::ButtonStyle::DropDown;
        // The grid is told of a change only when the style really differs, as this runs on every
        // column entered.
        if (unit.buttonStyle != style) {
            unit.buttonStyle = style;
            DBGridQm1->columnChanged(Column);
        }
        if (linked)
            ShowStatusText(GetLangText(QStringLiteral("BillCgJh_Hint1")));
    } else if (fields::same(name, Lines.Hpbh.name())) {
        // The user's read-only columns stay read-only on any line.
        const bool locked = linked || (FPower && InSemicolonList(FPower->acReadOnlyMx, QStringLiteral("Hpbh")));
        // The field's own read-only flag is cleared along with the column's, since an open column
        // over a read-only field would still refuse input.
        if (db::Field *goods = SqlDetail->FindField(QStringLiteral("Hpbh")); goods && !locked)
            goods->setReadOnly(false);
        SetLineColumnReadOnly(QStringLiteral("Hpbh"), locked);
    }
}

void TBillCsMachStock::SqlRagNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagNewRecord(DataSet);
    LinkRagToLine();
}

// A colour/size row of a line taken from an order finds the order's row of
// its colour and size.
void TBillCsMachStock::SqlRagBeforePost(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagBeforePost(DataSet);
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    // The query comes last in the condition, so it runs only for a row that has no link yet and
    // whose line came from an order. If the order has no row of that colour and size, the link
    // stays blank.
    if (!Blank(*SqlDetail, "LinkGuid") && Blank(*SqlRag, "LinkGuid") && RagRowOfLine()
        && FindOneRag(QStringLiteral("Select IdenGuid From CsMachiningRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                      Lines.LinkGuid.value(), source))
        SetRag("LinkGuid", db::Variant(goodsrows::bound<billtables::CsMachiningRag>(source).IdenGuid.text()));
}

// A line taken from an order comes back in the order's colours and sizes.
void TBillCsMachStock::SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &)
{
    if (!Blank(*SqlDetail, "LinkBillNo"))
        RagListsOfSource(QStringLiteral("CsMachiningRag"), Lines.LinkGuid.text(), ColorGroup);
}

void TBillCsMachStock::QmBtnSaveClick(QObject *Sender)
{
    // Rows still being edited are posted first, so that what was typed last is part of what gets
    // saved.
    PostPendingEdits();
    TMaterialBill::QmBtnSaveClick(Sender);
}

void TBillCsMachStock::QmEventUpdateState(QObject *Sender)
{
    TMaterialBill::QmEventUpdateState(Sender);
    QmBtnLinkCSMach->setEnabled(!QmEvent->QmReadOnly);
}

void TBillCsMachStock::QmBtnLinkCSMachClick(QObject *Sender)
{
    const QString partner = Head.ItemBh.text();
    // The orders offered are filtered by processor, so one has to be chosen before the query can
    // be built.
    if (partner.isEmpty()) {
        DBEditItembh->setFocus();
        RaiseMsg(QStringLiteral("@请先选定加工单位!"));
    }
    const bool rework = Sender == QmBtnLinkCSMachRe;
    // Only orders of this bill's warehouse and processor are offered. Of an open line with 100
    // ordered, 40 received can be picked for receipt and for rework, 0 received only for receipt,
    // and 100 received only for rework.
    const QString where = QStringLiteral("CSMachining.Ckbh=") + Quoted(Head.Ckbh.value()) + QStringLiteral(" and ")
                          + QStringLiteral("CSMachining.Itembh=") + Quoted(partner) + QStringLiteral(" and ")
                          + (rework ? QStringLiteral("S_JHSL>0") : QStringLiteral("CsMachining.Runend=0 AND CsMachiningMx.MxRunEnd<>1 AND S_JHSL<S_SL"));
    ChooseRows(Sender, QStringLiteral("CSMACHSTOCKSELECTBILL"), where, [this, rework](TDataSetQm &rows, const Chosen &chosen) {
        EditRow(*SqlMaster);
        // Ywbh comes from the row the selection stands on, and only if the header has none and the
        // selection has that column.
        if (Head.Ywbh.isEmpty() && rows.FindField(Head.Ywbh.name()))
            Head.Ywbh.setValue(rows.GetFieldValue(Head.Ywbh.name()));
        TakeOrderLines(rows, chosen, rework);
    });
}

void TBillCsMachStock::TakeOrderLines(TDataSetQm &rows, const Chosen &chosen, bool rework)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // An order line already on this receipt is passed over, so choosing it twice does not add
        // it twice. Returning here only moves on to the next chosen row.
        if (HasLine("LinkGuid", RowText(row, "IdenGuid")))
            return;
        // The first chosen order with a text here fills the header; later ones find it filled and
        // leave it alone.
        if (Head.BZ_CsMachStock.isEmpty() && !RowText(row, "BZ_CsMachining").isEmpty()) {
            EditRow(*SqlMaster);
            Head.BZ_CsMachStock.set(RowText(row, "BZ_CsMachining"));
        }
        // The quantities are tested again for each row, as this method can be called with rows
        // that never went through the button's condition.
        const bool qualifies = Row(row, "MXRUNEND") != 1 && (rework ? Row(row, "S_JHSL") > 0 : Row(row, "S_JHSL") < Row(row, "S_SL"));
        if (!qualifies)
            return;
        SqlDetail->Append();
        // Each pair names the receipt's field first and the order's second. What the order line
        // itself was linked to, the plan, moves to the LinkProject fields, while LinkGuid and
        // LinkBillNo now point to the order.
        CopyFromRow(row, {{"LinkGuid", "IdenGuid"}, {"LinkBillNo", "BillNo"}, {"LinkOrderBillNo", "LinkOrderBillNo"},
                          {"LinkOrderUseNo", "LinkOrderUseNo"}, {"LinkOrderBillID", "LinkOrderGuid"}, {"LinkProjectBillNo", "LinkBillNo"},
                          {"LinkProjectUseNo", "LinkUseNo"}, {"LinkProjectBillID", "LinkGuid"}, {"KHOrderBillNo", "KhOrderBillNo"},
                          {"S_MachUnit", "S_SLUnit"}, {"S_MachSL", "S_SL"}, {"S_MachFin", "S_JHSL"}, {"S_MachUnf", "S_JHNotSL"},
                          {"Scpc", "Scpc"}, {"Scpc2", "Scpc2"}});
        CopyNumberedFields(row, QStringLiteral("BZ_CsMachiningMx"), *SqlDetail, QStringLiteral("BZ_CsMachStockMx"));
        // The article is filled in before the price, so that the order's D_DJ is the last price
        // written.
        SetArticleFrom(row);
        CopyFromRow(row, {{"D_DJ", "D_DJ"}});
        // With 100 ordered and 40 received, a receipt line gets 60 and a rework line -40.
        Lines.S_SLUnit.set(rework ? -Row(row, "S_JHSLUnit") : Row(row, "S_JHNotSLUnit"));
        SqlDetail->Post();
    });
    // The lock and the buttons are refreshed once, for the line the cursor ends on.
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}
