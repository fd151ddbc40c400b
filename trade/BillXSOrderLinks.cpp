// The sales order's lines from quotations (linked or copied), handed to
// purchasing (into a receipt or a purchase order), and the purchase orders
// generated per main supplier.

#include "trade/BillXSOrderFr.h"

#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillExport.h"
#include "trade/BillLineLink.h"

#include <QCheckBox>
#include <QScopeGuard>

namespace {

// Moves goods lines into the order from quotations and out of it to purchasing. Linking and
// copying share one path: a condition narrows the rows, the dialog returns the chosen ones, and
// TakeQuoteLines appends them by the rules set up here, where only a link stores the quotation
// line's key in JHID. Both exports make sure of an open target before they reread the order and
// copy it. GeneratePurchaseOrders instead fills and saves one purchase order after another in a
// single target window.
billlink::Link quoteLink(bool link)
{
    billlink::Link l{
        "XSSelectQuote",
        link ? std::vector<billlink::Copy>{{"KhOrderBillNo"}, {"IdenGuid", "JHID"}, {"BillNo", "JHNO"}}
             : std::vector<billlink::Copy>{{"KhOrderBillNo"}, {"BillNo", "JHNO"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"TaxRate"}, {"S_SLText"}},
        "BZ_XSQuoteMx",
        "BZ_XSOrderMx",
        "S_SLUnit",
        // What of the quotation line is not ordered yet.
        [](const db::DataSet &row) {
            // With 10 quoted and 4 already ordered, 6 remain for the new line.
            fields::Num quoted{"S_SLUnit"}, ordered{"S_OrderSLUnit"};
            fields::bindAll(row, std::tie(quoted, ordered));
            return quoted.num() - ordered.num();
        },
        nullptr,
        nullptr,
    };
    l.measures = link;
    l.secondUnit = link;
    return l;
}

const billexport::Target kToReceipt = {"TBillJH", "请选打开采购进货单!", "请先新增采购进货单,而且不要录入单据内容！", true, true,
                                       "BZ_JH", "BZ_JHMX", false, false, false};
const billexport::Target kToPurchaseOrder = {"TBillJHOrder", "请选打开采购订单!", "请先新增采购订单,而且不要录入单据内容！", false, true,
                                             "BZ_JHOrder", "BZ_JHOrderMx", true, false, true};

}  // namespace

// Offers only open quotation lines of this customer, and of the order's warehouse if the option
// asks for it. In SQL a null mxrunend fails the <>1 test, so such a line is not offered.
QString TBillXSOrder::QuoteLinkCondition() const
{
    QString where = QStringLiteral("XSQuote.ItemBh=") + SQLQuote(Head.ItemBh.text());
    if (PiBillXSLinkCkbh)
        where = QStringLiteral("XSQuote.Ckbh=") + SQLQuote(Head.Ckbh.text()) + QStringLiteral(" and ") + where;
    return where + QStringLiteral(" and ") + QStringLiteral("(XSQuote.RunEnd=0) AND (XSQuote.Runcancel=0) AND (XSQuoteMx.mxrunend<>1)");
}

// Copying uses nothing up, so finished quotations may be offered again; only paused ones are left
// out. The warehouse option has no effect here.
QString TBillXSOrder::QuoteCopyCondition() const
{
    return QStringLiteral("XSQuote.Itembh=") + SQLQuote(Head.ItemBh.text()) + QStringLiteral(" and ")
           + QStringLiteral("(XSQuote.Runcancel=0)");
}

int TBillXSOrder::TakeQuoteLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool link, bool noQuantity)
{
    // The salesman of the quotation when the order has none.
    // The quotation's lines as the selection lists them.
    billtables::XSQuoteMx quoted;
    // Bound to the selection itself, so quoted shows whichever row is current. The skip test below
    // relies on this while AppendLines goes through the rows.
    quoted.Bind(rows);
    // Only the first chosen row gives its salesman, and one already entered on the order is kept.
    if (!chosen.empty() && rows.BookmarkValid(chosen.front()) && Head.Ywbh.isEmpty()) {
        rows.GotoBookmark(chosen.front());
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        Head.Ywbh.setValue(quoted.Ywbh.value());
    }
    billlink::Link l = quoteLink(link);
    // A row is skipped when a line already holds its key in JHID, so linking the same quotation
    // line twice adds it once. Copied lines store no key and therefore do not block a later copy.
    l.skip = [this, &quoted](const db::DataSet &) { return billlink::AnyLineHolds(*SclDetail, "JHID", quoted.IdenGuid.text()); };
    const int n = billlink::AppendLines(*this, rows, chosen, l, noQuantity);
    // The last line may still be in edit; posting it runs its checks and leaves no half-entered
    // line behind.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

void TBillXSOrder::QmBtnLinkBillClick(QObject *Sender)
{
    // The condition filters by customer, so without one there is nothing sensible to offer.
    // RaiseMsg throws and ends the click.
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#BillXsOrder1"));
    TSelectForm *dialog = billlink::ChooseRows(Sender, quoteLink(true), QuoteLinkCondition());
    if (!dialog)
        return;
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    TakeQuoteLines(*dialog->SqlItem, billlink::Chosen(*dialog), true, noQty && noQty->isChecked());
    // The rows and the check box belong to the dialog, so it may go only after the lines are
    // taken. One that is still visible is kept.
    if (!dialog->isVisible())
        delete dialog;
    // Called by hand because the current line may have just become a linked one, and its locks
    // must follow without the user moving.
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}

void TBillXSOrder::QmBtnLoadBillClick(QObject *Sender)
{
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#BillXsOrder1"));
    TSelectForm *dialog = billlink::ChooseRows(Sender, quoteLink(false), QuoteCopyCondition());
    if (!dialog)
        return;
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    TakeQuoteLines(*dialog->SqlItem, billlink::Chosen(*dialog), false, noQty && noQty->isChecked());
    if (!dialog->isVisible())
        delete dialog;
    QmEventUpdateState(this);
}

void TBillXSOrder::QmBtnExp2Click(QObject *)
{
    // The target is checked first, so a refused export leaves the order as it stands on screen.
    if (!billexport::OpenTarget(kToReceipt))
        return;
    RereadBill();
    billexport::Export(*this, "BZ_xsorder", "BZ_XSOrderMx", kToReceipt);
}

void TBillXSOrder::QmBtnExp1Click(QObject *)
{
    if (!billexport::OpenTarget(kToPurchaseOrder))
        return;
    RereadBill();
    billexport::Export(*this, "BZ_xsorder", "BZ_XSOrderMx", kToPurchaseOrder);
}

void TBillXSOrder::QmBtnGen1Click(QObject *)
{
    // The cast gives null when the form did not open or is of another kind. RaiseMsg throws, so
    // the pointer is valid below.
    auto *target = qobject_cast<TQmBillStock *>(OpenAppForm(QStringLiteral("TBillJHOrder"), QString(), 6, false));
    if (!target)
        RaiseMsg(QStringLiteral("@请选打开采购订单!"));
    const QString result = GeneratePurchaseOrders(*target);
    // An empty result means the user declined to go on, and then no success message appears.
    if (!result.isEmpty())
        MsgBoxFmt(QStringLiteral("成功生成的采购订单:%s"), {result}, ui::MB_OK | ui::MB_ICONINFORMATION);
}

QString TBillXSOrder::GeneratePurchaseOrders(TQmBillStock &target)
{
    const QString billNo = Head.BillNo.text();
    // 1. once per sales order
    {
        TDataSetQm made(nullptr, QStringLiteral("Generated"));
        // Any purchase order that already names this sales order stops the run, and the message
        // lists the numbers found.
        OpenSQL(QStringLiteral("SELECT JHOrder.BillNo FROM JHOrder Where LinkXSOrderNo=:P1"), {billNo}, &made);
        fields::Text number{"BillNo"};
        number.bind(made);
        if (!made.IsEmpty())
            RaiseMsgFmt(QStringLiteral("不能重复生成采购订单！%s"), {QStringLiteral("\n") + JoinFieldValues(*number, QStringLiteral("\n"))});
    }
    // 2.
    if (!billexport::OnNewEmptyBill(target))
        RaiseMsg(QStringLiteral("@请先新增采购订单,而且不要录入单据内容！"));
    raise();
    // 3.
    if (!SqlMaster->IsEmpty())
        RereadBill();
    // 4.
    // The goods' main supplier, joined to the lines where the grid shows it.
    fields::Text supplierOf{"GysMaster"};
    supplierOf.bind(*SqlDetail);
    // The supplier column is there only when the detail query brings it, so its absence is
    // reported before any line is read.
    if (!supplierOf)
        RaiseMsg(QStringLiteral("@请将单据明细表格表格列设置主供应商显示或明细打印！"));
    // 5. the suppliers in the order they first appear
    QStringList suppliers;
    int without = 0;
    // Suppliers are gathered without regard to case: A, b, a and an empty one give the list A, b
    // and one line without a supplier.
    for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
        const QString s = supplierOf.text();
        if (s.isEmpty())
            ++without;
        else if (!suppliers.contains(s, Qt::CaseInsensitive))
            suppliers << s;
    }
    // 6.
    if (suppliers.isEmpty())
        RaiseMsg(QStringLiteral("@单据中货品资料没有指定主供商,无法生成采购订单！"));
    // Going on leaves the lines without a supplier out of all purchase orders. No is the default
    // and returns an empty text.
    if (without > 0
        && MsgBox(QStringLiteral("部分货品资料没有指定主供商,是否继续生成采购订单？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return {};
    // 7.
    QString result;
    TDataSetQm &T = *target.SqlMaster, &L = *target.SqlDetail;
    const auto enable = qScopeGuard([this, &L] {
        SqlDetail->EnableControls();
        L.EnableControls();
    });
    SqlDetail->DisableControls();
    // Each order is saved before the next is begun. If a save is stopped, the abort ends the loop,
    // and nothing here takes back the orders saved before it.
    for (const QString &supplier : suppliers) {
        // The first supplier uses the empty bill already checked; for later ones the window still
        // shows the saved order, so a new bill is begun.
        if (!target.HeaderIsNewRow())
            target.QmBtnNewBillClick(target.QmBtnNewBill);
        if (T.State() == db::DataSetState::Browse)
            T.Edit();
        // Bound anew for each order: a new bill may open the purchase order's data sets again.
        billtables::JHOrder to;
        to.Bind(T);
        billtables::JHOrderMx toLines;
        toLines.Bind(L);
        // The supplier, like the goods code below, goes in through setText as if typed, while the
        // other fields are set by value.
        to.ItemBh->setText(supplier);
        to.Ckbh.set(Head.Ckbh.text());
        to.LinkXSOrderNo.set(billNo);
        to.BZ_jhorder.set(Head.BZ_xsorder.text());
        to.NoteCode.set(Head.NoteCode.text());
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            // Compared in the same way as when the list was gathered, so every line with a
            // supplier lands in exactly one order.
            if (supplierOf.text().compare(supplier, Qt::CaseInsensitive) != 0)
                continue;
            L.Append();
            toLines.Hpbh->setText(Lines.Hpbh.text());
            toLines.LinkXSOrderID.setValue(Lines.IdenGuid.value());
            CopyNumberedFields(*SqlDetail, Lines.BZ_XSOrderMx.name(), L, toLines.BZ_JHOrderMx.name());
            L.Post();
            // The line is posted with its goods before the quantity goes in by a second edit, so
            // the quantity's change events work on a line already in place.
            L.Edit();
            toLines.S_SLUnit.set(Lines.S_SLUnit.num());
            L.Post();
        }
        target.QmBtnSaveClick(target.QmBtnSave);
        // A save the purchase order's checks stopped has told the user why.
        if (target.HeaderIsNewRow())
            throw ui::EAbort();
        // Read anew: the save reads the stored bill back.
        billtables::JHOrder saved;
        saved.Bind(T);
        result += QStringLiteral("\n") + saved.BillNo.text();
    }
    // 8.
    L.First();
    return result;
}

void TBillXSOrder::QmBtnFixClick(QObject *)
{
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral("QmUpdateXSOrderPriceFix"));
    // The procedure changes prices in the database, so the order is read again to show them.
    SqlMaster->RefreshEx(false);
}
