// The sales delivery's smaller commands: the bill copied into a new purchase
// receipt, quantities cut to the stock on hand, the terminal and sheet
// imports, carton numbers, the remark phrases of a line and the report's
// receivable summary and goods text.

#include "trade/BillXSFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillJHFr.h"
#include "trade/PayLastVariables.h"
#include "trade/QmBillImportUser01Fr.h"
#include "trade/SalesTerms.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>

// Creates the two buttons the base form lacks and connects the command handlers. A button whose
// layout row is not found still exists, but is not placed in that row.
void TBillXS::setUpCommands()
{
    QmBtnExpJH = ui::CreateNamed<TQmBtn>(QmPanel7, "QmBtnExpJH", QStringLiteral("导出至进货单"));
    if (auto *row = QmPanel7->findChild<QHBoxLayout *>(QStringLiteral("BrowseRow3")))
        row->insertWidget(0, QmBtnExpJH);
    QmBtnIMPUser1 = ui::CreateNamed<TQmBtn>(QmPanel11, "QmBtnIMPUser1", QStringLiteral("导入数据"));
    // indexOf gives -1 for a widget outside the layout. Without this test the button would land at
    // position 0, the front of the row.
    if (auto *row = qobject_cast<QBoxLayout *>(QmPanel11->layout()); row && row->indexOf(QmBtnCheckPad) >= 0)
        row->insertWidget(row->indexOf(QmBtnCheckPad) + 1, QmBtnIMPUser1);
    // The import button shows only on installations that have this file beside the program.
    QmBtnIMPUser1->setVisible(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/LarkDev.inc")));
    QmBtnExpJH->OnClick = [this](QObject *s) { QmBtnExpJHClick(s); };
    QmBtnImportInven->OnClick = [this](QObject *s) { QmBtnImportInvenClick(s); };
    QmBtnCheckPad->OnClick = [this](QObject *s) { QmBtnCheckPadClick(s); };
    QmBtnIMPUser1->OnClick = [this](QObject *s) { QmBtnIMPUser1Click(s); };
    QmBtnCare->OnClick = [this](QObject *s) { QmBtnCareClick(s); };
}

// Copies this delivery into a purchase receipt that the user has already started. The receipt must
// be on its edit page with a supplier chosen and no lines, so nothing entered there can be mixed
// with the copy.
void TBillXS::QmBtnExpJHClick(QObject *)
{
    // 1.
    auto *jh = qobject_cast<TBillJH *>(OpenAppForm(QStringLiteral("TBillJH"), QString(), 6));
    if (!jh)
        RaiseMsg(QStringLiteral("@请选打开采购进货单!"));
    // 2.
    if (!jh->EditPageActive() || !jh->SqlDetail->Active() || !jh->SqlDetail->IsEmpty())
        RaiseMsg(QStringLiteral("@请先新增采购进货单,而且不要录入单据内容！"));
    if (jh->Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_ValidItembh"));
    // From here on the receipt is being changed, so a failure must undo it. The handler enables
    // the controls only while they are still disabled, since the error can come before, during or
    // after the line loop. It then cancels the receipt and passes the error on.
    try {
        // 3.
        RereadBill();
        // 4.
        TDataSetQm &H = *jh->SqlMaster;
        // A receipt already in insert or edit state keeps that state and its pending values.
        if (H.State() == db::DataSetState::Browse)
            H.Edit();
        jh->Head.Ywbh.set(Head.Ywbh.text());
        if (jh->Head.BZ_jh)
            jh->Head.BZ_jh.set(Head.BZ_XS.text());
        // 5.
        TDataSetQm &L = *jh->SqlDetail;
        // Keeps the grid from following the cursor while every line is visited.
        SqlDetail->DisableControls();
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            L.Append();
            jh->Lines.Ckbh.set(jh->Head.Ckbh.text());
            if (jh->Lines.BZ_JHMX)
                jh->Lines.BZ_JHMX.set(Lines.BZ_XSMX.text());
            const QString code = Lines.Hpbh.text();
            jh->Lines.Hpbh->setText(code);
            // Discount and price are copied only if the code still reads back as it was set.
            // Otherwise they would be applied to a line that does not hold the same goods.
            if (jh->Lines.Hpbh.text() == code) {
                jh->Lines.ZK.set(Lines.ZK.num());
                jh->Lines.D_DJ.set(Lines.D_DJ.num());
            }
            // The line is stored first with its goods and price, then reopened for the quantity,
            // so the quantity arrives as a change to an existing row.
            L.Post();
            L.Edit();
            jh->Lines.S_SLUnit.set(Lines.S_SLUnit.num());
            L.Post();
        }
        SqlDetail->EnableControls();
        // 6.
        SqlDetail->First();
        L.First();
        // The receipt's header totals are recalculated once, after all lines are in.
        jh->BillEventBillMasterSum(jh->BillEvent);
        jh->show();
        jh->activateWindow();
    } catch (...) {
        // 7.
        while (SqlDetail->ControlsDisabled())
            SqlDetail->EnableControls();
        jh->SqlDetail->First();
        jh->QmBtnCancel->click();
        throw;
    }
}

// Cuts each line to what its warehouse holds and removes lines left with nothing. An empty header
// warehouse ends the command before the question is asked.
void TBillXS::QmBtnImportInvenClick(QObject *)
{
    const QString warehouse = Head.Ckbh.text();
    if (warehouse.isEmpty()
        || MsgBox(QStringLiteral("@所有货品数量超出库存数量时会修改成库存数量，是否继续？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    TDataSetQm &D = *SqlDetail;
    D.First();
    // The cursor advances only when the line stays. After a delete the following line takes its
    // place, so a Next there would skip it.
    while (!D.Eof()) {
        // Barcode type 9 is looked up in Inventory, every other type in InventoryRag.
        const bool plain = Lines.BarcodeType.integer() == 9;
        TDataSetQm stock(nullptr, QStringLiteral("Stock"));
        OpenSQL(plain ? QStringLiteral("SELECT * FROM Inventory Where Ckbh=:P1 and Hpbh=:P2 and S_KCSL>0")
                      : QStringLiteral("SELECT * FROM InventoryRag Where Ckbh=:P1 and Hpbh=:P2 and S_KCSL>0"),
                {Lines.Ckbh.text(), Lines.Hpbh.text()}, &stock);
        fields::Num stockQty{"S_KCSL"};
        stockQty.bind(stock);
        // No stock row counts as 0. With 3 on hand and a stored line whose old quantity was 5, the
        // limit is 8: an entry of 10 becomes 8. A new line in the same case is cut to 3.
        double onHand = stock.IsEmpty() ? 0 : stockQty.num();
        // A stored line's own quantity is out of the stock already.
        if (D.UpdateStatus() != db::UpdateStatus::Inserted)
            if (const db::Field *f = Lines.S_SL.field(); f && !f->oldValue().isNull())
                onHand += f->oldValue().toDouble();
        if (Lines.S_SL.num() > onHand) {
            D.Edit();
            Lines.S_SL.set(onHand);
            D.Post();
        }
        // Also removes a line that held zero before the cut.
        if (Lines.S_SL.num() == 0)
            D.Delete();
        else
            D.Next();
    }
    D.First();
}

void TBillXS::QmBtnCheckPadClick(QObject *)
{
    // The work belongs to the menu action; the button only triggers it, and does nothing if the
    // menu or the action is absent.
    if (QAction *a = PopupOperation ? PopupOperation->findChild<QAction *>(QStringLiteral("NBillImport3")) : nullptr)
        a->trigger();
}

void TBillXS::QmBtnIMPUser1Click(QObject *)
{
    ShowBillImportUser01(this);
}

void TBillXS::QmBtnCareClick(QObject *)
{
    // The hook works on a stored bill, so an empty, new or still unnumbered one is refused.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty() || HeaderIsNewRow()
        || Head.BillNo.text() == QLatin1String("NEW"))
        RaiseMsg(QStringLiteral("QmBillData15"));
    if (ShowKhdanCareHook)
        ShowKhdanCareHook(this, SqlMaster);
    else
        ShowNotBuilt(QStringLiteral("客户回访"));
}

// Double-clicking the carton number column numbers the cartons from the current line to the last.
// One pass collects which lines count as cartons, and a second writes the resulting numbers in the
// same order.
void TBillXS::DBGridQm1DblClick(QObject *Sender)
{
    TQmBillStock::DBGridQm1DblClick(Sender);
    const db::Field *column = DBGridQm1->selectedField();
    TDataSetQm &D = *SqlDetail;
    if (!column || !Lines.BZ_XSMX5.is(*column) || D.IsEmpty())
        return;
    // A pending edit is stored before the cursor moves, so the number just typed is the one read
    // below.
    if (D.State() != db::DataSetState::Browse)
        D.Post();
    const QString first = Lines.BZ_XSMX5.text();
    const int start = D.RecNo();
    const bool fromFirst = start <= 1;
    std::vector<bool> counts;
    // There is no First here: the pass starts at the clicked line, so counts[0] belongs to that
    // line and lines above it are untouched.
    for (D.DisableControls(); !D.Eof(); D.Next())
        counts.push_back(salesterms::CartonCounts(LineGoodsCategory.text(), Lines.BZ_XSMX.text()));
    const std::vector<QString> numbers = salesterms::CartonNumbers(counts, first, fromFirst);
    // The first pass ended past the last line; the writing pass must start where the counting did.
    D.setRecNo(start);
    // The header takes the starting number only when numbering began at the first line; numbering
    // from a later line leaves it as it was.
    if (!numbers.empty() && fromFirst) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        Head.UseNo.set(first);
    }
    for (const QString &n : numbers) {
        D.Edit();
        Lines.BZ_XSMX5.set(n);
        D.Post();
        D.Next();
    }
    D.setRecNo(start);
    D.EnableControls();
}

void TBillXS::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    LockLinkedLineColumns();
    grid::GridColumn *c = LineColumn(QStringLiteral("BZ_XSMX2"));
    // Without goods on the line, or without the phrases column, the column keeps its present pick
    // list.
    if (!c || !LineGoodsPhrases || Lines.Hpbh.isEmpty())
        return;
    const QString phrases = LineGoodsPhrases.text();
    SetColumnPickList(c, phrases, phrases);
}

void TBillXS::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    TDataSetQm &M = *SqlMaster;
    // The part of this bill still open: a total of 1000, less 20 let off and 300 paid, plus an
    // advance of 50, gives 730.
    const double jewf = RoundDec(Head.J_JEHSSUM.num() - Head.J_FkLos.num() - Head.J_FkJEPay.num() + Head.J_FkAdvance.num(), 2);
    TSysPublicReport *rpt = Services().Report();
    const std::optional<double> dueLast = SetPayLastVariables(rpt, "GetXSPayLast", M, jewf);
    if (!rpt)
        return;
    // Continuing that example, an earlier balance of 200 gives 200 + 730 - 50 = 880. The variable
    // is not set when no earlier balance was returned.
    report::ReportTemplate &r = rpt->RMReportQm1.report;
    // The advance received with this bill is no debt.
    if (dueLast)
        r.setVariable(QString(), QStringLiteral("J_DueSUM"), FloatToStr(RoundDec(*dueLast + jewf - Head.J_FkAdvance.num(), 2)));
    // The lines are walked only for report layouts that contain this object.
    if (!r.findObject(QStringLiteral("MemoBillDetail")))
        return;
    std::vector<salesterms::GoodsLine> lines;
    TDataSetQm &D = *SqlDetail;
    D.DisableControls();
    for (D.First(); !D.Eof(); D.Next()) {
        salesterms::GoodsLine l;
        l.hpbh = Lines.Hpbh.text();
        l.qtyUnit = Lines.S_SLUnit.num();
        l.qty = Lines.S_SL.num();
        // The colour and size cells are read while the cursor stands on their line, so they must
        // be collected before the outer loop moves on.
        if (SqlRag->Active())
            for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next())
                l.cells.push_back({RagColorName.text(), RagSizeName.text(), Rag.S_SL.num()});
        lines.push_back(std::move(l));
    }
    // The walk leaves the cursor on the first line, not on the one that was current before.
    D.First();
    D.EnableControls();
    r.setVariable(QString(), QStringLiteral("MemoBillDetail"), salesterms::MemoBillDetail(lines));
}
