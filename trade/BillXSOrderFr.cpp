// The sales order: its defaults, the customer's addresses, the open
// quantities of its lines, the paused and executed states, the
// minimum-order questions and the deposit through the settlement window.

#include "trade/BillXSOrderFr.h"
#include "trade/SalesPricing.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectDataFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmUserPowers.h"
#include "documents/QmBillEngine.h"
#include "documents/QmBillEvent.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "documents/BillSettlement.h"
#include "trade/CustomerAddresses.h"
#include "trade/PayLastVariables.h"
#include "trade/SalesForms.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {

using X = TBillXSOrder;
using kit::into;
using kit::plain;

// Runs the order form from its construction to its save. SetupUi builds the controls from the
// tables below and wires their signals, FormCreate reads the options and removes buttons the user
// may not have, and the two AfterOpen handlers bind Head and Lines, through which the later
// handlers read and write the bill. Changes in the head flow to the lines or to other head fields.
// A save passes QmBtnSaveClick, where a failed check raises a message and a No returns quietly,
// before the base save runs and its events bring Settlement in.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelSaleType", "出货类型", into<&X::QmLabelSaleType>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {"QmLabelEndDate", "交货日期", into<&X::QmLabelEndDate>, "DBDATETimeEditEndDate", into<&X::DBDATETimeEditEndDate>, "EndDate", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "ZK", 1, 60},
    {"QmLabelNotecode", "票号", into<&X::QmLabelNotecode>, "DBEditNotecode", into<&X::DBEditNotecode>, "notecode", 1, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 1, 90, kit::Display},
    {"QmLabelFkfs", "结算方式", into<&X::QmLabelFkfs>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 2, 100},
    {"QmLabelBz02", "备注2", into<&X::QmLabelBz02>, "DBEditBz02", into<&X::DBEditBz02>, "BZ_XSOrder02", 2, 160},
    {"QmLabelBz03", "备注3", into<&X::QmLabelBz03>, "DBEditBz03", into<&X::DBEditBz03>, "BZ_XSOrder03", 2, 160},
    {"QmLabelAddr", "送货地址", plain<QLabel>, "DBEditAddr", into<&X::DBEditAddr>, "Address", 3, 220},
    {nullptr, nullptr, nullptr, "DBComboBoxAddrBh", into<&X::DBComboBoxAddrBh>, nullptr, 3, 82},
    {"QmLabelLxr", "联系人", plain<QLabel>, "DBEditLxr", into<&X::DBEditLxr>, "lxr", 3, 80},
    {"QmLabelSj", "手机", plain<QLabel>, "DBEditSj", into<&X::DBEditSj>, "sj", 3, 100},
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", into<&X::DBEditTel>, "tel", 3, 100},
    {"QmLabelFax", "传真", plain<QLabel>, "DBEditFax", into<&X::DBEditFax>, "fax", 3, 100},
};

// The price type combo has neither a data field nor a member here, so nothing in this form refers
// to it after the build.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelJEFK", "预收金额", plain<QLabel>, "DBEditQm6", into<&X::DBEditQm6>, "J_JEFK", 0, 90, kit::Display},
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel"},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "关联报价单", into<&X::QmBtnLinkBill>},
    {"QmBtnCheckPad", "盘点机..", into<&X::QmBtnCheckPad>, kit::Hidden},
    {"QmBtnLoadBill", "引用报价单", into<&X::QmBtnLoadBill>},
    {"QmBtnCash", "预收", into<&X::QmBtnCash>},
};

const kit::MenuRow<X> kOperations[] = {
    {"N1", "订单执行情况", &X::N1},
};

const kit::FieldRow<X> kBrowse[] = {
    {"QmLabelQySaleType", "出货类型", plain<QLabel>, "DBComboBoxQySaleType", into<&X::DBComboBoxQySaleType>, nullptr},
};

// QmBtnFix starts hidden because FormCreate decides on it: the button is either shown or removed
// with its pointer set to null.
const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtnFix", "更新价格", into<&X::QmBtnFix>, kit::Hidden},
    {"QmBtnExp2", "导出至进货单", into<&X::QmBtnExp2>},
    {"QmBtnExp1", "导出至采购订单", into<&X::QmBtnExp1>},
    {"QmBtnGen1", "生成采购购订单", into<&X::QmBtnGen1>},
};

}  // namespace

// Settlement and the payment data source are made here because FormCreate binds the payment combo
// to both of them.
TBillXSOrder::TBillXSOrder(QWidget *owner) : TQmBillOrder(owner)
{
    setObjectName(QStringLiteral("BillXSOrder"));
    setWindowTitle(QStringLiteral("销售订单"));
    UseBillTables(QStringLiteral("XSOrder"), Partner::Customer, false);
    QmSelectBoxDetail->QmAlias = QStringLiteral("HpdanKh");
    DataSourceFkfs = std::make_unique<TDataSourceQm>();
    Settlement = std::make_unique<TBillSettlement>(*this);
    // A new settlement line starts with ISOK true. FindField keeps this harmless where the table
    // has no such column.
    Settlement->SQLAcc->OnNewRecord = [](db::DataSet &ds) {
        if (db::Field *ok = ds.FindField(QStringLiteral("ISOK")))
            ok->setValue(true);
    };
}

// Defined here and not in the header, where TBillSettlement is only declared: the unique_ptr needs
// the complete type to delete it.
TBillXSOrder::~TBillXSOrder() = default;

// The base goes first, since it makes the labels that get new captions here and the places the
// tables are built into.
void TBillXSOrder::SetupUi()
{
    TQmBillOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Places places = BillPlaces();
    // The third row must be in the places before Build runs, because the address and contact
    // entries of kHeader ask for row 3.
    places.header.push_back(AddHeaderRow("HeaderRow3"));
    kit::Build(*this, places,
               {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                .menu = &X::PopupMenuBillOperation, .menuItems = kOperations});
    kit::Fields(*this, kBrowse, BrowsePlace(), nullptr);
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    DBEditQm6->setToolTip(QStringLiteral("预收定金，要在收款单中调此订单预收款"));
    ui::OnLeftClick(QmLabelzk, [this] { QmLabelzkClick(QmLabelzk); });
    ui::OnLeftClick(QmLabelEndDate, [this] { QmLabelEndDateClick(QmLabelEndDate); });
    // Return can finish an edit that changed nothing, so isModified is asked first. UpdateData
    // then moves the text into the record, and only when it succeeds do the lines take the
    // discount, which they read from Head.ZK and not from the editor.
    connect(DBNUmberEditQmzk, &QLineEdit::editingFinished, this, [this] {
        if (DBNUmberEditQmzk->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBNUmberEditQmzk->UpdateData())
            DBNUmberEditQmzkUpdateData(nullptr);
    });
    // The same guards as for the discount: an unchanged date, a closed or empty bill or a refused
    // value leaves the lines alone.
    connect(DBDATETimeEditEndDate, &QLineEdit::editingFinished, this, [this] {
        if (DBDATETimeEditEndDate->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBDATETimeEditEndDate->UpdateData())
            QmLabelEndDateClick(nullptr);
    });
    // The activated signal comes from a choice by the user, not from code that sets the index, so
    // filling the list does not take an address.
    connect(DBComboBoxAddrBh, qOverload<int>(&QComboBox::activated), this, [this] { DBComboBoxAddrBhChange(DBComboBoxAddrBh); });
    QmBtnLinkBill->OnClick = [this](QObject *s) { QmBtnLinkBillClick(s); };
    QmBtnLoadBill->OnClick = [this](QObject *s) { QmBtnLoadBillClick(s); };
    QmBtnCash->OnClick = [this](QObject *s) { QmBtnCashClick(s); };
    QmBtnCheckPad->OnClick = [this](QObject *s) { QmBtnCheckPadClick(s); };
    QmBtnFix->OnClick = [this](QObject *s) { QmBtnFixClick(s); };
    QmBtnExp1->OnClick = [this](QObject *s) { QmBtnExp1Click(s); };
    QmBtnExp2->OnClick = [this](QObject *s) { QmBtnExp2Click(s); };
    QmBtnGen1->OnClick = [this](QObject *s) { QmBtnGen1Click(s); };
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    SqlDetail->BeforePost = [this](db::DataSet &ds) { SqlDetailBeforePost(ds); };
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

// Options and the default customer are read before the base FormCreate, so that a record event it
// may set off already finds them. Buttons are removed only after it.
void TBillXSOrder::FormCreate(QObject *Sender)
{
    // 1.
    BindSettlementMethods(Settlement->SqlFkfs, DataSourceFkfs.get(), DBLookupComboboxFkfs);
    AddKeptFields(*SqlDetail, "d_jh;d_sjdn;cost_price;");
    // 2.
    m_priceWarn = Session().OptionBool(QStringLiteral("QmBillXSPriceWarn"));
    m_priceWarnCost = Session().OptionBool(QStringLiteral("QmBillXSPriceWarnCost"));
    // A number of days, which EndDateFor adds to a date.
    PIBillXSOrderEndDate = Session().OptionInt(QStringLiteral("BillXSOrderEndDate"));
    PiBillXSLinkCkbh = Session().OptionBool(QStringLiteral("BillXSLinkCkbh"));
    BillXsNeedSaleType = Session().OptionBool(QStringLiteral("BillXsNeedSaleType"));
    PiBillXSNeedFkfs = Session().OptionBool(QStringLiteral("BillXSNeedFkfs"));
    PIBillXSOrderFkDayLimit = Session().OptionBool(QStringLiteral("BillXSOrderFkDayLimit"));
    PiBillXSOrderRunendByUser = Session().OptionBool(QStringLiteral("BillXSOrderRunendByUser"));
    // 3.
    LoadSaleTypes(DBComboBoxSaleType, DBComboBoxQySaleType);
    // 5. the default customer, among those the user may pick
    if (UsesDefaultCustomer()) {
        QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
        QString sql = QStringLiteral("SELECT ") + QStringLiteral("Itembh From KhdanEx Where StopUse=0 and  DefaId=1");
        // The pick filter goes in brackets, so that an OR inside it cannot loosen the StopUse and
        // DefaId conditions.
        if (const QString where = QmSelectBoxMasterGetWhereEx(QmSelectBoxMaster); !where.isEmpty())
            sql += QStringLiteral(" and (") + where + u')';
        // Without a match the text stays empty, and SqlMasterNewRecord then sets no customer.
        SItembhDefault = GetSQLValue(sql, QStringLiteral("ItemBh")).toString();
    }
    // 6.
    TQmBillOrder::FormCreate(Sender);
    UseOrderStates();
    // 7. - 8.
    const bool dev = FPower && FPower->acBillEditSelf && QFileInfo::exists(QDir(Session().Locale.AppPath).filePath(QStringLiteral("LarkDev.inc")));
    // Shown only when the user has the power and the marker file lies in the application folder;
    // either one missing removes the button.
    QmBtnFix->setVisible(dev);
    if (!dev) {
        QmBtnFix->deleteLater();
        // deleteLater leaves the object alive until the event loop runs again, so the pointer is
        // cleared at once to keep later code from using it.
        QmBtnFix = nullptr;
    }
    if (!FPower || !FPower->acXsCash) {
        QmBtnCash->deleteLater();
        // From here on the null pointer stands for a user without the deposit power. The
        // settlement calls that receive QmBtnCash get this null too.
        QmBtnCash = nullptr;
    }
    // 9. the account's own caption of the ticket number
    if (TDataSetQm *rows = SqlMaster->StruField(); rows && rows->Active() && rows->FindField(QStringLiteral("Col_CaptionUser"))) {
        // Looks up the row whose Col_Name is notecode. A null or empty caption keeps the label's
        // built-in text.
        const db::Variant own = rows->Lookup(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("notecode")), QStringLiteral("Col_CaptionUser"));
        if (!own.isNull() && !own.toString().isEmpty())
            QmLabelNotecode->setText(own.toString());
    }
    // 10.
    if (Session().App.PrHideCustomer)
        for (TDBEditQm *e : {DBEditAddr, DBEditTel, DBEditFax, DBEditLxr, DBEditSj}) {
            // The editor is cut from its field before it is cleared, so clearing empties only the
            // display. The record keeps the address and contacts, and they are still filled when a
            // customer is picked.
            e->setDataField(QString());
            e->clear();
        }
}

// These options are read at each show and not once in FormCreate, so CheckMinOrder works with the
// values of the last show.
void TBillXSOrder::FormShow(QObject *Sender)
{
    TQmBillOrder::FormShow(Sender);
    QmLabelzk->setVisible(Session().App.PiBillXSDiscount);
    QmBtnCheckPad->setVisible(Session().OptionBool(QStringLiteral("QmUseCheckPad")));
    Settlement->ReadShowOnSave();
    FUseMinOrderSl = Session().OptionBool(QStringLiteral("UseMinOrderSl"));
    FUseMinOrderJe = Session().OptionBool(QStringLiteral("UseMinOrderJe"));
    AcAllowOrderMin = UserHasPower(QStringLiteral("AcAllowOrderMin"), QStringLiteral("acOpen"), false);
}

void TBillXSOrder::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler, so that whatever it sets off can already use Head. Lines is
    // bound in the same order below.
    Head.Bind(*SqlMaster);
    TQmBillOrder::SqlMasterAfterOpen(DataSet);
    for (const char *f : {"SaleType", "runcancel", "NDate"})
        SqlMaster->SetFieldDefaultEvent(QLatin1String(f), false);
    // The second and third memo only where the account set keeps them.
    for (auto [edit, label, field] : {std::tuple{&DBEditBz02, &QmLabelBz02, "BZ_XSOrder02"}, std::tuple{&DBEditBz03, &QmLabelBz03, "BZ_XSOrder03"}}) {
        // A null editor means an earlier opening has already dropped the pair. Without this test a
        // second opening would go through a null pointer.
        if (!*edit || SqlMaster->FindField(QLatin1String(field)))
            continue;
        (*edit)->deleteLater();
        (*label)->deleteLater();
        *edit = nullptr;
        *label = nullptr;
    }
}

void TBillXSOrder::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillOrder::SqlDetailAfterOpen(DataSet);
}

// Adds the option's days and sets the time to midnight: with 5 days, 30 March at any hour gives 4
// April 00:00. An option of 0 gives the bill date itself.
db::Variant TBillXSOrder::EndDateFor(const QDate &date) const
{
    return db::Variant::fromDateTime(QDateTime(date.addDays(PIBillXSOrderEndDate), QTime(0, 0)));
}

// The end date starts from the login date, not from the machine's clock. Without a valid login
// date the field keeps what the base left in it.
void TBillXSOrder::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterNewRecord(DataSet);
    // 1. the default customer, as if typed
    if (UsesDefaultCustomer() && !SItembhDefault.isEmpty())
        Head.ItemBh->setText(SItembhDefault);
    // 2.
    if (const QString type = DefaultSaleType(); !type.isEmpty())
        Head.SaleType.set(type);
    // 3.
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.setValue(EndDateFor(Session().Locale.LoginDate.date()));
}

// One field is handled per call. Pausing the order pauses its lines, a new bill date moves the end
// date, a sale type brings its discount, and a customer brings the price level. A cleared bill
// date or customer changes nothing here, so the end date and price level stay.
void TBillXSOrder::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlMasterFieldChange(Sender);
    if (Head.runcancel.is(Sender))
        ApplyToLines("MxRuncancel", Sender.value());
    else if (Head.NDate.is(Sender) && !Sender.isNull())
        Head.EndDate.setValue(EndDateFor(Sender.value().toQDateTime().date()));
    else if (Head.SaleType.is(Sender))
        Head.ZK.set(SaleTypeDiscount(Sender.asString()));
    else if (Head.ItemBh.is(Sender) && !Sender.asString().trimmed().isEmpty())
        salesprice::TakeCustomerPriceLevel(*this);
}

// Runs after a customer was picked and reads the chosen row from GlobalSqlSelect. It stops when
// the text was cleared or no selection is open, which leaves the head as it was.
void TBillXSOrder::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const TDataSetQm *picked = GlobalSqlSelect;
    if (Text.isEmpty() || !Sender || !picked || !picked->Active())
        return;
    // A record in Browse state takes no writes. One being inserted or edited is left in its state.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // 1.
    TakeCustomerDiscount(*SqlMaster);
    // 2. the customer's salesman, with his department
    if (const db::Field *man = picked->FindField(QStringLiteral("Deywbh")); man && !man->asString().isEmpty()) {
        // A customer without a salesman of his own does not clear the one already on the bill.
        Head.Ywbh.setValue(man->value());
        QmSelectBoxYwbhSetTextAfter(nullptr);
    }
    // 3. the main address and contacts; the address list of the customer
    const QSignalBlocker quiet(DBComboBoxAddrBh);
    // The combo's signals stay blocked until the method returns, so that emptying the address
    // number and refilling the list cannot start an address change over the values copied here.
    Head.addrBh.set(QString());
    // A column the selection lacks is passed over, but a present one is copied even when empty, so
    // no contact of the previous customer remains beside the new one.
    for (const char *f : {"Address", "Lxr", "Tel", "Fax", "SJ"})
        if (const db::Field *from = picked->FindField(QLatin1String(f)))
            SqlMaster->FieldByName(QLatin1String(f)).setValue(from->value());
    // Comes last because the list is loaded for the customer now in the record.
    LoadAddressList();
}

void TBillXSOrder::LoadAddressList()
{
    customeraddr::Load(DBComboBoxAddrBh, *SqlMaster, Session());
}

void TBillXSOrder::DBComboBoxAddrBhChange(QObject *)
{
    customeraddr::Take(DBComboBoxAddrBh, *SqlMaster);
}

void TBillXSOrder::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailNewRecord(DataSet);
    TakeOrderDefaults();
}

// Locks follow the current line, so they are set again on each move. A line with S_JHSL 3 is
// locked, and so is one with S_JHSL 0 whose JHNO is filled.
void TBillXSOrder::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    const bool executed = Lines.S_JHSL.num() != 0;
    LockLinkedLine(executed || !Lines.JHNO.isEmpty(), {}, false);
    // Only execution locks these two columns, not a filled JHNO. Otherwise they follow the user's
    // own read-only list, so moving from an executed line to an open one frees them again.
    for (const char *f : {"Scpc", "Scpc2"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), executed || (FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f))));
}

// Brings the open quantities up to date with S_SL and the amounts already planned or delivered. It
// serves both the post and, through SqlDetailFieldChange, a quantity just typed, so screen and
// stored line agree.
void TBillXSOrder::SqlDetailBeforePost(db::DataSet &)
{
    KeepOpen(*SqlDetail, "S_MachPlanNot", "S_SL", "S_MachPlanned");
    KeepLineOpen("S_JHNotSL", "S_JHSL");
}

// The base goes first, so that anything it derives from the typed quantity is in place. The open
// quantities written next have other names than the two tested here, so their own change events do
// not lead back into the calculation.
void TBillXSOrder::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlDetailFieldChange(Sender);
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("S_SL"), Qt::CaseInsensitive) == 0)
        SqlDetailBeforePost(*SqlDetail);
}

void TBillXSOrder::SqlRagBeforePost(db::DataSet &DataSet)
{
    KeepOpen(DataSet, "S_JHNotSL", "S_SL", "S_JHSL");
}

// Sets the line's discount once the base has found the price. The first nonzero value wins: the
// goods' own, then that of their type, then the general default. With 0, 90 and 95 the line gets
// 90.
void TBillXSOrder::BillEventBillGetPrice(QObject *Sender)
{
    TQmBillOrder::BillEventBillGetPrice(Sender);
    const TDataSetQm *goods = Engine().CurrentGoods;
    db::Field *zk = SqlDetail->FindField(QStringLiteral("ZK"));
    if (!goods || !goods->Active() || goods->IsEmpty() || !zk)
        return;
    // A column the goods query lacks counts as 0, so the search goes on to the next source.
    auto num = [goods](const char *f) { return goods->FindField(QLatin1String(f)) ? goods->FieldByName(QLatin1String(f)).asFloat() : 0.0; };
    if (const db::Field *stop = goods->FindField(QStringLiteral("StopZK")); stop && stop->asBoolean()) {
        // Goods barred from discounts get 0 and leave at once, or the defaults below would fill
        // the field again.
        zk->setValue(0);
        return;
    }
    double def = num("HpDiscount");
    if (def == 0)
        def = num("DiscountHpType");
    if (def == 0)
        def = Session().App.RgDefaZk;
    // When all sources are 0 the line keeps its discount. An equal value is not written, which
    // spares a needless change event.
    if (def > 0 && def != zk->asFloat())
        zk->setValue(def);
}

// The deposit is summed after the base has summed the bill, so it sees the new totals.
void TBillXSOrder::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillOrder::BillEventBillMasterSum(Sender);
    Settlement->SumDeposit();
}

void TBillXSOrder::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillOrder::BillEventBillSaveBefore(Sender);
    Settlement->DepositBeforeSave(Sender, QmBtnCash);
}

// When the settlement window does the saving, the base step is left out, as it would otherwise
// handle the same save twice.
void TBillXSOrder::BillEventBillSaveAfter(QObject *Sender)
{
    // The settlement window applies the bill itself when it saves.
    if (Settlement->WindowSaves(Sender))
        return;
    TQmBillOrder::BillEventBillSaveAfter(Sender);
}

// The sender tells a click on the label from a value typed into the editor, which arrives with
// null through DBNUmberEditQmzkUpdateData. Both send the same discount to the lines.
void TBillXSOrder::QmLabelzkClick(QObject *Sender)
{
    ApplyDiscountToLines(Head.ZK.num(), Sender == QmLabelzk);
}

void TBillXSOrder::DBNUmberEditQmzkUpdateData(QObject *)
{
    QmLabelzkClick(nullptr);
}

// A click on the label and a finished edit of the date both arrive here and are treated alike. The
// label's caption, without its mnemonic mark, names the field in the question.
void TBillXSOrder::QmLabelEndDateClick(QObject *)
{
    EndDateToLines(!DBDATETimeEditEndDate->isReadOnly(), QStringLiteral("QmBillData_Ask_Replace"),
                   {ui::StripMnemonic(QmLabelEndDate->text())}, true);
}

void TBillXSOrder::QmEventUpdateState(QObject *Sender)
{
    TQmBillOrder::QmEventUpdateState(Sender);
    // The state display and the partner lock read the current bill, so they are skipped when there
    // is none.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    ShowRunState(false);
    LockExecutedPartner("S_JHSL");
}

void TBillXSOrder::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillOrder::QmEventReportLoadAfter(Sender);
    SetPayLastVariables(Services().Report(), "GetXSPayLast", *SqlMaster, 0);
}

void TBillXSOrder::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillOrder::DBGridQm1GetCellParams(Column, Field, Params);
    MarkSalesLine(Params, "D_COST_PRICE", true, "S_JHSLUnit");
}

QString TBillXSOrder::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillOrder::QmQueryExpGetWhereEx(Sender);
    if (BrowseNarrowed(Sender))
        FilterEquals("XSOrder.SaleType", DBComboBoxQySaleType->currentText().trimmed());
    return RunStateCondition(Sender, where, "XSOrder");
}

// The order of steps matters: required fields first, then pending edits are posted, then the
// checks that read the bill. RaiseMsgFmt throws, so a failed check never reaches the base save.
void TBillXSOrder::QmBtnSaveClick(QObject *Sender)
{
    // 1. - 2.
    if (PiBillXSNeedFkfs && Head.Fkfs.trimmed().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {ui::StripMnemonic(QmLabelFkfs->text())});
    if (BillXsNeedSaleType && Head.SaleType.trimmed().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {ui::StripMnemonic(QmLabelSaleType->text())});
    // 3.
    PostPendingEdits();
    // 4. overdue receivables of the customer
    if (PIBillXSOrderFkDayLimit) {
        const QString customer = Head.ItemBh.text();
        TDataSetQm due(nullptr, QStringLiteral("Overdue"));
        // Sums only positive open amounts whose due day has come, so credits do not offset them.
        // GetDate carries the time of day, which makes a bill due today at midnight overdue
        // already.
        OpenSQL(QStringLiteral("SELECT SUM(J_JEWF) as J_JEWF, Count(*) as NCount FROM XS") + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                    + QStringLiteral("Itembh =:P1 and J_JEWF >0 and FKDay<=GetDate()"),
                {customer}, &due);
        billtables::XS overdue;
        overdue.Bind(due);
        // An aggregate query returns one row even when no bill matches, so the sum is tested and
        // not whether the result is empty.
        if (overdue.J_JEWF.num() > 0)
            RaiseMsgFmt(QStringLiteral("%s存在超期应收款, 不允许再开单！"), {customer});
    }
    // 5. - 6.
    if (!PiBillXSOrderRunendByUser)
        ComputeRunEnd("S_SL", "S_JHSL");
    // Posts again to take in what ComputeRunEnd may have changed, before CheckMinOrder reads the
    // totals and the lines.
    PostPendingEdits();
    // 7.
    if (!CheckMinOrder())
        return;
    // 8.
    TQmBillOrder::QmBtnSaveClick(Sender);
}

bool TBillXSOrder::CheckMinOrder()
{
    // 1.
    const QString suffix = GetLangText(QStringLiteral("QmApp_AskContinue")).replace(QStringLiteral("%s"), QString()).trimmed();
    // Any answer but Yes counts as a refusal, and No is the default button, so a careless Enter
    // stops the save.
    auto no = [](const QString &key, const QVariantList &args) {
        return MsgBoxFmt(key, args, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES;
    };
    const QString customer = Head.ItemBh.text();
    // 2.
    if (FUseMinOrderJe) {
        TDataSetQm min(nullptr, QStringLiteral("MinOrderJe"));
        // The database does the comparing: with a minimum of 500 and an order of 420 a row comes
        // back and the question is asked, while at exactly 500 none does.
        OpenSQL(QStringLiteral("SELECT MinOrderJe From Khdan Where Itembh=:P1 and MinOrderJe>:P2"),
                {customer, Head.J_JEHSSUM.num()}, &min);
        fields::Num least{"MinOrderJe"};
        least.bind(min);
        if (!min.IsEmpty() && no(QStringLiteral("BillXsOrder3"), {FloatToStr(least.num()), suffix}))
            return false;
    }
    // 3.
    if (FUseMinOrderSl) {
        TDataSetQm goods(nullptr, QStringLiteral("MinOrderSl"));
        OpenSQL(QStringLiteral("SELECT Hpbh,MinOrderSL From Hpdan Where MinOrderSl>0 and StopUse<9 "), &goods);
        fields::Text goodsCode{"Hpbh"};
        fields::Num least{"MinOrderSL"};
        fields::bindAll(goods, std::tie(goodsCode, least));
        // The lines are walked on their clone, which has the lines' columns.
        billtables::XSOrderMx line;
        line.Bind(*SclDetail);
        // The walk goes over the goods that have a minimum, not over the order's lines, so goods
        // missing from the order are asked about too. The first No ends it.
        for (goods.First(); !goods.Eof(); goods.Next()) {
            const QString hpbh = goodsCode.text();
            const double min = least.num();
            // Minus one marks goods not found on the order. A line with quantity 0 is thus still
            // told apart from no line at all.
            double ordered = -1;
            AnyLine([&](const db::DataSet &) {
                // Codes are compared without regard to case, so a line typed in lower case still
                // counts for its goods.
                if (line.Hpbh.text().compare(hpbh, Qt::CaseInsensitive) != 0)
                    return false;
                ordered = line.S_SL.num();
                return true;
            });
            if (ordered < 0) {
                if (no(QStringLiteral("BillXsOrder4"), {hpbh, suffix}))
                    return false;
            } else if (ordered < min && no(QStringLiteral("BillXSOrder5"), {hpbh, FloatToStr(min), suffix})) {
                // Reached only when the goods are on the order: with a minimum of 10, a quantity
                // of 6 asks and 10 passes.
                return false;
            }
        }
    }
    return true;
}

// Works on the same Settlement and button as BillEventBillSaveBefore, so a deposit entered here
// and one handled at the save share their lines.
void TBillXSOrder::QmBtnCashClick(QObject *Sender)
{
    Settlement->DepositClick(Sender, QmBtnCash);
}

void TBillXSOrder::QmBtnCheckPadClick(QObject *)
{
    RunCheckPad(Session());
}

void TBillXSOrder::N1Click(QObject *)
{
    ShowOrderExecution(this, Head.BillNo.text());
}
