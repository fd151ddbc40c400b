// The stock count bill: bound to the open count of its warehouse, each line
// reads its book figures from the count's record and keeps the difference;
// an article counted on another bill of the count is pointed out, and its
// batches can be laid out as lines of their own.

#include "production/BillPDBillFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmFormat.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "production/StockCountRows.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include <cmath>

namespace {

using X = TBillPDBill;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabel4", "盘点总单号", plain<QLabel>, "DBEditQm4", into<&X::DBEditQm4>, "PdBillNo", 1, 110, kit::Display},
    {nullptr, "盘点数量默认为零", nullptr, "DBCheckBoxZero", into<&X::DBCheckBoxZero>, nullptr, 1},
    {nullptr, "自动调入批次", nullptr, "DBCheckBoxScpc", into<&X::DBCheckBoxScpc>, nullptr, 1},
    {nullptr, nullptr, nullptr, "QmLabelPDCount", into<&X::QmLabelPDCount>, nullptr, 1},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnCheckPad", "盘点机Casio", into<&X::QmBtnCheckPad>, kit::Hidden},
    {"QmBtn1", "未盘点货品查询", into<&X::QmBtn1>},
};

const char *const kCountOfWarehouse = "SELECT Ckbh From PD Where IsPdEnd=0 and Ckbh=:P1";

QString text(const db::DataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field)).asString();
}

}  // namespace

TBillPDBill::TBillPDBill(QWidget *owner) : TQmBillStock(owner)
{
    // Its totals handler keeps none of the base's: the header does not follow a typed line.
    setProperty("HeaderKeepsNoLineTotals", true);
    setObjectName(QStringLiteral("BillPDBILL"));
    setWindowTitle(QStringLiteral("库存盘点单"));
    UseBillTables(QStringLiteral("PDBill"), Partner::Supplier, false);
    SqlMaster->setQmAlias(QStringLiteral("PDBILL"));
    SqlDetail->setQmAlias(QStringLiteral("PDBILLMX"));
    SqlRag->setQmAlias(QStringLiteral("PDBillRag"));
    // Besides holding the batches, its open state is a signal: while it is open, appendBatches is
    // running, and the line handlers hold back their warnings and do not start another run.
    SQLScpc = new TDataSetQm(this, QStringLiteral("SQLScpc"));
}

TBillPDBill::~TBillPDBill() = default;

void TBillPDBill::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("盘点仓库&O"));
    UseRagMatrix();
    UseGoodsLookup();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    QmBtn1->OnClick = [this](QObject *sender) { QmBtn1Click(sender); };
    QmBtnCheckPad->OnClick = [this](QObject *sender) { QmBtnCheckPadClick(sender); };
    // SqlRagBeforePost is introduced by this class and overrides nothing, so it has to be attached
    // to the data set here.
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillPDBill::FormCreate(QObject *Sender)
{
    TQmBillStock::FormCreate(Sender);
    // SqlDetailAfterOpen tests this same flag to decide whether negative quantities are accepted.
    Features().FCalcQtyMustPositive = Session().OptionBool(QStringLiteral("PDBillQtyNeg"), QString(), false);
}

void TBillPDBill::FormShow(QObject *Sender)
{
    TQmBillStock::FormShow(Sender);
    // A count has no partner, staff member or tax rate.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelYwbh, DBEditYwbh,
                                                       QmLabelTaxRate, DBEditTaxRate})
        if (w)
            w->hide();
    SBillPdBill_Hint1 = GetLangText(QStringLiteral("BillPDBill_Hint1"));
    SBillPdBill_Hint2 = GetLangText(QStringLiteral("BillPDBill_Hint2"));
    PiQmUseCheckPad = Session().OptionBool(QStringLiteral("QmUseCheckPad"), QString(), false);
    QmBtnCheckPad->setVisible(PiQmUseCheckPad);
    // Without an open count the window leaves the edit page. The click passes through
    // QmBtnTabSwitchClick, which raises nothing while the edit page is still the active one.
    if (!PDCountExists(false) && EditPageActive())
        QmBtnTabSwitch->click();
}

bool TBillPDBill::PDCountExists(bool RaiseIfNone)
{
    QString sql = QStringLiteral("SELECT IdenCol FROM PD Where BillNo='NEW'");
    // Only the first code of the list matters: "01;02" restricts the search to warehouse 01. An
    // empty list leaves it open to the counts of all warehouses.
    const QString first = Session().App.RgCkbh1.section(u';', 0, 0);
    if (!first.isEmpty())
        sql += QStringLiteral(" and Ckbh=") + SQLQuote(first);
    TDataSetQm open(nullptr, QStringLiteral("SQLPDOpen"));
    const bool found = OpenSQL(sql, &open) >= 1;
    // Callers that pass true have no check of their own afterwards; they rely on the raise to keep
    // them from reaching the base handler.
    if (!found && RaiseIfNone)
        RaiseMsg(QStringLiteral("BillPdBill_Valid1"));
    return found;
}

void TBillPDBill::PDCountLink()
{
    // The fields below can only be written in an editing state; a header already in edit or insert
    // is left in it.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    TDataSetQm count(nullptr, QStringLiteral("SQLPDOpenCount"));
    // Exactly one open count is required. None, or more than one, clears the link, and
    // QmBtnSaveClick then refuses to save the bill.
    if (OpenSQL(QStringLiteral("Select IdenGuid, NDate FROM PD Where BillNo='NEW' and Ckbh=:P1"), {Head.Ckbh.value()}, &count) != 1) {
        Head.PDIdenGuid->clear();
        return;
    }
    stockcount::Count c;
    c.Bind(count);
    const db::Variant id = count.GetFieldValue(c.IdenGuid.name());
    const db::Variant when = count.GetFieldValue(c.NDate.name());
    // Count and time are written only if they differ, so linking to the same count again leaves
    // both fields untouched.
    if (Head.PDIdenGuid.text() != id.toString())
        Head.PDIdenGuid.setValue(id);
    if (Head.NDate.value() != when)
        Head.NDate.setValue(when);
    showCount();
}

void TBillPDBill::SqlMasterAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterAfterScroll(DataSet);
    showCount();
}

void TBillPDBill::showCount()
{
    // Scroll events can arrive before the label is built or while the header is closed; there is
    // nothing to show then.
    if (!QmLabelPDCount || !SqlMaster->Active())
        return;
    const QString count = Head.PDIdenGuid.text();
    // A dataset of its own: the header may move while the shared ones are read.
    TDataSetQm own(nullptr, QStringLiteral("SQLPDCount"));
    TDataSetQm *pd = &own;
    if (count.isEmpty()
        || OpenSQL(QStringLiteral("SELECT PD.BillNo, PD.NDate, PD.IsPdEnd, PD.Ckbh, CkType.Text AS Ckmc FROM PD "
                                  "LEFT JOIN CkType ON CkType.Key_=PD.Ckbh Where PD.IdenGuid=:P1"),
                   {count}, pd)
               != 1) {
        // With no bill at all the label is blank; a bill that has no count, or whose count cannot
        // be found, says so.
        QmLabelPDCount->setText(SqlMaster->IsEmpty() ? QString() : QStringLiteral("没有进行中的盘点"));
        return;
    }
    stockcount::Count c;
    c.Bind(*pd);
    // The join keeps the count even if its warehouse has no CkType row, and the code is shown in
    // place of the name.
    const QString warehouse = c.Ckmc.isEmpty() ? c.Ckbh.text() : c.Ckmc.text();
    const QString start = c.NDate.dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!c.IsPdEnd.flag())
        QmLabelPDCount->setText(QStringLiteral("所属盘点：%1 %2 开始，盈亏按开始时的账面库存计算").arg(warehouse, start));
    else
        QmLabelPDCount->setText(QStringLiteral("所属盘点：%1 %2 %3 开始，已结束").arg(c.BillNo.text(), warehouse, start));
}

void TBillPDBill::QmBtnNewBillClick(QObject *Sender)
{
    // Checked before the base handler, so that no new bill is begun when there is no count it
    // could belong to.
    PDCountExists(true);
    TQmBillStock::QmBtnNewBillClick(Sender);
}

void TBillPDBill::QmBtnTabSwitchClick(QObject *Sender)
{
    // Only moving to the edit page with no bill loaded needs an open count. Existing bills can
    // still be viewed after their count has ended.
    if (!EditPageActive() && SqlMaster->Active() && SqlMaster->IsEmpty())
        PDCountExists(true);
    TQmBillStock::QmBtnTabSwitchClick(Sender);
}

void TBillPDBill::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // The default warehouse, else the first warehouse being counted.
    TDataSetQm counted(nullptr, QStringLiteral("SQLPDWarehouse"));
    // The warehouse set by the base is kept if it has a running count. Otherwise one that has is
    // taken; the query gives no order, so with several running the server decides which. If none
    // is running the default stays.
    if (OpenSQL(QLatin1String(kCountOfWarehouse), {Head.Ckbh.value()}, &counted) < 1
        && OpenSQL(QStringLiteral("Select TOP 1 Ckbh From PD Where IsPdEnd=0 "), &counted) > 0) {
        stockcount::Count c;
        c.Bind(counted);
        Head.Ckbh.set(c.Ckbh.text());
    }
    Head.PdBillNo.set(QStringLiteral("NEW"));
    // Comes last because the link is looked up by the warehouse chosen above.
    PDCountLink();
}

void TBillPDBill::DBEditCkbhEditButtons0Click(QObject *Sender)
{
    // The lines were compared with the record of the warehouse they were counted in.
    if (SqlDetail->Active() && !SqlDetail->IsEmpty())
        return;
    TQmBillStock::DBEditCkbhEditButtons0Click(Sender);
    // The base handler may have changed the warehouse, so the link to the count is looked up
    // afresh.
    PDCountLink();
}

void TBillPDBill::QmBtnSaveClick(QObject *Sender)
{
    // Edits still held in the controls must reach the header before its link is tested.
    PostPendingEdits();
    // A posted header keeps '' where no count was linked.
    if (Head.PDIdenGuid.isNull() || Head.PDIdenGuid.isEmpty())
        RaiseMsg(QStringLiteral("数据有误,无法保存!"));
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillPDBill::BillEventBillMasterSum(QObject *)
{
    // The count bill keeps no header totals.
}

void TBillPDBill::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler, since this class's other header handlers read their fields
    // through Head.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillPDBill::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    if (Features().FCalcQtyMustPositive)
        AcceptNegativeQuantities();
}

void TBillPDBill::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

void TBillPDBill::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    for (const fields::Num *qty : {&Lines.S_SLUnit, &Lines.S_SL}) {
        // The zeros are starting values, not typed quantities, so the field's own change events
        // stay silent while they are set.
        const db::FieldEventSuspend quiet(**qty);
        qty->set(0);
    }
}

void TBillPDBill::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    if (Lines.Scpc.is(Sender)) {
        // Another batch has another book record, so the book figures are read again before
        // anything is compared with them.
        readBookStock();
        // While batches are being appended the warning is held back; otherwise a message box could
        // interrupt the run for each batch.
        if (!SQLScpc->Active())
            warnMovedSinceStart();
    }
    // Runs for a change of whichever field, after the base has updated the line, so that the
    // differences follow quantity, pieces and cost alike.
    calcLoss();
}

void TBillPDBill::warnMovedSinceStart()
{
    const auto &L = Lines;
    TDataSetQm stock(nullptr, QStringLiteral("SQLPDStock"));
    // The sum yields one row even if the goods have no stock record left; they then count as 0 and
    // still lead to a warning when the book had some.
    if (OpenSQL(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS S_KCSL FROM Inventory "
                               "Where Ckbh=:P1 and Hpbh=:P2 and Scpc=:P3 and Scpc2=:P4"),
                {L.Ckbh.value(), L.Hpbh.value(), L.Scpc.text(), L.Scpc2.text()}, &stock)
        != 1)
        return;
    stockcount::Book held;
    held.Bind(stock);
    const double now = held.S_KCSL.num();
    const double book = L.S_KCSL.num();
    // The tolerance absorbs rounding noise: with 100 in the book, a stock of 100.00001 passes
    // silently and 100.5 brings the warning.
    if (std::abs(now - book) < 0.00005)
        return;
    const QString start = Head.NDate.dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    MsgBox(QStringLiteral("@")
               + QStringLiteral("货品[%1]在盘点开始（%2）之后已有出入库：开始时的账面数量为 %3，现有库存为 %4。\r\n"
                                "盈亏按开始时的账面数量计算：请录入开始时的实物数量，或先在库存盘点控制台重算盘点库存。")
                     .arg(L.Hpbh.text(), start, FloatToStr(book), FloatToStr(now)),
           ui::MB_ICONWARNING);
}

void TBillPDBill::readBookStock()
{
    const auto &L = Lines;
    // Read while the line's figures are set: no other query of the bill may
    // land in it meanwhile.
    TDataSetQm book(nullptr, QStringLiteral("SQLPDBook"));
    const int rows = OpenSQL(QStringLiteral("SELECT Ckbh, Hpbh, Scpc, Scpc2, S_KCPie, S_KCSL, D_Cost_Price, J_KCJE FROM PDInvenMx "
                                            "Where BillGuid=:P1 and Ckbh=:P2 and Hpbh=:P3 and Scpc=:P4 and Scpc2=:P5"),
                             {Head.PDIdenGuid.value(), L.Ckbh.value(), L.Hpbh.value(), L.Scpc.text(), L.Scpc2.text()}, &book);
    // The figures are set one after another; without this, each would run the change handler on a
    // line only half filled.
    const db::SlotSuspend<db::FieldNotify> quiet(SqlDetail->OnFieldChange);
    if (rows == 1) {
        stockcount::Book B;
        B.Bind(book);
        L.S_KCSL.set(B.S_KCSL.num());
        L.S_KCPie.set(B.S_KCPie.num());
        L.D_COST_PRICE.set(B.D_Cost_Price.num());
        L.J_KCJE.set(B.J_KCJE.num());
        // Unless the zero box is ticked, the count starts out equal to the book and the clerk
        // corrects only what differs. A book quantity of 24 at a unit rate of 12 gives 24 in S_SL
        // and 2 in S_SLUnit; without a positive rate both get 24. With the box ticked the counted
        // fields are left as they are.
        if (!DBCheckBoxZero->isChecked()) {
            const double rate = L.HpUnitRate.num();
            const double qty = B.S_KCSL.num();
            L.S_SL.set(qty);
            L.S_SLUnit.set(rate > 0 ? qty / rate : qty);
            L.S_Pie.set(B.S_KCPie.num());
        }
    } else {
        // Goods absent from the count's record have a book quantity of 0, and the counted fields
        // start at 0 as well. Whatever is then counted shows up in full as a gain.
        for (const fields::Num *f : {&L.S_KCSL, &L.S_KCPie, &L.S_SLUnit, &L.S_SL, &L.S_Pie})
            f->set(0);
    }
    // Called directly because the suspended change notification cannot do it.
    calcLoss();
}

void TBillPDBill::calcLoss()
{
    const auto &L = Lines;
    TDataSetQm *D = SqlDetail;
    // The results are written into the line, so nothing is done while it is merely being browsed.
    if (D->State() != db::DataSetState::Edit && D->State() != db::DataSetState::Insert)
        return;
    const double qty = L.S_SL.num();
    // A shortage is negative: 95 counted against a book of 100 at a cost of 2 gives a difference
    // of -5, a counted amount of 190 and a loss amount of -10.
    const double loss = qty - L.S_KCSL.num();
    const double cost = L.D_COST_PRICE.num();
    // Keeps these derived fields from calling the change handler, which would come straight back
    // here.
    const db::SlotSuspend<db::FieldNotify> quiet(D->OnFieldChange);
    L.S_SLLoss.set(loss);
    L.S_PieLoss.set(L.S_Pie.num() - L.S_KCPie.num());
    L.J_JEPD.set(D->RoundField(QStringLiteral("J_JEPD"), qty * cost));
    L.J_JELoss.set(D->RoundField(QStringLiteral("J_JELoss"), cost * loss));
}

void TBillPDBill::SqlRagBeforePost(db::DataSet &DataSet)
{
    // With the controls disabled the book quantity already in the row is kept and no query is
    // made; the difference below is worked out either way.
    if (!DataSet.ControlsDisabled()) {
        TDataSetQm book(nullptr, QStringLiteral("SQLPDRagBook"));
        const bool one = OpenSQL(QStringLiteral("SELECT S_KCSL FROM PDInvenRag Where BillGuid=:P0 and Ckbh=:P1 and Hpbh=:P2 and "
                                                "ColorBh=:P3 and SizeBh=:P4"),
                                 {Head.PDIdenGuid.value(), Rag.Ckbh.value(), Rag.Hpbh.value(), Rag.ColorBh.value(), Rag.SizeBh.value()},
                                 &book)
                         == 1;
        stockcount::Book B;
        B.Bind(book);
        // A colour and size missing from the count's record is given a book quantity of 0, not
        // left with an earlier value.
        Rag.S_KCSL.setValue(one ? db::Variant(B.S_KCSL.num()) : db::Variant(0));
    }
    Rag.S_SLLoss.set(Rag.S_SL.num() - Rag.S_KCSL.num());
}

bool TBillPDBill::alreadyCounted(const QString &hpbh)
{
    bool counted = false;
    // Other bills are searched only while IsMultiAsk is on; appendBatches turns it off because it
    // enters the same article again and again.
    if (QmSelectBoxDetail->IsMultiAsk) {
        TDataSetQm own(nullptr, QStringLiteral("SQLPDOtherBills"));
        TDataSetQm *other = &own;
        if (OpenSQL(QStringLiteral("SELECT PDBill.BillNo, PDBillMx.Hpbh, PDBillMx.S_SL FROM PDBillMx JOIN PDBill ON "
                                   "PDBillMx.BillGuid=PDBill.IdenGuid Where PDBill.PDIdenGuid=:P1 and PDBill.IdenGuid<>:P2 and "
                                   "PDBillMx.Hpbh=:P3"),
                    {Head.PDIdenGuid.value(), Head.IdenGuid.value(), hpbh}, other)
            > 0) {
            counted = true;
            QString message = FormatStr(SBillPdBill_Hint1, {hpbh}) + QStringLiteral("\r\n");
            // The other bill's number beside its line's quantity.
            fields::Text otherNo{"BillNo"};
            fields::Num otherQty{"S_SL"};
            otherNo.bind(*other);
            otherQty.bind(*other);
            for (other->First(); !other->Eof(); other->Next())
                // The quantity's place takes text, as the message's own places do.
                message += FormatStr(SBillPdBill_Hint2, {fields::text(otherNo), FloatToStr(otherQty.num())})
                           + QStringLiteral("\r\n");
            MsgBox(QStringLiteral("@") + message, ui::MB_ICONERROR);
        }
    }
    // Done whatever the search found: an article counted elsewhere still needs its book figures on
    // this line, and warnMovedSinceStart reads them afterwards.
    readBookStock();
    // This bill's own lines are searched only if no other bill had the article. The search moves
    // SclDetail and not SqlDetail, which holds the line being entered.
    if (!counted && SclDetail->Active() && SclDetail->Locate(QStringLiteral("Hpbh"), db::Variant(hpbh)))
        counted = SclDetail->GetFieldValue(Lines.IdenGuid.name()) != Lines.IdenGuid.value();
    return counted;
}

void TBillPDBill::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextAfter(Sender, Text);
    const QString hpbh = Lines.Hpbh.text();
    if (hpbh.isEmpty())
        return;
    // Must precede the warning below, as it also loads the book quantity that the warning compares
    // with the stock.
    const bool counted = alreadyCounted(hpbh);
    // Lines added by appendBatches set their article too; stopping here keeps them from starting
    // another round of appending.
    if (SQLScpc->Active())
        return;
    warnMovedSinceStart();
    // An article already counted gets no batch lines, since they would enter its batches a second
    // time.
    if (counted)
        return;
    // The detail query need not supply IsScpc; without that field the check box alone decides.
    const db::Field *byBatch = SqlDetail->FindField(QStringLiteral("IsScpc"));
    if (DBCheckBoxScpc->isChecked() || (byBatch && byBatch->asBoolean()))
        appendBatches();
}

void TBillPDBill::appendBatches()
{
    const auto &L = Lines;
    TDataSetQm *D = SqlDetail;
    // Silences the question about repeated articles, which each batch line would otherwise raise.
    QmSelectBoxDetail->IsMultiAsk = false;
    // Only entries with a batch and a recorded quantity or piece count become lines. The query
    // opens SQLScpc, which also switches on the guards in the line handlers.
    OpenSQL(QStringLiteral("SELECT Hpbh, Scpc, Scpc2, SCDate, BZDate, D_Cost_Price, J_KCJE FROM PDInvenMx WHERE BillGuid=:P0 and "
                           "Ckbh=:Ckbh and Hpbh=:Hpbh and (Scpc<>'' or Scpc2<>'') and (S_KCSL<>0 OR S_KCPie<>0) "),
            {Head.PDIdenGuid.value(), L.Ckbh.value(), L.Hpbh.value()}, SQLScpc);
    stockcount::Book B;
    B.Bind(*SQLScpc);
    for (SQLScpc->First(); !SQLScpc->Eof(); SQLScpc->Next()) {
        D->Append();
        L.Hpbh->setText(B.Hpbh.text());
        L.Scpc.set(B.Scpc.text());
        L.Scpc2.set(B.Scpc2.text());
        L.D_COST_PRICE.set(B.D_Cost_Price.num());
        // readBookStock leaves the counted quantity alone when zero is the default, so it is put
        // in here. The line may have returned to browsing by now and is then reopened for editing
        // first.
        if (DBCheckBoxZero->isChecked()) {
            if (D->State() == db::DataSetState::Browse)
                D->Edit();
            L.S_SLUnit.set(0);
        }
    }
    // Goes back to the account's setting, where the value 1 turns the question off, and not to the
    // state found on entry.
    QmSelectBoxDetail->IsMultiAsk = Session().App.PiQmBillMultiHpbhWarn != 1;
    // Closing ends the guarded phase; left open, later lines would get neither warnings nor
    // batches.
    SQLScpc->Close();
}

void TBillPDBill::QmBtn1Click(QObject *)
{
    TQmQueryExp expression;
    TDataSetQm filter(nullptr, QStringLiteral("PdmxNotFilter"));
    // The expression only points to this local data set, which therefore has to live until the
    // query call at the end has returned.
    expression.StruFilter = &filter;
    OpenSQL(QStringLiteral("SELECT * FROM QmDBSetQuery Where DBName=:P1 and Col_Projectname ='Default'"), {QStringLiteral("QYPDMXNOT")},
            &filter);
    // A condition row of the query: the text shown and the value searched.
    fields::Text shown{"Col_Text"}, searched{"Col_Value"};
    shown.bind(filter);
    searched.bind(filter);
    // The warehouse's name the bill joins to its code.
    fields::Text warehouseName{"Ckmc"};
    warehouseName.bind(*SqlMaster);
    const QString countNo = Head.PdBillNo.text();
    // The query's default conditions are preset with this bill's count and warehouse. A condition
    // missing from the definition is passed over.
    if (filter.Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("PD.BillNo")))) {
        filter.Edit();
        shown.set(countNo.isEmpty() ? QStringLiteral("NEW") : countNo);
        searched.set(QString());
        filter.Post();
    }
    if (filter.Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("PDInvenMx.Ckbh")))) {
        filter.Edit();
        // The condition displays the warehouse's name but searches by its code.
        shown.set(warehouseName.text());
        searched.setValue(Head.Ckbh.value());
        filter.Post();
    }
    QmQueryByName(QStringLiteral("QYPDMXNOT"), &expression, 6);
}

// Triggers the first matching action and stops. Without the popup menu or that action the click
// does nothing.
void TBillPDBill::QmBtnCheckPadClick(QObject *)
{
    // The shared operation that receives the terminal's file into the lines.
    if (PopupOperation)
        for (QAction *a : PopupOperation->findChildren<QAction *>(QStringLiteral("NBillImport3")))
            return a->trigger();
}
