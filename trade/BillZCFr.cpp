// The warehouse transfer: every line goes to the header's receiving
// warehouse; a goods the receiving warehouse never held is marked "新品";
// lines may be preset to the sending warehouse's stock or taken from sales
// orders and picking lists; a transfer can be handed on to a sales delivery.

#include "trade/BillZCFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmUserPowers.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "documents/QmBillEvent.h"
#include "documents/WindowKit.h"
#include "trade/BillExport.h"
#include "trade/BillLineLink.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

namespace {

using X = TBillZc;
using kit::into;
using kit::plain;

// Entries with into<> land in the form's members, so the handlers below can reach them; plain<>
// ones are built but kept in no member. DBCheckBoxQty names no column: it is a setting of the
// window, read by presetFromStock, and is not stored with the bill.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelCkbhTo", "调入仓库&R", into<&X::QmLabelCkbhTo>, "DBEditCkbhTo", into<&X::DBEditCkbhTo>, "CkmcTo", 2, 160},
    {nullptr, "收到货", nullptr, "DBCheckBoxIsReceive", into<&X::DBCheckBoxIsReceive>, "IsReceive", 2, 0, kit::Hidden},
    {nullptr, "默认调出库存", nullptr, "DBCheckBoxQty", into<&X::DBCheckBoxQty>, nullptr, 2},
    {"QmLabelzk", "折扣%", plain<QLabel>, "DBNUmberEditQmzk", plain<TDBEditQm>, "zk", 2, 60, kit::Hidden},
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_ZC", 2, 0, kit::Stretch},
};

const kit::FieldRow<X> kPriceType[] = {
    {"QmLabelPrice", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

// QmBtnReceive starts hidden and FormCreate shows it only under option QmBillZCUseReceive.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnReceive", "确认收货", into<&X::QmBtnReceive>, kit::Hidden},
    {"QmBtnReload", "重新调入库存", into<&X::QmBtnReload>},
    {"QmBtnLinkOrder", "调入销售订单", into<&X::QmBtnLinkOrder>},
    {"QmBtnXSPick", "调入备货单", into<&X::QmBtnXSPick>},
};

const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtnBillXS", "导出至销售出货单", into<&X::QmBtnBillXS>},
};

// A line the link dialog offers: order and picking lines share the columns
// read here.
billtables::XSOrderMx offered(const db::DataSet &row)
{
    // The handles are bound anew on each call, so the same code reads whichever of the two sources
    // the dialog holds.
    billtables::XSOrderMx o;
    o.Bind(row);
    return o;
}

// True for a row whose MxRunEnd is 1 or whose S_JHNotSL is 0 or less, the opposite of the rows
// linkLines asks for in its where text: MxRunEnd 0 with S_JHNotSL 5 gives false.
bool openRow(const db::DataSet &row)
{
    const billtables::XSOrderMx o = offered(row);
    return o.MxRunEnd->asInteger() == 1 || o.S_JHNotSL.num() <= 0;
}

// What is left of the row in its own unit: S_SLUnit 10 with S_JHSLUnit 4 gives 6. The result is
// not cut off at 0.
double openQuantity(const db::DataSet &row)
{
    const billtables::XSOrderMx o = offered(row);
    return o.S_SLUnit.num() - o.S_JHSLUnit.num();
}

// The two sources a transfer takes lines from; the order's text of its
// quantity goes along, a picking list's does not.
const billlink::Link kFromOrders = {"XSSelectOrder", {{"Scpc"}, {"Scpc2"}}, {{"S_SLText"}, {"S_SLEx"}}, "BZ_XSOrderMx", "BZ_ZCMX",
                                    "S_SLUnit", openQuantity, openRow, nullptr, nullptr, false, false, false};
const billlink::Link kFromPicks = {"XSSelectPick", {{"Scpc"}, {"Scpc2"}}, {}, "BZ_XSPickMx", "BZ_ZCMX",
                                   "S_SLUnit", openQuantity, openRow, nullptr, nullptr, false, false, false};

const billexport::Target kDelivery = {"TBillXS", "没有打开销售出货单！", "请先在销售出货单中新增一张空白单据！", true, true,
                                      "BZ_XS", "BZ_XSMX", false, false, true};

}  // namespace

TBillZc::TBillZc(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillZC"));
    setWindowTitle(QStringLiteral("仓库调拨单"));
    UseBillTables(QStringLiteral("ZC"), Partner::Supplier);
    SqlDetail->setQmAlias(QStringLiteral("ZCMX"));
}

// The order matters: the base builds the places that BillPlaces and BrowsePlace hand out, Build
// and Buttons then fill the button and edit members, and only after that can the handlers be hung
// on them. A button added to the tables needs its OnClick here as well.
void TBillZc::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("调出仓库&O"));
    DropPartnerAndTaxRate();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kPriceType, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    DBEditCkbhTo->setReadOnly(true);
    DBEditCkbhTo->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhTOEditButtons0Click(s); });
    QmBtnReload->OnClick = [this](QObject *s) { QmBtnReloadClick(s); };
    QmBtnReceive->OnClick = [this](QObject *s) { QmBtnReceiveClick(s); };
    QmBtnLinkOrder->OnClick = [this](QObject *s) { QmBtnLinkOrderClick(s); };
    QmBtnXSPick->OnClick = [this](QObject *s) { QmBtnXSPickClick(s); };
    QmBtnBillXS->OnClick = [this](QObject *s) { QmBtnBillXSClick(s); };
    BillEvent->OnBillCheckRag = [this](QObject *s) { BillEventBillCheckRag(s); };
    UseRagMatrix();
    UseGoodsLookup();
}

void TBillZc::FormCreate(QObject *Sender)
{
    // The option and the power are read ahead of the base's FormCreate, so that handlers it may
    // already run, such as SqlMasterNewRecord or the column events, find them set.
    UsePurchasePriceTypes(QStringLiteral("最近进价;"), QStringLiteral("108;"), QStringLiteral("20"), true);
    PiQmBillZCUseReceive = Session().OptionBool(QStringLiteral("QmBillZCUseReceive"), QString(), false);
    QmHideJeZc = UserHasPower(QStringLiteral("QmHideJeZc"), QStringLiteral("acopen"), false);
    DBCheckBoxIsReceive->setVisible(PiQmBillZCUseReceive);
    DBCheckBoxIsReceive->setEnabled(PiQmBillZCUseReceive);
    QmBtnReceive->setVisible(PiQmBillZCUseReceive);
    TQmBillStock::FormCreate(Sender);
    Features().FCalcKcWar = true;
}

void TBillZc::FormClose(QObject *Sender, TCloseAction &Action)
{
    RememberPriceType();
    TQmBillStock::FormClose(Sender, Action);
}

void TBillZc::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // Without the confirming step a transfer counts as received from the start; with the option on
    // it starts as not received and waits for QmBtnReceiveClick or the checkbox.
    Head.IsReceive.set(!PiQmBillZCUseReceive);
}

void TBillZc::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base's handler, as that may call overrides here that read Head. CkmcTo
    // needs its own bind because it is no member of the bill's table struct.
    Head.Bind(*SqlMaster);
    CkmcTo.bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    SqlMaster->SetFieldDefaultEvent(Head.Ckbhto.name(), false);
    // A warehouse code (or name) typed into 调入仓库 is taken as if picked;
    // an unknown one opens the picker.
    if (db::Field *name = CkmcTo.field())
        name->OnSetText = [this](db::Field &, const QString &text) { typedReceivingWarehouse(text); };
}

void TBillZc::typedReceivingWarehouse(const QString &text)
{
    const QString typed = text.trimmed();
    // The receiving warehouse's name is looked up beside the bill's columns.
    const QString current = CkmcTo.text();
    // Clearing the box does not clear the warehouse: an empty or unchanged text just puts the
    // stored name back.
    if (typed.isEmpty() || typed == current) {
        DBEditCkbhTo->display(*CkmcTo);
        return;
    }
    QString key;
    if (TDataSetQm *tree = TSharedLists().Warehouses(); tree && tree->Active()) {
        // The warehouse tree's node key.
        fields::Text treeKey{"Key_"};
        treeKey.bind(*tree);
        // The code is tried before the name. Locate leaves the tree on the row found, so a typed
        // name also yields that row's Key_, and it is the code that goes on to
        // takeReceivingWarehouse.
        if (tree->Locate(treeKey.name(), db::Variant(typed)) || tree->Locate(QStringLiteral("Text"), db::Variant(typed)))
            key = treeKey.text();
    }
    // Reached for an unknown text and also when the warehouse list is not there or not open. The
    // stored name is shown again first, so cancelling the picker leaves the box in step with the
    // bill.
    if (key.isEmpty()) {
        DBEditCkbhTo->display(*CkmcTo);
        DBEditCkbhTOEditButtons0Click(DBEditCkbhTo);
        return;
    }
    takeReceivingWarehouse(key);
}

// The single way a new receiving warehouse enters the bill, typed or picked. Header, lines and
// colour/size rows must agree on Ckbhto, since the stock lookup for "新品" reads it from the line
// and not from the header.
void TBillZc::takeReceivingWarehouse(const QString &key)
{
    SetHeaderAndLines(Head.Ckbhto.name(), key, Features().FCalcSil);
    // The colour/size rows go to the same warehouse as their lines.
    if (!key.isEmpty())
        SetInEveryRow(*SqlRag, Rag.Ckbhto.name(), key);
}

void TBillZc::DBEditCkbhTOEditButtons0Click(QObject *)
{
    // The typed path ends here too, so the check for a bill that can be saved stands in this
    // method and not at the button alone.
    if (!QmBtnSave->isEnabled() || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (!PopSelectItemTypeExecute(DBEditCkbhTo, QStringLiteral("CKTYPE"), Head.Ckbhto.text()))
        return;
    takeReceivingWarehouse(PopSelectItemTypeGetKey(QStringLiteral("CKTYPE")));
}

void TBillZc::requireReceivingWarehouse()
{
    // The message names the field by its label without the shortcut mark: "调入仓库&R" becomes "调入仓库".
    // RaiseMsgFmt does not return, so callers go on only with a warehouse chosen.
    if (Head.Ckbhto.isEmpty())
        RaiseMsgFmt(QStringLiteral("#QmApp_SelectFirst"), {QmLabelCkbhTo->text().remove(QRegularExpression(QStringLiteral("&[A-Za-z0-9]")))});
}

void TBillZc::SqlDetailNewRecord(db::DataSet &DataSet)
{
    // Checked before the base starts the line, because the line copies the header's warehouse
    // below and the "新品" lookup depends on it.
    requireReceivingWarehouse();
    TQmBillStock::SqlDetailNewRecord(DataSet);
    Lines.Ckbhto.set(Head.Ckbhto.text());
    db::Field &zk = *Lines.ZK;
    // The header's discount is a starting value of the new line and not an entry by the user, so
    // the field's events are held back until the method ends.
    const db::FieldEventSuspend quiet(zk);
    zk.setValue(Head.zk.num());
}

void TBillZc::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillZc::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

void TBillZc::SqlSilAfterOpen(db::DataSet &DataSet)
{
    Sil.Bind(*SqlSil);
    TQmBillStock::SqlSilAfterOpen(DataSet);
}

void TBillZc::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    Rag.Ckbhto.set(Lines.Ckbhto.text());
}

void TBillZc::SqlSilNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlSilNewRecord(DataSet);
    // The Sil rows may come without a Ckbhto column; the handle then tests false and there is
    // nothing to set.
    if (Sil.Ckbhto)
        Sil.Ckbhto.set(Lines.Ckbhto.text());
}

// Runs after a goods or batch has been taken into the line, and is also called by QmBtnReloadClick
// for each line. The base fills in the goods first, so Hpbh is read only after it.
void TBillZc::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextAfter(Sender, Text);
    TDataSetQm *D = SqlDetail;
    const QString hpbh = Lines.Hpbh.text();
    if (hpbh.isEmpty())
        return;
    // The setters below need a row in edit state. A row already being edited or inserted is left
    // as it is, and the method does not post.
    if (D->State() == db::DataSetState::Browse)
        D->Edit();
    TDataSetQm held(nullptr, QStringLiteral("TransferHeld"));
    // Counted by goods alone, without the batch: a new batch of a goods the receiving warehouse
    // has a row for is not marked. A row with stock 0 still counts as held. The remark is written
    // only on a count of 0; otherwise it stays as it was.
    OpenSQL(QStringLiteral("SELECT Count(*) FROM Inventory Where Ckbh=:P1 and Hpbh=:P2"), {Lines.Ckbhto.text(), hpbh}, &held);
    if (held.fieldAt(0).asInteger() == 0)
        Lines.BZ_ZCMX.set(QStringLiteral("新品"));
    // Other columns that bring the goods in do not preset the quantity here.
    if (fields::same(Sender.fieldName(), Lines.Scpc.name()) || fields::same(Sender.fieldName(), Lines.Hpbh.name()))
        presetFromStock();
}

void TBillZc::presetFromStock()
{
    TDataSetQm *D = SqlDetail;
    const QString hpbh = Lines.Hpbh.text();
    if (!DBCheckBoxQty->isChecked() || hpbh.isEmpty())
        return;
    // Its own dataset: a batch changes while callers hold the shared ones.
    TDataSetQm stock(nullptr, QStringLiteral("TransferStock"));
    // Unlike the count for "新品", this looks in the sending warehouse (Ckbh) and by batch. One row
    // with S_KCSL 37 makes the quantity 37; no row, or several, leaves the line's quantity
    // untouched.
    if (OpenSQL(QStringLiteral("SELECT S_KCSL FROM Inventory Where Ckbh=:P1 and hpbh=:P2 and Scpc=:P3"),
                {Lines.Ckbh.text(), hpbh, Lines.Scpc.text()}, &stock)
        == 1) {
        if (D->State() == db::DataSetState::Browse)
            D->Edit();
        Lines.S_SL.set(fields::num(stock, "S_KCSL"));
    }
}

// A batch typed or picked on a line is a batch entered there as much as one
// that comes with the goods.
void TBillZc::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    // Setting the quantity in presetFromStock may bring the change event back here, but for S_SL
    // and not Scpc, so it does not go round again.
    if (Lines.Scpc.is(Sender))
        presetFromStock();
}

void TBillZc::BillEventBillCheckDetail(QObject *Sender)
{
    TQmBillStock::BillEventBillCheckDetail(Sender);
    db::Field &received = *Lines.IsReceive;
    // Lines that already agree with the checkbox are not put into edit, so the check does not mark
    // them as changed.
    if (received.asBoolean() == DBCheckBoxIsReceive->isChecked())
        return;
    // The row is posted only if this method opened it. If the caller was already editing the line,
    // its edit stays open with the new flag in it.
    const bool browsing = SqlDetail->State() == db::DataSetState::Browse;
    if (browsing)
        SqlDetail->Edit();
    received.setValue(DBCheckBoxIsReceive->isChecked());
    if (browsing)
        SqlDetail->Post();
}

void TBillZc::BillEventBillCheckRag(QObject *)
{
    db::Field *received = Rag.IsReceive.field();
    // The colour/size table may have no IsReceive column; then there is nothing to bring in line.
    if (!received || received->asBoolean() == DBCheckBoxIsReceive->isChecked())
        return;
    const bool browsing = SqlRag->State() == db::DataSetState::Browse;
    if (browsing)
        SqlRag->Edit();
    received->setValue(DBCheckBoxIsReceive->isChecked());
    if (browsing)
        SqlRag->Post();
}

// Takes the flag from the header's field and not from the checkbox, so a change to the header must
// be made before the call, as QmBtnSaveClick does.
void TBillZc::spreadReceipt()
{
    const db::Variant received(Head.IsReceive.flag());
    SetInAllLines(Lines.IsReceive.name(), received, true);
    SetInEveryRow(*SqlRag, Rag.IsReceive.name(), received);
}

void TBillZc::QmBtnSaveClick(QObject *Sender)
{
    // Values still being typed are posted first, otherwise the comparison of the two warehouses
    // and the flag spread below would work on the old ones.
    PostPendingEdits();
    if (fields::same(Head.Ckbh.text(), Head.Ckbhto.text()))
        RaiseMsg(QStringLiteral("@调出仓库和调入仓库不能相同！"));
    // isHidden tells that the checkbox itself was hidden, which FormCreate does when the option is
    // off. Testing isVisible instead would also catch a checkbox that merely sits on a page not
    // shown, and would mark a transfer in transit as received.
    if (DBCheckBoxIsReceive->isHidden()) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        Head.IsReceive.set(true);
        SqlMaster->Post();
    }
    // Must come before the base's save, so that the rows are stored with the same flag as the
    // header.
    spreadReceipt();
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillZc::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    QmBtnReload->setEnabled(QmBtnSave->isEnabled());
    // While the bill has no lines the receiving warehouse can still be chosen, even where the base
    // has disabled the edit. New lines need it, so a disabled box here would leave the bill stuck.
    if (DBEditCkbhTo && !DBEditCkbhTo->isEnabled() && SqlDetail->Active() && SqlDetail->IsEmpty())
        DBEditCkbhTo->setEnabled(true);
    if (!PiQmBillZCUseReceive || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // Only another user than the maker confirms the receipt.
    const bool other = !fields::same(Head.zdrbh.text(), Session().Locale.LoginUserID);
    DBCheckBoxIsReceive->setEnabled(other);
    QmBtnReceive->setEnabled(other);
    // The receiving warehouse's clerk ticks the receipt of a bill he may not
    // change, while it is open: not audited, not void, not in a closed period.
    const QString receiving = Head.Ckbhto.text();
    const db::Field &dated = *Head.NDate;
    // Closed means dated before AccountDateMax: with 31 March there, a bill of 30 March is closed
    // and one dated 31 March 00:00 is not. A bill without a date, or no valid AccountDateMax,
    // counts as open.
    const bool closed = AccountDateMax.isValid() && !dated.isNull() && db::dateTimeToDays(AccountDateMax) > dated.asDateTime();
    // RgCkbh1 of the session is compared with the receiving warehouse. The exception applies only
    // where the bill is read-only for this user, and it frees just the checkbox and the save
    // button.
    if (QmEvent->QmReadOnly && other && Session().App.RgCkbh1 == receiving
        && !Head.IsAuditing.flag() && Head.UserVoid.isEmpty() && !closed) {
        DBCheckBoxIsReceive->setReadOnlyDe(false);
        QmBtnSave->setEnabled(true);
    }
}

void TBillZc::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    // After the base, which may set the same columns. Only the display is changed: the prices and
    // amounts stay in the data set.
    if (QmHideJeZc)
        ShowLineColumns({"D_DJ", "J_JE", "J_JEZK", "j_jezke"}, false);
}

void TBillZc::DBGridQm2QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm2QmSetColumnEvent(Sender);
    if (QmHideJeZc)
        for (const char *f : {"j_jesum", "j_jezksum", "j_jezkesum"})
            DBGridQm2->ColumnVisible(QLatin1String(f), false);
}

// Treats every line as if its goods had just been picked, so the base's handling, the "新品" mark
// and the stock preset all run again. Quantities typed by hand are replaced wherever exactly one
// stock row matches.
void TBillZc::QmBtnReloadClick(QObject *)
{
    if (!QmBtnSave->isEnabled() || !SqlDetail->Active())
        return;
    // presetFromStock does nothing without this tick. It stays set afterwards, so goods picked
    // later are preset too.
    DBCheckBoxQty->setChecked(true);
    {
        // The inner block ends this hold before First below, so the grid is live again when the
        // cursor returns to the top.
        const db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            SqlDetail->Edit();
            db::Field &hpbh = *Lines.Hpbh;
            QmSelectBoxDetailSetTextAfter(hpbh, hpbh.asString());
            SqlDetail->Post();
        }
    }
    SqlDetail->First();
}

void TBillZc::QmBtnReceiveClick(QObject *)
{
    // On the edit page the receipt can only be confirmed for a bill already stored and without
    // open changes, as the apply below would otherwise store those changes too.
    if (EditPageActive() && (Head.BillNo.text() == QLatin1String("NEW") || QmBillCheckChang()))
        RaiseMsg(QStringLiteral("QmBillData15"));
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.IsReceive.set(true);
    SqlMaster->Post();
    SetInAllLines(Lines.IsReceive.name(), db::Variant(true));
    QmBillApplyUpdates(false, true);
    // Logged after the updates are applied, so an error raised while applying leaves no entry for
    // a receipt that did not happen.
    WriteSysLog(QmBtnReceive->text() + u':' + Head.BillNo.text() + QStringLiteral("  数量:") + Head.S_SLSUM->displayText()
                    + QStringLiteral("  金额:") + Head.J_JESUM->displayText(),
                QStringLiteral("BillAudit1"), Caption(), Head.BillNo.text(), Head.IdenGuid.text());
}

// Both buttons end here; the flag picks the where text, the link table and the remark column.
// Sources are sought by the receiving warehouse: the goods are moved to the warehouse the order or
// picking list itself names.
void TBillZc::linkLines(QObject *button, bool fromOrders)
{
    requireReceivingWarehouse();
    // The where text is put together as a string and takes no parameters, so the code has to be
    // quoted here.
    const QString ck = SQLQuote(Head.Ckbhto.text());
    const QString where = fromOrders ? QStringLiteral("XSOrder.Ckbh=%1 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0 and XSOrderMx.S_JHNotSL>0").arg(ck)
                                     : QStringLiteral("XSPick.Ckbh=%1 and XSPick.Runend=0 and XSPickMx.MxRunEnd<>1 and XSPickMx.S_JHNotSL>0").arg(ck);
    const billlink::Link &link = fromOrders ? kFromOrders : kFromPicks;
    TSelectForm *dialog = billlink::ChooseRows(button, link, where);
    // Without a dialog the method leaves before the header is put into edit, so giving up does not
    // change the bill.
    if (!dialog)
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    const std::vector<db::Bookmark> chosen = billlink::Chosen(*dialog);
    db::DataSet &rows = *dialog->SqlItem;
    if (!chosen.empty() && rows.BookmarkValid(chosen.front())) {
        // The header values come from the first chosen row alone. With rows of two orders chosen,
        // the second order's Ywbh and remark are not looked at.
        rows.GotoBookmark(chosen.front());
        // The source's header columns come with its lines.
        for (auto [field, from] : {std::pair{&Head.Ywbh, "Ywbh"}, std::pair{&Head.BZ_ZC, fromOrders ? "BZ_XSOrder" : "BZ_XSPick"}}) {
            db::Field &f = **field;
            const db::Field *r = rows.FindField(QLatin1String(from));
            // Fills gaps only: a value the user has already entered in the header is kept, and an
            // empty one in the source is not copied.
            if (r && f.asString().isEmpty() && !r->asString().isEmpty())
                f.setValue(r->value());
        }
    }
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    billlink::AppendLines(*this, rows, chosen, link, noQty && noQty->isChecked());
    // The last appended line may still be open; it is posted so that the refresh below sees a
    // finished row.
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}

void TBillZc::QmBtnLinkOrderClick(QObject *Sender)
{
    linkLines(Sender, true);
}

void TBillZc::QmBtnXSPickClick(QObject *Sender)
{
    linkLines(Sender, false);
}

void TBillZc::QmBtnBillXSClick(QObject *)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // Reread before the export, so that the delivery is made from the bill as just read.
    RereadBill();
    billexport::Export(*this, "BZ_ZC", "BZ_ZCMX", kDelivery);
}
