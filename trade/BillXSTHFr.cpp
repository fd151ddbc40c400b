// The sales return: refund type and settlement, sale type, stock-entry
// date, cost and margin, the customer's return limit, the back-date check of
// goods entered and the link to the customer's sales bills.

#include "trade/BillXSTHFr.h"
#include "trade/SalesPricing.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmUserPowers.h"
#include "core/QmVCLUtils.h"
#include "core/SysCheckPassFr.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillLineLink.h"
#include "trade/BillRefund.h"
#include "trade/CustomerAddresses.h"
#include "trade/PayLastVariables.h"
#include "trade/PurchaseRules.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QLabel>

namespace {

using X = TBillXSTH;
using kit::into;
using kit::plain;

// Editors and labels that later code touches are stored in members through into; a label made with
// plain has no member here. DBComboBoxAddrBh has no data field because customeraddr fills it and
// copies the picked address into the header.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelNoType", "退款类型", into<&X::QmLabelNoType>, "DBComboBoxNoType", into<&X::DBComboBoxNoType>, "notype", 1, 150},
    {"QmLabelFkfs", "结算方式", into<&X::QmLabelFkfs>, "DBLookupBoxFkfs", into<&X::DBLookupBoxFkfs>, "fkfs", 1, 110},
    {"QmLabelAccName", "结算帐户", into<&X::QmLabelAccName>, "DBLookupBoxAccName", into<&X::DBLookupBoxAccName>, "AccName", 1, 120},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelSaleType", "出货类型", into<&X::QmLabelSaleType>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {nullptr, "报废退回", nullptr, "DBCheckBoxIsWaster", into<&X::DBCheckBoxIsWaster>, "IsWaster", 1},
    {"QmLabelNDateInv", "入仓日期", plain<QLabel>, "DBDATETimeEditNDateInv", into<&X::DBDATETimeEditNDateInv>, "NDateInv", 2, 110},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "notecode", 2, 100},
    {"QmLabelTransportType", "运输方式", into<&X::QmLabelTransportType>, "DBComboBoxTransportType",
     into<&X::DBComboBoxTransportType>, "TransportType", 2, 100},
    {"QmLabelTransportItembh", "运输单位", into<&X::QmLabelTransportItembh>, "DBEditQmTransportItembh",
     into<&X::DBEditQmTransportItembh>, "TransportItembh", 2, 100},
    {"QmLabelAddr", "送货地址", plain<QLabel>, "DBEditAddr", into<&X::DBEditAddr>, "Address", 2, 120},
    {nullptr, nullptr, nullptr, "DBComboBoxAddrBh", into<&X::DBComboBoxAddrBh>, nullptr, 2, 82},
    {"QmLabelLxr", "联系人", plain<QLabel>, "DBEditLxr", into<&X::DBEditLxr>, "lxr", 2, 80},
    {"QmLabelSJ", "手机", plain<QLabel>, "DBEditSJ", into<&X::DBEditSJ>, "sj", 2, 100},
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", into<&X::DBEditTel>, "tel", 2, 100},
    {"QmLabelFax", "传真", plain<QLabel>, "DBEditFax", into<&X::DBEditFax>, "fax", 2, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 100, kit::Display},
};

const kit::FieldRow<X> kAmounts[] = {
    {"QmLabelPriceType", "价格", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {"QmLabelJEHSSUM", "本单金额", plain<QLabel>, "DBEditJEHSSUM", into<&X::DBEditJEHSSUM>, "j_jehssum", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelJEFK", "已付金额", plain<QLabel>, "DBEditJEFK", plain<TDBEditQm>, "j_jefk", 0, 100, kit::Display},
    {"QmLabelJELosSUM", "优惠金额", plain<QLabel>, "DBEditJELosSUM", plain<TDBEditQm>, "j_jeLOSSUM", 0, 100, kit::Display},
    {"QmLabelJEWF", "未付金额", plain<QLabel>, "DBEditJEWF", plain<TDBEditQm>, "j_jeWF", 0, 100, kit::Display | kit::Bold},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "调销售单", into<&X::QmBtnLinkBill>},
};

// These have no data field: they narrow the browse query, and QmQueryExpGetWhereEx reads their
// contents directly.
const kit::FieldRow<X> kBrowseFilters[] = {
    {"QmLabelQySaleType", "出货类型", plain<QLabel>, "DBComboBoxQySaleType", into<&X::DBComboBoxQySaleType>, nullptr},
    {"QmLabelQryTransportType", "运输方式", plain<QLabel>, "DBComboBoxQryTransportType", into<&X::DBComboBoxQryTransportType>, nullptr},
    {"QmLabelQryTransport", "运输单位", plain<QLabel>, "DBEditQryTransport", into<&X::DBEditQryTransport>, nullptr, 0, 100},
    {"QmLabelQryYwbh", "经手人&Y", plain<QLabel>, "DBLookupComboboxQryYwbh", into<&X::DBLookupComboboxQryYwbh>, nullptr},
};

// Both offer the partners of ItemType 4. The first writes the choice into the header's
// TransportItembh; the second serves the browse filter and names no field.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxTransport", &X::QmSelectBoxTransport, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect", "TransportItembh",
     "(GysdanEx.ItemType=4)"},
    {"QmSelectBoxQryTransport", &X::QmSelectBoxQryTransport, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect", "",
     "(GysdanEx.ItemType=4)"},
};

// Describes how a sales line becomes a return line. The first pairs keep the way back to the sale,
// its line guid going to JHGuid and its bill number to JHNO; the next list copies details, under
// the same name unless a second one is given. The two functions give the quantity still open and
// the lines to leave out.
const billlink::Link kSalesLink = {
    "XSTHSELECTXS",
    {{"IdenGuid", "JHGuid"}, {"BillNo", "JHNO"}, {"UseNo", "JHUseNo"}},
    {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"SCDate"}, {"BZDate"}, {"KhOrderBillNO"}, {"HpLen"}, {"HpWidth"}, {"HpHeight"},
     {"HpDensity"}, {"HpArea"}, {"HpVolume"}, {"HpWeight"}, {"TaxRate"}, {"S_SLText"}, {"JHOrderNo", "LinkOrderBillNo"},
     {"JHOrderUseNo", "LinkOrderUseNo"}, {"JHOrderID", "LinkOrderGuid"}},
    "BZ_XSMX",
    "BZ_XSTHMX",
    "S_SL",
    [](const db::DataSet &row) {
        auto q = [&row](const char *f) {
            // A column the query did not return counts as 0, so the subtraction below works
            // without it.
            const db::Field *x = row.FindField(QLatin1String(f));
            return x ? x->asFloat() : 0.0;
        };
        // With 10 sold, 3 returned and 2 in S_DepuFin, 5 are still open for return.
        return q("S_SL") - q("S_THSL") - q("S_DepuFin");
    },
    [](const db::DataSet &row) {
        fields::Num returned{"S_THSLUnit"}, sold{"S_SLUnit"};
        fields::bindAll(row, std::tie(returned, sold));
        // Compared in the line's own unit: 10 returned of 10 sold leaves the line out, 4 of 10
        // lets it in.
        return returned.num() >= sold.num();
    },
    "JHUseNo",
    "BillXSOrderLinkThsl",
};

// Keeps a missing date apart from a real one, since BackDateReasons takes an optional date.
std::optional<QDate> dateOf(const db::Variant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toQDate();
}

}  // namespace

TBillXSTH::TBillXSTH(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillXSTH"));
    setWindowTitle(QStringLiteral("销售退货单"));
    UseBillTables(QStringLiteral("XSTH"), Partner::Customer);
}

TBillXSTH::~TBillXSTH() = default;

// The base form comes first because its labels are renamed here and its places receive the new
// editors. BillRefund is created after kit::Build, as it is bound to controls that Build makes,
// and before FormCreate, which uses it unchecked.
void TBillXSTH::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("退回仓库&I"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));
    kit::Build(*this, BillPlaces(), {.header = kHeader,
                                                       .footer = kAmounts,
                                                       .buttons = kButtons,
                                                       .menuName = nullptr,
                                                       .menu = nullptr,
                                                       .menuItems = {},
                                                       .lookups = kLookups});
    kit::Fields(*this, kBrowseFilters, BrowsePlace(), nullptr);
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("结算完毕"));
    m_refund = std::make_unique<BillRefund>(*this);
    m_refund->Bind(DBComboBoxNoType, QStringLiteral("退现款给客户;退款待冲减应收;退款冲减应收(仅为兼容保留)"), DBLookupBoxFkfs, QmLabelFkfs, DBLookupBoxAccName, QmLabelAccName,
                   [this](QObject *sender) { DBComboBoxNoTypeChange(sender); },
                   [this](QObject *sender) { DBLookupBoxFkfsChange(sender); });
    QmBtnLinkBill->OnClick = [this](QObject *sender) { QmBtnLinkBillClick(sender); };
    // activated is sent for a choice made by the user, not for changes made in code, so refilling
    // the list does not overwrite the address.
    connect(DBComboBoxAddrBh, qOverload<int>(&QComboBox::activated), this,
            [this] { customeraddr::Take(DBComboBoxAddrBh, *SqlMaster); });
    QmSelectBoxTransport->setFocusControl(DBEditQmTransportItembh);
    QmSelectBoxQryTransport->setFocusControl(DBEditQryTransport);
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

// The session options are read once here, so a changed option reaches a form created afterwards,
// not one already open. The refund helper gets its cash method before its lists are opened.
void TBillXSTH::FormCreate(QObject *Sender)
{
    QmDeXsCashfs = Session().OptionText(QStringLiteral("DEXsCashfs"));
    PiDeThType = Session().OptionInt(QStringLiteral("DETHType"));
    DeThUseLoad = Session().OptionBool(QStringLiteral("DEThUseLoad"));
    PiBillXsOrderLinkThsl = Session().OptionBool(QStringLiteral("BillXSOrderLinkThsl"));
    PiBillXSPriceByD_SJ1 = Session().OptionBool(QStringLiteral("BillXSPriceByD_SJ1"));
    BillXsNeedSaleType = Session().OptionBool(QStringLiteral("BillXSNeedSaleType"));
    acBackDateLimit = UserHasPower(Name(), QStringLiteral("acBackDateLimit"), false);
    m_refund->cashMethod = QmDeXsCashfs;
    AddKeptFields(*SqlMaster, "ItemType;PriceWarnLowest;PriceWarnCost;JFSUM;VIPType;J_VIPJE");
    AddKeptFields(*SqlDetail, "D_JH;D_SJDN;Cost_Price;StopZK");
    m_refund->OpenLists();
    // An account set without sale types leaves the combos empty.
    if (SharedLists.RereadSaleTypes()) {
        // The code column serves as both the shown text and the stored value of the two combo
        // boxes.
        const QString code = SaleTypeRow(*SharedLists.SaleTypes()).ItemBh.name();
        DBComboBoxSaleType->LoadItemsFromDataSet(SharedLists.SaleTypes(), code, code);
        DBComboBoxQySaleType->LoadItemsFromDataSet(SharedLists.SaleTypes(), code, code);
        // The browse filter starts without a sale type, so the first query is not narrowed by
        // whichever entry comes first.
        DBComboBoxQySaleType->setCurrentIndex(-1);
    }
    const bool transport = Session().OptionBool(QStringLiteral("QmBillUseTransport"));
    // Type and unit of transport are hidden together, labels included, when the account set does
    // not use them.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTransportType, DBComboBoxTransportType, QmLabelTransportItembh,
                                                       DBEditQmTransportItembh})
        w->setVisible(transport);
    if (transport)
        LoadTransportTypes(DBComboBoxTransportType, DBComboBoxQryTransportType);
    if (Session().App.PrHideXSAmount)
        DBEditJEHSSUM->hide();
    KeepGoodsCategory(Session().App.PIBillXSPayHPType);
    TQmBillStock::FormCreate(Sender);
    Features().FCalcQtyMustPositive = true;
    ListHandlers(DBLookupComboboxQryYwbh);
    if (Session().App.PrHideCustomer) {
        // Emptying the data field cuts these editors off from the record: they stay on the form
        // but no longer show the customer's address and contacts. The header's values are
        // untouched.
        for (TDBEditQm *e : {DBEditAddr, DBEditTel, DBEditFax, DBEditLxr, DBEditSJ})
            e->setDataField(QString());
        DBComboBoxAddrBh->hide();
    }
}

void TBillXSTH::FormShow(QObject *Sender)
{
    QmLabelzk->setVisible(Session().App.PiBillXSDiscount);
    // isVisibleTo answers as if the form were already on screen. Plain isVisible would be false
    // here while the form is not yet shown, and the discount box would stay hidden beside its
    // label.
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
    QmBtnLinkBill->setVisible(DeThUseLoad);
    // An account type above 1 forbids deleting lines.
    if (Session().OptionInt(QStringLiteral("DeAccountType")) > 1)
        BillEvent->QmAllowDelMx = false;
    TQmBillStock::FormShow(Sender);
}

void TBillXSTH::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler, so that whatever it sets off already finds Head on the newly
    // opened fields. SqlDetailAfterOpen does the same for Lines.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillXSTH::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillXSTH::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    m_refund->NewHeader(PiDeThType);
    // Setting the sale type goes through SqlMasterFieldChange, so a new bill also takes that
    // type's discount.
    if (const QString def = SharedLists.DefaultSaleType(); !def.isEmpty())
        Head.SaleType.set(def);
}

// Carries two dependencies of the header: the stock-entry date follows the bill date, and the
// discount follows the sale type. A cleared bill date leaves the stock-entry date alone.
void TBillXSTH::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    if (Head.NDate.is(Sender) && !Sender.isNull()) {
        if (Head.NDateInv)
            Head.NDateInv.setValue(Sender.value());
    } else if (Head.SaleType.is(Sender)) {
        // The sale type's own discount becomes the bill's; an unknown type has none.
        if (!SharedLists.SaleTypes() || !SharedLists.SaleTypes()->Active() || !Head.ZK)
            return;
        // An unknown type sets the discount to 0, but a known type whose own discount is 0 leaves
        // the bill's value standing. With 90 on the bill, a type of 85 makes it 85 and a type of 0
        // keeps 90.
        if (!SharedLists.FindSaleType(Sender.asString()))
            Head.ZK.set(0);
        else if (const double typeZk = SaleTypeRow(*SharedLists.SaleTypes()).ZK.num(); typeZk != 0)
            Head.ZK.set(typeZk);
    }
}

void TBillXSTH::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // A new line starts with the header's refund type.
    if (Lines.NoType)
        Lines.NoType.set(Head.NoType.integer());
    TakeHeaderDiscount();
}

void TBillXSTH::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    // Scrolling can be reported before the grid exists or while the lines are closed, hence the
    // test. A line with a JHNO came from a sale, so the listed fields, copied from there, are
    // locked on it.
    if (SqlDetail->Active() && DBGridQm1)
        LockLinkedLine(!Lines.JHNO.isEmpty(), {"Scpc", "Scpc2", "SCDate", "BZDate"},
                       true);
}

// Keeps cost and margin in step with whatever else changes on the line. For 3 pieces at a cost of
// 12.34 the cost is 37.02, and with J_JEZK at 50.00 the margin is 12.98.
void TBillXSTH::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    db::Field *cost = Lines.J_JECost.field();
    db::Field *margin = Lines.J_JEML.field();
    // Both writes below come back through this handler, so changes to the two results themselves
    // end here and cannot loop.
    if (!cost || !margin || &Sender == cost || &Sender == margin)
        return;
    const double c = RoundDec(Lines.S_SL.num() * Lines.D_COST_PRICE.num(), 2);
    // Written only when different, so a change that does not affect the cost causes no further
    // field events.
    if (cost->asFloat() != c)
        cost->setValue(c);
    // Uses the rounded cost, so cost and margin add up to J_JEZK to the cent.
    const double m = RoundDec(Lines.J_JEZK.num() - c, 2);
    if (margin->asFloat() != m)
        margin->setValue(m);
}

QString TBillXSTH::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    // In SQL a NULL ItemType fails this comparison too, so such customers are not offered either.
    return JoinConditions(TQmBillStock::QmSelectBoxMasterGetWhereEx(Sender), QStringLiteral("KhdanEx.ItemType<>1"));
}

void TBillXSTH::BillEventBillCheckDetail(QObject *Sender)
{
    TQmBillStock::BillEventBillCheckDetail(Sender);
    // Zero passes this test; a negative quantity stops the check with a message.
    if (Lines.S_SL.num() < 0)
        RaiseMsgFmt(QStringLiteral("@%s数量只能是正数！"), {Caption()});
}

void TBillXSTH::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    // Must follow the base sums, because the refund totals build on the amounts computed there.
    m_refund->Totals();
}

void TBillXSTH::BillEventBillGetPrice(QObject *Sender)
{
    // A special price's discount goes only to a line without one of its own.
    salesprice::TakeLinePrice(*this, salesprice::DiscountRule::WhenLineHasNone, Session().App.RgDefaZk,
                              PiBillXSPriceByD_SJ1, [&] { TQmBillStock::BillEventBillGetPrice(Sender); });
}

void TBillXSTH::DBComboBoxNoTypeChange(QObject *)
{
    m_refund->TypeChosen();
}

void TBillXSTH::DBLookupBoxFkfsChange(QObject *Sender)
{
    // False when the lookup box itself reports the choice, true when the handler is called for
    // another sender.
    m_refund->MethodChosen(Sender != DBLookupBoxFkfs);
}

// Gathers what xsth::ReturnLimitText needs and lets it decide: the limit and the returns so far
// from the database, then this bill's amount and waster flag, both as stored and as now entered.
// An empty text means there is nothing to tell the user. CountCurrent is true at saving and false
// when the customer is picked.
QString TBillXSTH::GetReturnLimitText(bool CountCurrent)
{
    TDataSetQm limit(nullptr, QStringLiteral("ReturnLimit"));
    OpenSQL(QStringLiteral("Execute QmGetXSBack ") + SQLQuote(Head.ItemBh.text()), &limit);
    xsth::ReturnLimit l;
    if (!limit.IsEmpty()) {
        fields::Num allowed{"j_jeback"}, returned{"j_jeth"};
        fields::bindAll(limit, std::tie(allowed, returned));
        // A limit read as NULL is no limit.
        if (!allowed.isNull())
            l.jeback = allowed.num();
        l.jeth = returned.num();
    }
    l.countCurrent = CountCurrent;
    const db::Field *waster = Head.IsWaster.field();
    const db::Field *amount = Head.J_JEHSSUM.field();
    l.isWaster = waster && waster->asBoolean();
    // A stored bill passes its old amount along with the new one. Raised from 100 to 150, it gives
    // 100 as saved and 150 as current; a new bill has no saved amount.
    if (amount && !HeaderIsNewRow() && !amount->oldValue().isNull())
        l.savedJehssum = amount->oldValue().toDouble();
    l.savedIsWaster = waster && waster->oldValue().toBool();
    l.currentJehssum = amount ? amount->asFloat() : 0;
    return xsth::ReturnLimitText(l);
}

// Pending edits are posted first so that the checks see the last value typed. Each check leaves by
// an exception, so the base save is reached only after they have passed; a No to the limit
// question aborts silently.
void TBillXSTH::QmBtnSaveClick(QObject *Sender)
{
    // 1.
    PostPendingEdits();
    // 2.
    if (BillXsNeedSaleType && Head.SaleType.isEmpty())
        RaiseMsgFmt(QStringLiteral("#QmApp_ValidEmpty"), {QmLabelSaleType->text()});
    // 3. asked whenever the customer has a limit
    if (const QString limit = GetReturnLimitText(true); !limit.isEmpty()
        && MsgBox(QStringLiteral("@") + limit + QStringLiteral("\r\n是否继续？？"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        throw ui::EAbort();
    // 4.
    m_refund->CheckAtSave();
    // 5.
    if (db::Field *inv = SqlMaster->FindField(QStringLiteral("NDateInv")); inv && (inv->isNull() || inv->value().toQDate().year() == 1900)) {
        // Reached when the stock-entry date is missing or lies in 1900, which counts as no date.
        // The header may be in Browse after the posting above, and a field can be set only while
        // editing.
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        inv->setValue(Head.NDate.value());
    }
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillXSTH::QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly)
{
    TQmBillStock::QmEventCheckReadOnly(Sender, vReadOnly);
    // Settled is asked only while there is a header row to judge.
    if (SqlMaster->Active() && !SqlMaster->IsEmpty())
        QmLabelStateEx->setVisible(m_refund->Settled());
}

void TBillXSTH::QmEventUpdateState(QObject *Sender)
{
    // The base call comes first because it brings QmReadOnly up to date, which the lines below
    // read. The address list is reloaded here too, as the bill on show may have changed.
    TQmBillStock::QmEventUpdateState(Sender);
    QmBtnLinkBill->setEnabled(!QmEvent->QmReadOnly);
    m_refund->ShowState(QmLabelStateEx, DBEditItembh, QmEvent->QmReadOnly, "JHNO");
    customeraddr::Load(DBComboBoxAddrBh, *SqlMaster, Session());
}

void TBillXSTH::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    // A return of 200.00 with a refund type above 0 gives the report -200.00, lowering what the
    // customer owes; type 0 gives 0.
    const double jewf = Head.NoType.integer() > 0 ? -Head.J_JEHSSUM.num() : 0.0;
    SetPayLastVariables(Services().Report(), "GetXSPayLast", *SqlMaster, jewf);
}

QString TBillXSTH::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmQueryExpGetWhereEx(Sender);
    if (!BrowseNarrowed(Sender))
        return where;
    // These calls register their conditions with the form; the text returned is still the base
    // condition taken above.
    FilterEquals("XSTH.SaleType", DBComboBoxQySaleType->currentText().trimmed());
    FilterByHandler(DBLookupComboboxQryYwbh);
    FilterEquals("TransportType", DBComboBoxQryTransportType->currentText().trimmed());
    FilterEquals("TransportItembh", DBEditQryTransport->text().trimmed());
    return where;
}

void TBillXSTH::QmSelectBoxDetailSetTextBefore(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextBefore(Sender, Text);
    // An empty code needs no check. A refused one is cleared from the field, and the silent abort
    // then stops the rest of the entry, so no line data is filled in for it.
    if (Text.isEmpty() || checkBackDate(Text))
        return;
    Sender.setValue(db::Variant());
    throw ui::EAbort();
}

// Compares the goods with the customer's latest sale of them and with the last return date, and
// returns whether the entry may stand. Without a warning it shows a tooltip and accepts. With one,
// a user who has the power is merely told, and another needs a password check to succeed.
bool TBillXSTH::checkBackDate(const QString &code)
{
    const TDataSetQm &goods = *Engine().CurrentGoods;
    // Gives NULL when the goods row is not open or lacks the column, so callers need no test of
    // their own.
    auto goodsValue = [&goods](const char *name) {
        const db::Field *f = goods.Active() ? goods.FindField(QLatin1String(name)) : nullptr;
        return f ? f->value() : db::Variant();
    };
    // 1.
    QString title = goodsValue("Hpbh").toString() + QStringLiteral("  ") + goodsValue("Hpmc").toString();
    // Taken from the server's clock, so a wrong date on the workstation does not shift the limit.
    const QDate today = ServerTime(Session(), false).date();
    // 2.
    TDataSetQm last(nullptr, QStringLiteral("LastSale"));
    // One row at most: the latest sale of these goods to this customer, with the lower Idencol
    // first among sales of the same date.
    OpenSQL(QStringLiteral("SELECT TOP 1 BillNo,XS.NDate,XS.SaleType,XS.Ckbh,XSMX.S_SL,XSMX.D_DJ,XSMX.D_DJTax,XSMX.J_JEHS,Hpdan.BackDateLimit\r\n"
                           "FROM XS INNER JOIN XSMX on XS.IdenGuid=XSMX.BillGuid \r\n"
                           "INNER JOIN Hpdan ON XSMX.Hpbh = Hpdan.Hpbh \r\n"
                           "LEFT JOIN Item_XSType ON XS.SaleType=Item_XSType.Itembh and Item_XSType.BackHint=1 \r\n"
                           "Where XS.Itembh =:P1 and XSMX.hpbh=:P2\r\n"
                           "Order by XS.NDate DESC, XS.Idencol"),
            {Head.ItemBh.text(), code}, &last);
    // 3.
    QString text;
    int limit = 0;
    std::optional<QDate> sold;
    // Without an earlier sale, sold stays empty and limit stays 0, and the title says so instead
    // of the text.
    if (last.RecordCount() == 1) {
        // The header's and the line's columns of the sale, and the goods' limit.
        billtables::XS sale;
        sale.Bind(last);
        billtables::XSMx line;
        line.Bind(last);
        fields::Int backDays{"BackDateLimit"};
        backDays.bind(last);
        text = GetLangTextFmt(QStringLiteral("BillXSTH_Hint02"),
                              {sale.BillNo.text(), sale.NDate.value().toString(), sale.SaleType.text(), FloatToStr(line.S_SL.num()),
                               FloatToStr(line.D_DJTax.num()), FloatToStr(line.J_JEHS.num())});
        // Combines the general limit and its type from the settings with the goods' own number of
        // days.
        limit = xsth::BackDateLimitDays(Session().App.DeBackDateLimit, Session().App.DeBackDateLimitType, backDays.integer());
        sold = sale.NDate.date();
    } else {
        title += u' ' + GetLangTextFmt(QStringLiteral("BillXSTH_Hint04"), {QString(), QString()});
    }
    // 4. 5. the last return date of the goods' category, when the goods row lacks it
    db::Variant backDate = goodsValue("BackDate");
    // The category is queried only when the goods row has no such column. A column that is present
    // but NULL is taken as it is.
    if (!goods.Active() || !goods.FindField(QStringLiteral("BackDate")))
        backDate = GetSQLValue(QStringLiteral("SELECT HpType.BackDate FROM Hpdan INNER JOIN HpType ON HpType.Key_=Hpdan.LbType_Hp WHERE Hpdan.Hpbh=:P1"),
                               {code}, QStringLiteral("BackDate"));
    QString warning;
    // Each reason adds one line, so an empty warning means that nothing speaks against the return.
    for (const auto &[category, date] :
         xsth::BackDateReasons(today, dateOf(backDate), goodsValue("LbType_HpText").toString(), sold, limit))
        warning += GetLangTextFmt(QStringLiteral("BillXSTH_Hint03"), {category, date.toString(QStringLiteral("yyyy-MM-dd"))})
                   + QStringLiteral("\r\n");
    // 6.
    if (warning.isEmpty()) {
        ShowToolTips(title, text, 4000);
        return true;
    }
    // 7.
    if (const QString sound = Session().Locale.AppPath + QStringLiteral("EventHint3.wav"); QFileInfo::exists(sound))
        PlaySoundFile(sound);
    const QString all = title + QStringLiteral("\r\n") + text + QStringLiteral("\r\n") + warning;
    // The power was read when the form was created. Without it, the result of the password dialog
    // is the result of the whole check.
    if (acBackDateLimit) {
        MsgBox(QStringLiteral("@") + all, ui::MB_ICONINFORMATION);
        return true;
    }
    return SysCheckPassExecute(all, Name(), QStringLiteral("acBackDateLimit"), QStringLiteral("True"));
}

// Runs once a customer has been chosen: shows his return limit and last sale, then takes over his
// default discount, address and contacts. An empty code ends after the base call and leaves these
// fields alone.
void TBillXSTH::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxMasterSetTextAfter(Sender, Text);
    if (Text.isEmpty())
        return;
    // 1. 2. 3.
    QString hint = GetReturnLimitText(false);
    QString title;
    const QString lastSale = GetSQLValue(QStringLiteral("SELECT LastSaleBillNo FROM Khdan WHERE ItemBh=:P1"), {Text},
                                         QStringLiteral("LastSaleBillNo"))
                                 .toString();
    if (!lastSale.isEmpty()) {
        TDataSetQm sale(nullptr, QStringLiteral("LastSaleBill"));
        OpenSQL(QStringLiteral("Select BillNo,NDate,SaleType,j_jehssum From XS Where Billno =") + SQLQuote(lastSale), &sale);
        // The number kept with the customer may name a bill that no longer exists; then the hint
        // shows just the limit.
        if (sale.RecordCount() == 1) {
            billtables::XS bill;
            bill.Bind(sale);
            hint += bill.BillNo.text() + u' ' + bill.NDate.value().toString() + QStringLiteral("\r金额:")
                    + (bill.J_JEHSSUM.isNull() ? db::Variant(0) : bill.J_JEHSSUM.value()).toString();
            title = QStringLiteral("上次销售单:") + bill.SaleType.text();
        }
    }
    if (!hint.isEmpty())
        ShowToolTips(title.isEmpty() ? QStringLiteral("上次销售单:") : title, hint, 6000);
    // 4.
    const double defaZk = GetSQLValue(QStringLiteral("SELECT DefaZK FROM Khdan WHERE ItemBh=:P1"), {Text}, QStringLiteral("DefaZK")).toDouble();
    // The customer's discount replaces the one on the bill, including one set by the sale type. A
    // default of 0 or none leaves it unchanged.
    if (db::Field *zk = SqlMaster->FindField(QStringLiteral("ZK")); zk && defaZk != 0)
        zk->setValue(defaZk);
    // 5. the customer's own address and contacts; the list of his others
    {
        // Declared before the blocker and therefore run after it is released, so the list is
        // reloaded with its signals on again. It also runs when the query fails.
        const auto reload = qScopeGuard([this] { customeraddr::Load(DBComboBoxAddrBh, *SqlMaster, Session()); });
        const QSignalBlocker quiet(DBComboBoxAddrBh);
        TDataSetQm customer(nullptr, QStringLiteral("Customer"));
        OpenSQL(QStringLiteral("SELECT Address,Lxr,Tel,Fax,SJ From Khdan Where Itembh =:P1"), {Text}, &customer);
        // The address now comes from the customer's own record, so the number of a listed address
        // no longer fits.
        Head.addrBh.set(QString());
        // A customer who is not found gives empty texts, so the previous customer's contacts do
        // not remain on the bill.
        for (const char *name : {"Address", "Lxr", "Tel", "Fax", "SJ"})
            if (db::Field *f = SqlMaster->FindField(QLatin1String(name)))
                f->setValue(customer.IsEmpty() ? db::Variant(QString()) : customer.GetFieldValue(QLatin1String(name)));
    }
}

void TBillXSTH::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJGGXH")))
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TBillXSTH::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    billlink::NewRagRow(*this, "JHNO", "JHGuid");
}

void TBillXSTH::SqlRagBeforePost(db::DataSet &)
{
    // Finds the size and colour row of the original sale from the sale line's guid in JHGuid
    // together with colour and size. It runs before the post so that the link is stored with the
    // row.
    billlink::FindRagSource(*this, "SELECT IdenGuid FROM XSRag Where BillMxGuid=:P1 and Colorbh=:P2 and SizeBh=:P3", "JHGuid");
}

// Builds the condition for the sales lines on offer: this customer's, with a quantity still open,
// and of the delivery kind that belongs to this return.
QString TBillXSTH::SalesLinkCondition() const
{
    // The return of each kind of delivery offers the bills of that kind, by
    // the kind's number in this account set.
    QString delivery;
    // The return's name is turned into the delivery's by replacing its last six letters:
    // BillPSDepure gives BillPSDepute.
    if (Name().endsWith(QLatin1String("Depure"), Qt::CaseInsensitive))
        delivery = Name().left(Name().size() - 6) + QStringLiteral("Depute");
    else if (Name().compare(QLatin1String("BillPSReinforceTh"), Qt::CaseInsensitive) == 0)
        delivery = QStringLiteral("BillPSReinforce");
    else if (Name().compare(QLatin1String("BillXSTH"), Qt::CaseInsensitive) == 0)
        delivery = QStringLiteral("BillXS");
    QString kind;
    // A negative number means the kind is not known here; the condition is then left out and bills
    // of other kinds are offered too.
    if (const int id = SharedLists.BillKindOf(delivery); id >= 0)
        kind = QStringLiteral("XS.BillNaID=") + QString::number(id) + QStringLiteral(" and ");
    // Giving both values to one arg call fills them in a single pass, so a percent sign in the
    // customer's code is not taken for a placeholder.
    return kind + QStringLiteral("XS.%1=%2 and (XSMX.S_SL-XSMX.S_THSL-XSMX.S_DepuFin>0)")
                      .arg(QStringLiteral("ItemBh"), SQLQuote(Head.ItemBh.text()));
}

// Fills gaps in the header from the first chosen row, then appends the chosen rows as return
// lines. Rows whose sale line is already on the return are left out, besides those the link
// description itself skips.
int TBillXSTH::LinkSalesLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    if (!chosen.empty() && rows.BookmarkValid(chosen.front())) {
        rows.GotoBookmark(chosen.front());
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        // Values already entered stay. A sale type taken over here also brings its discount
        // through SqlMasterFieldChange.
        for (const char *f : {"SaleType", "Notecode"})
            if (db::Field *h = SqlMaster->FindField(QLatin1String(f)); h && h->asString().isEmpty())
                if (const db::Field *r = rows.FindField(QLatin1String(f)))
                    h->setValue(r->value());
    }
    // A copy is changed, since kSalesLink is shared and constant and its own skip rule is still
    // called below.
    billlink::Link link = kSalesLink;
    // Bound to the rows' fields, not to one row's values, so source gives the guid of whichever
    // row AppendLines has reached.
    const billlink::SourceLine source(rows);
    link.skip = [this, &source](const db::DataSet &row) {
        return billlink::AnyLineHolds(*SclDetail, "JHGuid", source.IdenGuid.text()) || kSalesLink.skip(row);
    };
    return billlink::AppendLines(*this, rows, chosen, link, noQuantity);
}

void TBillXSTH::QmBtnLinkBillClick(QObject *Sender)
{
    // Sales are offered per customer, so without one the header is opened for editing and the
    // message ends the call.
    if (Head.ItemBh.isEmpty()) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        RaiseMsg(QStringLiteral("#BillXSTH1"));
    }
    TSelectForm *dialog = billlink::ChooseRows(Sender, kSalesLink, SalesLinkCondition());
    if (!dialog)
        return;
    // A dialog without this check box counts as not ticked.
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    LinkSalesLines(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    // The new lines carry a JHNO, so the controls that depend on linked lines are brought up to
    // date at once.
    QmEventUpdateState(this);
}
