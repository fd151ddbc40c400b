// The sales picking bill: lines from open order lines, the limit to stock,
// the executed and paused states and the exports to purchasing.

#include "trade/BillXSPickFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmServices.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "documents/RagCross.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillExport.h"
#include "trade/BillLineLink.h"
#include "trade/PayLastVariables.h"
#include "trade/SalesForms.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

namespace {

using X = TBillXSPick;
using kit::into;
using kit::plain;

// Controls that the class touches later are built with into and land in their member, as the
// discount and sale type editors do. Those built with plain have no member here and live by their
// object name and bound field alone.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelSaleType", "出货类型", into<&X::QmLabelSaleType>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelNotecode", "票号", into<&X::QmLabelNotecode>, "DBEditNotecode", into<&X::DBEditNotecode>, "notecode", 1, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 1, 90, kit::Display},
    {"QmLabelAddr", "送货地址", plain<QLabel>, "DBEditAddr", plain<TDBEditQm>, "Address", 2, 220},
    {"QmLabelLxr", "联系人", plain<QLabel>, "DBEditLxr", plain<TDBEditQm>, "Lxr", 2, 80},
    {"QmLabelSj", "手机", plain<QLabel>, "DBEditSj", plain<TDBEditQm>, "SJ", 2, 100},
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", plain<TDBEditQm>, "Tel", 2, 100},
    {"QmLabelFax", "传真", plain<QLabel>, "DBEditFax", plain<TDBEditQm>, "Fax", 2, 100},
};

// The price type has no field name, so its choice is not stored in the bill's head. The check box
// row has no label because the box carries its own caption.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel"},
};

// QmBtnCheckPad starts hidden, and FormShow shows it when the option QmUseCheckPad is on.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkOrder", "关联销售订单", into<&X::QmBtnLinkOrder>},
    {"QmBtnCheckPad", "盘点机..", into<&X::QmBtnCheckPad>, kit::Hidden},
};

// These buttons stand apart from kButtons because SetupUi puts them in the browse place and not in
// the bill's own button area.
const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtn1", "导出至进货单", into<&X::QmBtn1>},
    {"QmBtn2", "导出至采购订单", into<&X::QmBtn2>},
};

const kit::MenuRow<X> kOperations[] = {
    {"N1", "订单执行情况", &X::N1},
};

// One target serves both steps of an export: OpenTarget takes it first, then Export. Its messages
// ask the user to open the purchase receipt and start a new one with nothing entered, so the
// export expects an empty bill.
const billexport::Target kToReceipt = {"TBillJH", "请选打开采购进货单!", "请先新增采购进货单,而且不要录入单据内容！", false, false,
                                       "BZ_JH", "BZ_JHMX", false, true, false};
const billexport::Target kToPurchaseOrder = {"TBillJHOrder", "请选打开采购订单!", "请先新增采购订单,而且不要录入单据内容！", false, true,
                                             "BZ_JHOrder", "BZ_JHOrderMx", false, true, true};

}  // namespace

// The tables and the goods alias are settled here, before SetupUi, FormCreate or any opening of
// the data sets can need them.
TBillXSPick::TBillXSPick(QWidget *owner) : TQmBillOrder(owner)
{
    setObjectName(QStringLiteral("BillXSPick"));
    setWindowTitle(QStringLiteral("销售备货单"));
    UseBillTables(QStringLiteral("XSPick"), Partner::Customer, false);
    QmSelectBoxDetail->QmAlias = QStringLiteral("HpdanKh");
}

void TBillXSPick::SetupUi()
{
    // The base builds the common labels and rows first. The captions below change its widgets, and
    // kit::Build adds to its places.
    TQmBillOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Build(*this, BillPlaces(),
               {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                .menu = &X::PopupMenuBillOperation, .menuItems = kOperations});
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    QmBtnImportInven = ui::CreateNamed<TQmBtn>(QmPanel13, "QmBtnImportInven", QStringLiteral(".."));
    QmBtnImportInven->setMaximumWidth(24);
    // The stock button goes directly behind the sale type box: with the box at index 1 it lands at
    // 2. indexOf gives -1 when the box is not in this row, and the button then stays where it was
    // created.
    if (HeaderRow1->indexOf(DBComboBoxSaleType) >= 0)
        HeaderRow1->insertWidget(HeaderRow1->indexOf(DBComboBoxSaleType) + 1, QmBtnImportInven);
    // The label passes itself as sender because QmLabelzkClick compares the sender with it.
    ui::OnLeftClick(QmLabelzk, [this] { QmLabelzkClick(QmLabelzk); });
    // editingFinished also comes when Enter is pressed with nothing typed, hence the test for a
    // modified text. UpdateData stands last in the condition: the typed value must be in the
    // head's field before the handler reads Head.ZK.
    connect(DBNUmberEditQmzk, &QLineEdit::editingFinished, this, [this] {
        if (DBNUmberEditQmzk->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBNUmberEditQmzk->UpdateData())
            DBNUmberEditQmzkUpdateData(nullptr);
    });
    QmBtnLinkOrder->OnClick = [this](QObject *s) { QmBtnLinkOrderClick(s); };
    QmBtnImportInven->OnClick = [this](QObject *s) { QmBtnImportInvenClick(s); };
    QmBtnCheckPad->OnClick = [this](QObject *s) { QmBtnCheckPadClick(s); };
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
    QmBtn2->OnClick = [this](QObject *s) { QmBtn2Click(s); };
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    // The open quantities are renewed on every post of a line or of a SqlRag row, whichever code
    // does the posting.
    SqlDetail->BeforePost = [this](db::DataSet &ds) { SqlDetailBeforePost(ds); };
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillXSPick::FormCreate(QObject *Sender)
{
    AddKeptFields(*SqlDetail, "d_jh;d_sjdn;cost_price;");
    SqlRagCross->QmRagList = QStringList{QStringLiteral("S_SL"), QStringLiteral("S_OrderSL")};
    m_priceWarn = Session().OptionBool(QStringLiteral("QmBillXSPriceWarn"));
    m_priceWarnCost = Session().OptionBool(QStringLiteral("QmBillXSPriceWarnCost"));
    LoadSaleTypes(DBComboBoxSaleType, nullptr);
    TQmBillOrder::FormCreate(Sender);
    UseOrderStates();
    // The users' own caption for the field notecode replaces the built-in one. A closed structure
    // list, a missing column or a null or empty caption leaves the label as kHeader set it.
    if (TDataSetQm *rows = SqlMaster->StruField(); rows && rows->Active() && rows->FindField(QStringLiteral("Col_CaptionUser"))) {
        const db::Variant own = rows->Lookup(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("notecode")), QStringLiteral("Col_CaptionUser"));
        if (!own.isNull() && !own.toString().isEmpty())
            QmLabelNotecode->setText(own.toString());
    }
}

void TBillXSPick::FormShow(QObject *Sender)
{
    TQmBillOrder::FormShow(Sender);
    QmLabelzk->setVisible(Session().App.PiBillXSDiscount);
    QmBtnCheckPad->setVisible(Session().OptionBool(QStringLiteral("QmUseCheckPad")));
}

void TBillXSPick::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Head is bound before the base handler runs, so whatever that handler sets off already finds
    // the fields. Lines is bound in the same order in SqlDetailAfterOpen.
    Head.Bind(*SqlMaster);
    TQmBillOrder::SqlMasterAfterOpen(DataSet);
    SqlMaster->SetFieldDefaultEvent(Head.SaleType.name(), false);
}

void TBillXSPick::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillOrder::SqlDetailAfterOpen(DataSet);
}

void TBillXSPick::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterNewRecord(DataSet);
    // The base fills the new record first, so this sale type wins over its value. An empty default
    // leaves the base's value standing.
    if (const QString type = DefaultSaleType(); !type.isEmpty())
        Head.SaleType.set(type);
}

void TBillXSPick::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlMasterFieldChange(Sender);
    // A change of sale type replaces the head's discount without looking at the old one, so a
    // discount typed earlier is lost. Lines are not touched here; they follow through
    // QmLabelzkClick.
    if (Head.SaleType.is(Sender))
        Head.ZK.set(SaleTypeDiscount(Sender.asString()));
}

void TBillXSPick::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
    // Clearing the customer's text leaves the discount as it is; a filled text with a field behind
    // it takes the customer's.
    if (!Text.isEmpty() && Sender)
        TakeCustomerDiscount(*SqlMaster);
}

void TBillXSPick::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailNewRecord(DataSet);
    TakeOrderDefaults();
}

void TBillXSPick::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // Any quantity in S_JHSL counts as executed, even part of the line. Such a line is locked, and
    // so is one linked to an order, executed or not.
    const bool executed = Lines.S_JHSL.num() != 0;
    LockLinkedLine(executed || !Lines.LinkOrderNo.isEmpty(), {}, false);
    // The two Scpc columns get their own rule, set after the general lock so that it stands. A
    // linked line with S_JHSL 0 still lets them be typed, unless the user's rights list them as
    // read-only; with S_JHSL 5 they close too.
    for (const char *f : {"Scpc", "Scpc2"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), executed || (FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f))));
}

void TBillXSPick::SqlDetailBeforePost(db::DataSet &)
{
    KeepLineOpen("S_JHNotSL", "S_JHSL");
}

void TBillXSPick::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlDetailFieldChange(Sender);
    const QString name = Sender.fieldName();
    // The open quantity follows while the line is still being edited and does not wait for the
    // post. It goes through the same handler as the post, so an override of that handler works for
    // both.
    if (name.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("S_SL"), Qt::CaseInsensitive) == 0)
        SqlDetailBeforePost(*SqlDetail);
}

void TBillXSPick::SqlRagBeforePost(db::DataSet &DataSet)
{
    // This works on the data set passed in, not on SqlDetail, because the rows posted here carry
    // their own S_SL and S_JHSL.
    KeepOpen(DataSet, "S_JHNotSL", "S_SL", "S_JHSL");
}

void TBillXSPick::QmLabelzkClick(QObject *Sender)
{
    // The flag is true when the label is the sender. The typed discount passes the label as well,
    // so both ways act alike here.
    ApplyDiscountToLines(Head.ZK.num(), Sender == QmLabelzk);
}

void TBillXSPick::DBNUmberEditQmzkUpdateData(QObject *)
{
    // The discount typed asks as a click on its label does.
    QmLabelzkClick(QmLabelzk);
}

void TBillXSPick::QmEventUpdateState(QObject *Sender)
{
    TQmBillOrder::QmEventUpdateState(Sender);
    // With no bill loaded there is no record to take the paused state or the executed lines from.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    ShowRunState(false);
    LockExecutedPartner("S_JHSL");
}

void TBillXSPick::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillOrder::DBGridQm1GetCellParams(Column, Field, Params);
    MarkSalesLine(Params, "Cost_Price", false, "S_JHSLUnit");
}

QString TBillXSPick::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The base's condition goes in as the starting point, so its browse filters stay in force
    // beside the run state.
    return RunStateCondition(Sender, TQmBillOrder::QmQueryExpGetWhereEx(Sender), "XSPick");
}

void TBillXSPick::QmBtnSaveClick(QObject *Sender)
{
    // Three steps in fixed order: pending edits are posted so that ComputeRunEnd sees the last
    // typed quantities, then what it changed is posted in turn, and only then does the base save.
    // Saving earlier could store an outdated end mark.
    PostPendingEdits();
    ComputeRunEnd("S_SLUnit", "S_JHSLUnit");
    PostPendingEdits();
    TQmBillOrder::QmBtnSaveClick(Sender);
}

void TBillXSPick::QmBtnPrintClick(QObject *Sender)
{
    // The report variables are filled before the base prints, otherwise the print would start
    // without this bill's values.
    SetPayLastVariables(Services().Report(), "GetXSPayLast", *SqlMaster, 0);
    TQmBillOrder::QmBtnPrintClick(Sender);
}

QString TBillXSPick::OrderLinkCondition() const
{
    // An order line is offered while neither it nor its order is ended, the order is not paused
    // and less is executed than ordered: 4 of 10 is offered, 10 of 10 is not. The customer code
    // goes through SQLQuote because it becomes part of the SQL text.
    return QStringLiteral("XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0 and XSOrderMx.S_JHSL<XSOrderMx.S_SL and  "
                          "XSOrder.ItemBh=%1")
        .arg(SQLQuote(Head.ItemBh.text()));
}

// Fills the head first, then appends the lines, and returns the count that AppendLines reports.
// The head must be in edit or insert before TakeHeader writes to it.
int TBillXSPick::LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    // 4. what the header lacks, from the dialog's current row
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // SqlDetail->IsEmpty() has to be asked before any line is appended, as it tells TakeHeader
    // whether the bill had lines when the link began.
    billlink::TakeHeader(*SqlMaster, rows, SqlDetail->IsEmpty(), {"Ywbh", "SaleType", "Notecode"},
                         {"Address", "Lxr", "SJ", "Tel", "Fax"});
    // 5.
    const billlink::SourceLine source(rows);
    fields::Text orderMemo{"BZ_XSOrder"};
    orderMemo.bind(rows);
    // In a field pair the first name is the order line's and the second this bill's; a single name
    // serves both. S_OrderSL therefore keeps the full ordered quantity while the line takes the
    // open one: 10 ordered and 4 executed give S_OrderSL 10 and quantity 6. The functions hold
    // source and orderMemo by reference, so the link must not outlive this call.
    billlink::Link link{
        "XSSelectOrder",
        {{"IdenGuid", "LinkOrderGuid"}, {"BillNo", "LinkOrderNo"}, {"UseNo", "LinkOrderUseno"}, {"KhOrderBillNO"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"EndDate"}, {"LinkFileName"}, {"TaxRate"}, {"S_SL", "S_OrderSL"}, {"S_SLEx"}},
        "BZ_XSOrderMx",
        "BZ_XSPickMx",
        "S_SLUnit",
        // The order line's open quantity in its unit.
        [&source](const db::DataSet &) { return source.S_SLUnit.num() - source.S_JHSLUnit.num(); },
        [this, &source, &orderMemo](const db::DataSet &) {
            // A true result passes the row over. This test comes first so that choosing the same
            // order line twice does not add it twice.
            if (billlink::AnyLineHolds(*SclDetail, "LinkOrderGuid", source.IdenGuid.text()))
                return true;
            // The order's memo becomes the picking bill's when it has none,
            // from every row not linked yet.
            const QString memo = orderMemo.text();
            // The first memo found wins, since Head.BZ_XSPick is no longer empty for the next row.
            // It is taken before the test below, so even an ended row can give its memo.
            if (!memo.isEmpty() && Head.BZ_XSPick.isEmpty())
                Head.BZ_XSPick.set(memo);
            // The dialog's condition has a similar test, but this one holds for any rows passed
            // in.
            return source.MXRUNEND.flag() || source.S_JHSL.num() >= source.S_SL.num();
        },
        "LinkOrderUseno",
    };
    link.measures = true;
    // A colour/size line takes no quantity here, but an order line not yet
    // executed hands its amount to a line that has one.
    link.finish = [this, &source](const db::DataSet &, db::DataSet &, bool noQuantity) {
        if (noQuantity || Lines.BarcodeType.integer() == 9)
            return;
        // The order's amount covers its whole quantity, so it fits only when nothing is executed.
        // With 10 ordered for 500 and 4 executed, the line takes 6 and must not carry 500.
        if (source.S_JHSL.num() == 0 && Lines.S_SLUnit.num() > 0)
            Lines.J_JE.setValue(source.J_JE.value());
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    // 6.
    if (SqlDetail->State() == db::DataSetState::Browse && !SqlDetail->IsEmpty())
        SqlDetail->Edit();
    // Posting runs SqlDetailBeforePost for the current line once more, after all its fields are
    // filled. An empty bill still in browse state is left alone.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

void TBillXSPick::QmBtnLinkOrderClick(QObject *Sender)
{
    // The condition for the offered lines is built on the customer, so he must be chosen first.
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#BillXSPick1"));
    // This link merely names the dialog to open; the field pairs and rules are made in
    // LinkOrderLines.
    billlink::Link offered{"XSSelectOrder", {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    TSelectForm *dialog = billlink::ChooseRows(Sender, offered, OrderLinkCondition());
    if (!dialog)
        return;
    // The box is looked up by name in the dialog. If the dialog has none, quantities are taken
    // over.
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    LinkOrderLines(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    // The dialog owns the rows that LinkOrderLines reads, so it can go only after that call. One
    // still on screen is kept.
    if (!dialog->isVisible())
        delete dialog;
    // The current line may now be linked, so its locks and the form's state are worked out again.
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}

void TBillXSPick::LimitToStock()
{
    const QString ckbh = Head.Ckbh.text();
    if (ckbh.isEmpty()
        || MsgBox(QStringLiteral("所有货品数量超出库存数量时会修改成库存数量，是否继续？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    {
        // The block ends before the final First(), so the controls follow the data set again when
        // the cursor returns to the top.
        const db::ControlsDisabler quiet(*SqlDetail);
        TDataSetQm stock(nullptr, QStringLiteral("PickStock"));
        SqlDetail->First();
        while (!SqlDetail->Eof()) {
            const bool rag = Lines.BarcodeType.integer() != 9;
            // Lines of barcode type 9 look in Inventory, the others in InventoryRag, each by the
            // line's own warehouse and not the head's.
            OpenSQL(rag ? QStringLiteral("Select * From InventoryRag where Ckbh =:P1 and Hpbh=:P2 and s_kcsl>0")
                        : QStringLiteral("Select * From Inventory where Ckbh =:P1 and Hpbh=:P2 and s_kcsl>0"),
                    {Lines.Ckbh.text(), Lines.Hpbh.text()}, &stock);
            // Bound after each read: the query opens the stock rows anew.
            fields::Num onHand{"S_KCSL"};
            onHand.bind(stock);
            // No row means nothing above 0 is held, so a new line comes down to 0 and is removed
            // below.
            double available = stock.IsEmpty() ? 0 : onHand.num();
            // A saved line holds its own quantity already.
            if (SqlDetail->UpdateStatus() != db::UpdateStatus::Inserted)
                available += Lines.S_SL->oldValue().toDouble();
            // With 3 in stock, a new line of 10 is cut to 3. A saved line of 5 raised to 10 has 3
            // + 5 = 8 available and is cut to 8. A line at or below the limit is not edited.
            if (Lines.S_SL.num() > available) {
                SqlDetail->Edit();
                Lines.S_SL.set(available);
                SqlDetail->Post();
            }
            // Deleting brings the following line under the cursor, so Next() is called for kept
            // lines alone; calling it after a delete would skip one.
            if (Lines.S_SL.num() == 0)
                SqlDetail->Delete();
            else
                SqlDetail->Next();
        }
    }
    SqlDetail->First();
}

void TBillXSPick::QmBtnImportInvenClick(QObject *)
{
    LimitToStock();
}

void TBillXSPick::QmBtnCheckPadClick(QObject *)
{
    RunCheckPad(Session());
}

void TBillXSPick::QmBtn1Click(QObject *)
{
    if (!billexport::OpenTarget(kToReceipt))
        return;
    // The bill is read again once the target is found ready, so the export works from current rows
    // and a refused target costs no reading.
    RereadBill();
    billexport::Export(*this, "BZ_XSPick", "BZ_XSPickMx", kToReceipt);
}

void TBillXSPick::QmBtn2Click(QObject *)
{
    if (!billexport::OpenTarget(kToPurchaseOrder))
        return;
    RereadBill();
    billexport::Export(*this, "BZ_XSPick", "BZ_XSPickMx", kToPurchaseOrder);
}

void TBillXSPick::N1Click(QObject *)
{
    ShowOrderExecution(this, Head.BillNo.text());
}
