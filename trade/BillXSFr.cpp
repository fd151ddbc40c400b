// The sales delivery form: its datasets, header editors, variants and
// defaults. The save checks and the settlement are in BillXSSave.cpp.

#include "trade/BillXSFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmUserPowers.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "documents/BillCheckoutFr.h"
#include "documents/BillSettlement.h"
#include "trade/BillXSRules.h"
#include "trade/SalesPricing.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

namespace {

using X = TBillXS;
using kit::into;
using kit::plain;

// The header's own editors, after the partner and warehouse of row 1; the
// delivery contact has row 3, so that the window fits a 1366-pixel screen.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelFkDay", "收款期限", into<&X::QmLabelFkDay>, "DBDateTimeEditFkDay", into<&X::DBDateTimeEditFkDay>, "fkDay", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelNoteCode", "票号", into<&X::QmLabelNoteCode>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "NoteCode", 1, 120},
    {"QmLabelNoteCode2", "票号2", into<&X::QmLabelNoteCode2>, "DBEditNoteCode2", into<&X::DBEditNoteCode2>, "NoteCode2", 1, 120},
    {"QmLabelSaleType", "出货类型", into<&X::QmLabelSaleType>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {"QmLabelFkfs", "结算方式", into<&X::QmLabelFkfs>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 1, 110},
    {"QmLabelTransportType", "运输方式", into<&X::QmLabelTransportType>, "DBComboBoxTransportType",
     into<&X::DBComboBoxTransportType>, "TransportType", 2, 100},
    {"QmLabelTransportItembh", "运输单位", into<&X::QmLabelTransportItembh>, "DBEditTransportItembh",
     into<&X::DBEditTransportItembh>, "TransportItembh", 2, 120},
    {"QmLabelAddress", "送货地址", into<&X::QmLabelAddress>, "DBEditAddress", into<&X::DBEditAddress>, "Address", 3, 120},
    {"QmLabelLxr", "联系人", into<&X::QmLabelLxr>, "DBEditLxr", into<&X::DBEditLxr>, "lxr", 3, 120},
    {"QmLabelTel", "电话", into<&X::QmLabelTel>, "DBEditTel", into<&X::DBEditTel>, "tel", 3, 120},
    {"QmLabelFax", "传真", into<&X::QmLabelFax>, "DBEditFax", into<&X::DBEditFax>, "fax", 3, 120},
    {"QmLabelSj", "手机", into<&X::QmLabelSj>, "DBEditSj", into<&X::DBEditSj>, "sj", 3, 120},
    {"QmLabelDuesum", "已欠款", into<&X::QmLabelDuesum>, "DBEditDuesum", into<&X::DBEditDuesum>, "j_duesum", 2, 120,
     kit::Display},
    {"QmLabelDeliverMan", "送货人", into<&X::QmLabelDeliverMan>, "DBEditDeliverMan", into<&X::DBEditDeliverMan>, "DeliverMan",
     2, 120},
    {"QmLabelDeliverTime", "送货时间", into<&X::QmLabelDeliverTime>, "DBDateTimeEditDeliverTime",
     into<&X::DBDateTimeEditDeliverTime>, "DeliverTime", 2, 110},
};

// The footer's amounts beside the maker and auditors (a right may hide them).
const kit::FieldRow<X> kAmounts[] = {
    {"QmLabelJEHSSUM", "本单金额", plain<QLabel>, "DBEditJEHSSUM", into<&X::DBEditJEHSSUM>, "J_JEHSSUM", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelJEFK", "已收款", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "J_JEFK", 0, 100, kit::Display},
    {"QmLabelJELosSUM", "优惠", plain<QLabel>, "DBEditJELosSUM", into<&X::DBEditJELosSUM>, "j_jeLOSSUM", 0, 100, kit::Display},
    {"QmLabelJEWF", "未收款", plain<QLabel>, "DBEditJEWF", into<&X::DBEditJEWF>, "j_jeWF", 0, 100, kit::Display | kit::Bold},
    {"QmLabelFkAdvance", "预收金额", plain<QLabel>, "DBEditFkAdvance", into<&X::DBEditFkAdvance>, "J_FkAdvance", 0, 100,
     kit::Display},
    {"QmLabelFkAdvanceDec", "冲减预收", plain<QLabel>, "DBEditFkAdvanceDec", into<&X::DBEditFkAdvanceDec>, "J_FkAdvanceDec",
     0, 100, kit::Display},
};

// The price level new lines take (the framework's price-type choice) and the
// delivery's state.
const kit::FieldRow<X> kStates[] = {
    {"QmLabelPriceType", "价格", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {"QmLabelBillState", "状态", plain<QLabel>, "DBComboBoxBillState", into<&X::DBComboBoxBillState>, "BillState"},
    {nullptr, "已出货", nullptr, "DBCheckBoxShipped", into<&X::DBCheckBoxShipped>, "Shipped", 0, 0, kit::Hidden},
};

// The edit page's buttons, left of the framework's.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkOrder", "关联订单", into<&X::QmBtnLinkOrder>},
    {"QmBtnLinkXSPick", "关联备货单", into<&X::QmBtnLinkXSPick>},
    {"QmBtnLinkXSBill", "关联销售单", into<&X::QmBtnLinkXSBill>, kit::Hidden},
    // The cash button has its key as the framework's buttons beside it have.
    {"QmBtnCash", "&K收款", into<&X::QmBtnCash>},
    {"QmBtnCare", "回访", into<&X::QmBtnCare>},
    {"QmBtnCheckPad", "盘点机..", into<&X::QmBtnCheckPad>, kit::Hidden},
};

// The menu's two checkable entries have no state of their own here: FormShow ticks them when
// m_lastCkbh or m_lastYwbh holds a remembered code.
const kit::MenuRow<X> kOperations[] = {
    {"NBillShip", "发货确认", &X::NBillShip},
    {"NUseLastCkbh", "新单默认上次仓库", &X::NUseLastCkbh, kit::Checkable},
    {"NUseLastYwbh", "新单默认上次经手人", &X::NUseLastYwbh, kit::Checkable},
};

// Staff live in RydanMx in this account set; the lookups read it directly.
// Without the view's name the transport companies' selection dialog reads the
// table itself.
#define LARK_SALES_ONLY " IsSales=1 and StopUse =0"
// The three NoteCode rows name rymc before rybh, the reverse of the Ywbh2 and DeliverMan rows, so
// a NoteCode field works with the staff name and Ywbh with the staff code. Swapping the columns
// back would put codes where names are expected.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxTransportItembh", &X::QmSelectBoxTransportItembh, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect",
     "TransportItembh", "(ItemType=4)"},
    {"QmSelectBoxQryTransport", &X::QmSelectBoxQryTransport, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect", "",
     "(ItemType=4)"},
    {"QmSelectBoxYwbh2", &X::QmSelectBoxYwbh2, "RydanMx", "rybh", "rymc", "RYDANSELECT", "ywbh", LARK_SALES_ONLY},
    {"QmSelectBoxDeliverMan", &X::QmSelectBoxDeliverMan, "RydanMx", "rybh", "rymc", "RYDANSELECT", "ywbh",
     "StopUse=0 and (Job like '%送货%' or Job like '%Deliver%')"},
    {"QmSelectBoxNoteCode1", &X::QmSelectBoxNoteCode1, "RydanMx", "rymc", "rybh", "RYDANSELECT", "", LARK_SALES_ONLY,
     kit::MultiSelect},
    {"QmSelectBoxNoteCode2", &X::QmSelectBoxNoteCode2, "RydanMx", "rymc", "rybh", "RYDANSELECT", "", LARK_SALES_ONLY,
     kit::MultiSelect},
    {"QmSelectBoxNoteCodeQry", &X::QmSelectBoxNoteCodeQry, "RydanMx", "rymc", "rybh", "RYDANSELECT", "", LARK_SALES_ONLY},
};
#undef LARK_SALES_ONLY

// The browse page's own filters.
const kit::FieldRow<X> kBrowseFilters[] = {
    {"QmLabelQrySaleType", "出货类型", plain<QLabel>, "DBComboBoxQrySaleType", into<&X::DBComboBoxQrySaleType>, nullptr},
    {"QmLabelQryTransportType", "运输方式", plain<QLabel>, "DBComboBoxQryTransportType", into<&X::DBComboBoxQryTransportType>,
     nullptr},
    {"QmLabelQryYwbh", "经手人&Y", plain<QLabel>, "DBLookupComboboxQryYwbh", into<&X::DBLookupComboboxQryYwbh>, nullptr},
    {"QmLabelQryBz", "备注", plain<QLabel>, "DBEditQryBz", into<&X::DBEditQryBz>, nullptr, 0, 100},
    {"QmLabelQryNoteCode", "票号", plain<QLabel>, "DBEditQryNoteCode", into<&X::DBEditQryNoteCode>, nullptr, 0, 100},
    {"QmLabelQryFkfs", "结算方式", plain<QLabel>, "DBComboBoxQryFkfs", into<&X::DBComboBoxQryFkfs>, nullptr},
    {"QmLabelQryTransportItembh", "运输单位", plain<QLabel>, "DBEditQryTransportItembh", into<&X::DBEditQryTransportItembh>,
     nullptr, 0, 100},
    {"QmLabelQryTaxType", "计税方式", plain<QLabel>, "DBComboBoxQryTaxType", into<&X::DBComboBoxQryTaxType>, nullptr},
};

}  // namespace

// The members are initialised in the order the header declares them, after the stock bill has made
// SqlMaster, SqlDetail and the other shared data sets the body names. Settlement receives a form
// that is still under construction, and it must exist before the body takes its SqlFkfs.
TBillXS::TBillXS(QWidget *owner)
    : TQmBillStock(owner),
      SqlAccount(new TDataSetQm(this, QStringLiteral("SqlAccount"))),
      Settlement(std::make_unique<TBillSettlement>(*this)),
      SQLCXA(new TDataSetQm(this, QStringLiteral("SQLCXA"))),
      SQLVIP(new TDataSetQm(this, QStringLiteral("SQLVIP"))),
      SourceSizes(new TDataSetQm(this, QStringLiteral("SourceSizes"))),
      SourceColours(new TDataSetQm(this, QStringLiteral("SourceColours")))
{
    setObjectName(QStringLiteral("BillXS"));
    setWindowTitle(QStringLiteral("销售出货单"));
    SqlMaster->setQmAlias(QStringLiteral("XS"));
    SqlDetail->setQmAlias(QStringLiteral("XSMX"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlRag->setQmAlias(QStringLiteral("XSRag"));
    SqlSil->setQmAlias(QStringLiteral("XSSil"));
    QmDeltailPickField = QStringLiteral("Hpbh");
    QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
    QmSelectBoxMaster->QmAlias = QStringLiteral("KhdanSelect");
    QmSelectBoxMaster->KeyField = QStringLiteral("ItemBh");

    SqlAccount->SetCommandText(QStringLiteral("Select * from Item_Account"));
    SQLCXA->SetCommandText(QStringLiteral("SELECT * FROM POSCXA"));
    SQLVIP->SetCommandText(QStringLiteral("SELECT * FROM POSCXA"));
    DataAccount = std::make_unique<TDataSourceQm>();
    DataAccount->setDataSet(SqlAccount);
    // This source feeds the header's Fkfs lookup from the settlement's own list of methods, the
    // same data set FormCreate walks for the browse filter. It is declared after Settlement in the
    // class, so it is destroyed first and does not outlive what it points to.
    DataSourceFkfs = std::make_unique<TDataSourceQm>();
    DataSourceFkfs->setDataSet(Settlement->SqlFkfs);
}

// Defined here and not in the header, because the header only forward declares TBillSettlement and
// the unique_ptr needs the complete type to delete it.
TBillXS::~TBillXS() = default;

// Builds the form in layers: the stock bill's controls first, then the tables above through kit,
// then the controls that need special wiring. The captions set right after the base call replace
// the general ones, and everything below relies on the members the kit tables fill.
void TBillXS::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("出货仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));

    // The third header row has to be added before Build runs, since the contact editors in kHeader
    // ask for row 3. Build also returns the footer's label and editor pairs, which are kept in
    // m_amounts so that FormCreate can blank them for users without the right to see amounts.
    kit::Places places = BillPlaces();
    places.header.push_back(AddHeaderRow("HeaderRow3"));
    m_amounts = kit::Build(*this, places,
                           {.header = kHeader, .footer = kAmounts, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                            .menu = &X::PopupMenuBillOperation, .menuItems = kOperations, .lookups = kLookups})
                    .footer;
    // The state fields are built in a call of their own, so they stay out of m_amounts and remain
    // visible when the amounts are hidden.
    kit::Fields(*this, kStates, places.footer, places.source);
    // The filters get no data source: they hold what the user searches for and are not tied to a
    // record.
    kit::Fields(*this, kBrowseFilters, BrowsePlace(), nullptr);

    // Key and list field are both the name, so the bill stores the method's name itself.
    // DefaultFkfs therefore also has to supply a name that occurs in the list.
    DBLookupComboboxFkfs->KeyField = QStringLiteral("ItemName");
    DBLookupComboboxFkfs->ListField = QStringLiteral("ItemName");
    DBLookupComboboxFkfs->setListSource(DataSourceFkfs.get());
    DBEditLinkServiceBillNo = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditLinkServiceBillNo");
    DBEditLinkServiceBillNo->hide();
    // The two lists run in parallel by position: the second text, 3.准备配货, belongs to the second
    // key, 3. An entry added to one must be added at the same place in the other. FormCreate
    // replaces both with the short form when the picking flow is off.
    SetComboPickList(DBComboBoxBillState, QStringLiteral("0.未出货;3.准备配货;4.正在配货;5.配货完毕;6.已经发货"),
                     QStringLiteral("0;3;4;5;6"));
    QmLabelStateEx = ui::CreateNamed<QLabel>(QmPanel6, "QmLabelStateEx", QStringLiteral("收款完毕"));
    if (QmPanel6->layout())
        QmPanel6->layout()->addWidget(QmLabelStateEx);
    QmLabelStateEx->hide();
    // Tab walks the edit page's buttons as they stand in the row.
    QWidget *const row[] = {QmBtnDelete, QmBtnAddNew, QmBtnLinkOrder, QmBtnLinkXSPick, QmBtnLinkXSBill, QmBtnCash,
                             QmBtnCare, QmBtnCheckPad, QmBtnNewBill, QmBtnSave, QmBtnCancel, QmBtnExit};
    // Starts at 1 because each step links a button to the one before it; the twelve buttons give
    // eleven links. A button added to the row must be entered in the array at its visible place,
    // or Tab will jump.
    for (size_t i = 1; i < std::size(row); ++i)
        QWidget::setTabOrder(row[i - 1], row[i]);
    QmBtnImportInven = ui::CreateNamed<TQmBtn>(QmPanel13, "QmBtnImportInven", QStringLiteral(".."));
    // The check keeps the button from landing at the front of the row: indexOf gives -1 for a
    // widget that is not in the layout, and -1 + 1 would insert at position 0.
    if (HeaderRow1->indexOf(DBEditCkbh) >= 0)
        HeaderRow1->insertWidget(HeaderRow1->indexOf(DBEditCkbh) + 1, QmBtnImportInven);
    QmBtnImportInven->setMaximumWidth(24);

    QmBtnCash->OnClick = [this](QObject *sender) { QmBtnCashClick(sender); };
    bindLinkCommands();
    QmLabelzk->installEventFilter(this);
    DBNUmberEditQmzk->installEventFilter(this);
    // Qt emits editingFinished on Enter and also when the focus leaves, so the modified check
    // stops a mere Tab through the field from applying the discount to the bill again. With no
    // open bill there is nothing to write to.
    connect(DBNUmberEditQmzk, &QLineEdit::editingFinished, this, [this] {
        if (!DBNUmberEditQmzk->isModified() || !SqlMaster->Active() || SqlMaster->IsEmpty())
            return;
        // The field is written first, and the discount handler runs only when that succeeded.
        // Errors are shown here because an exception must not travel out of a slot into Qt's event
        // loop.
        try {
            if (DBNUmberEditQmzk->UpdateData())
                DBNUmberEditQmzkUpdateData(DBNUmberEditQmzk);
        } catch (...) {
            ShowApplicationException(std::current_exception());
        }
    });
    QmSelectBoxTransportItembh->OnSetTextAfter = [this](db::Field *f, const QString &text) {
        QmSelectBoxTransportItembhSetTextAfter(f, text);
    };
    QmSelectBoxTransportItembh->setFocusControl(DBEditTransportItembh);
    QmSelectBoxQryTransport->setFocusControl(DBEditQryTransportItembh);
    QmSelectBoxDeliverMan->setFocusControl(DBEditDeliverMan);
    setUpBrowseFilters();
    setUpSalesTerms();
    setUpShipping();
    setUpCommands();
}

// Reads the options needed before the form is shown; the rest are read in FormShow. It has to run
// before the base FormCreate, as new bills take m_deFkfs and the opening of the master data set
// looks at m_useBillState.
void TBillXS::readOptions()
{
    m_deFkfs = Session().OptionText(QStringLiteral("DEXSCashFs"));
    m_linkCkbh = Session().OptionBool(QStringLiteral("BillXSLinkCkbh"));
    m_fkDayLimit = Session().OptionBool(QStringLiteral("BillXSFkDayLimit"));
    m_serialNo = Session().OptionBool(QStringLiteral("BillXSMXBillNoSerial"));
    m_cashIsOk = Session().OptionBool(QStringLiteral("BillCashISOk"));
    m_useCare = Session().OptionBool(QStringLiteral("QmBillXSUseCare"));
    m_useBillState = Session().OptionBool(QStringLiteral("BillXSUseBillState"));
    m_noteCodeSelectYwbh = Session().OptionBool(QStringLiteral("QmBillXSNoteCodeSelectYwbh"));
}

// The method a new bill starts with. A user restricted to certain methods gets the first of them
// and not the account's default, which might lie outside the restriction.
QString TBillXS::DefaultFkfs() const
{
    const QString restricted = Session().App.RgAccName.trimmed();
    if (restricted.isEmpty())
        return m_deFkfs;
    // Takes the text before the first semicolon: "A;B" gives "A", and a list without a semicolon
    // gives the whole text.
    return restricted.section(u';', 0, 0).trimmed();
}

// The numbered steps depend on their order. Whatever a new bill or an opening data set reads from
// this class, such as the options, the kept fields and the default customer, is prepared before
// the base FormCreate. The variant's captions and the hiding of amounts and contacts follow it, so
// that they have the last word.
void TBillXS::FormCreate(QObject *Sender)
{
    // 1. the settlement methods without a server trip
    Settlement->OpenMethods();
    // 2.
    readOptions();
    bindNoteCodePickers();
    // 3.
    SQLCXA->Open();
    SQLCXA->setIndexFieldNames(QStringLiteral("ZK"));
    if (!xs::IsDepay(Name()) && !xs::IsDepure(Name()))
        Features().FCalcKcWar = true;
    // 4.
    AddKeptFields(*SqlMaster, "ItemType;PriceWarnLowest;PriceWarnCost;JFSUM;VIPType;J_VIPJE");
    AddKeptFields(*SqlDetail, "D_JH;D_SJDN;Cost_Price;StopZK");
    // 5. the default customer; an account set without the column has none
    QString where = QStringLiteral("Itembh From KhdanEx Where StopUse=0 and  DefaId=1");
    // The customer lookup's own condition applies to the default customer too. It is put in
    // brackets so that an "or" inside it cannot weaken the StopUse and DefaId tests in front.
    const QString extra = QmSelectBoxMasterGetWhereEx(QmSelectBoxMaster);
    if (!extra.isEmpty())
        where += QStringLiteral(" and (") + extra + u')';
    try {
        SItembhDefault = GetSQLValue(QStringLiteral("SELECT ") + where, {}, QStringLiteral("ItemBh")).toString();
    } catch (const std::exception &) {
        // With an empty code SqlMasterNewRecord skips the customer, and the bill starts without
        // one.
        SItembhDefault.clear();
    }
    // 6.
    TQmBillStock::FormCreate(Sender);
    // 7.
    applyVariant();
    // 8.
    DBComboBoxQryFkfs->clear();
    DBComboBoxQryFkfs->KeyItems.clear();
    fields::Text method{"ItemName"};
    TDataSetQm &methods = *Settlement->SqlFkfs;
    method.bind(methods);
    // Texts and KeyItems must grow together, as an item's key is found by its position. The empty
    // pair added after the loop lets the user take the filter back once a method was chosen.
    for (methods.First(); !methods.Eof(); methods.Next()) {
        const QString name = method.text();
        DBComboBoxQryFkfs->addItem(name);
        DBComboBoxQryFkfs->KeyItems << name;
    }
    DBComboBoxQryFkfs->addItem(QString());
    DBComboBoxQryFkfs->KeyItems << QString();
    // A browse filter starts empty: no condition.
    DBComboBoxQryFkfs->setCurrentIndex(-1);
    if (!m_useBillState) {
        SetComboPickList(DBComboBoxBillState, QStringLiteral("0.未出货;6.已经发货"), QStringLiteral("0;6"));
        DBComboBoxBillState->setProperty("Tag", 1);
    }
    if (Session().App.PrHideXSAmount)
        for (const kit::Pair &amount : m_amounts) {
            // Cutting the field name leaves the editor in its place but with nothing to show. The
            // cast holds only because each row of kAmounts creates a TDBEditQm; a row with another
            // kind of editor would need its own handling here.
            static_cast<TDBEditQm *>(amount.editor)->setDataField(QString());
            amount.label->hide();
        }
    // The contact editors are unbound in the same way, while their labels stay. The customer's
    // values are still copied into the record by SqlMasterFieldChange; only their display is cut.
    if (Session().App.PrHideCustomer)
        for (TDBEditQm *e : {DBEditAddress, DBEditTel, DBEditFax, DBEditLxr, DBEditSj})
            e->setDataField(QString());
}

// Shapes the one class into the variant its form name stands for. The order and picking links and
// the sales bill link exclude each other, so a variant shows one group or the other. FormShow may
// later hide the order link as well, but does not bring a hidden one back.
void TBillXS::applyVariant()
{
    const QString name = Name();
    const bool linksSales = xs::LinksToSalesBill(name);
    QmBtnLinkOrder->setVisible(!linksSales);
    QmBtnLinkXSPick->setVisible(!linksSales);
    QmBtnLinkXSBill->setVisible(linksSales);
    if (xs::ShowsSettledState(name))
        QmLabelStateEx->setText(QStringLiteral("结算完毕"));
    const QStringList warehouse = QStringLiteral("出货仓库&R;退回仓库&R").split(u';');
    QmLabelCkmc->setText(xs::IsDepure(name) ? warehouse[1] : warehouse[0]);
}

// Reads the options again at each show, so a changed setting takes effect when the form is next
// shown. Those with the login user as second argument are kept per user. They are read ahead of
// the base FormShow, while the ticks, the read-only discount and the button visibility are set
// after it.
void TBillXS::FormShow(QObject *Sender)
{
    BillShowPosCheckOut = Session().OptionBool(Name() + QStringLiteral("_ShowPosCheckOut"), Session().Locale.LoginUserID);
    m_dayQtyMax = Session().OptionInt(QStringLiteral("QmBillXsDayQtyMax"));
    m_priceWarn = Session().OptionBool(QStringLiteral("QmBillXSPriceWarn"));
    m_priceWarnCost = Session().OptionBool(QStringLiteral("QmBillXSPriceWarnCost"));
    PiQmBillCheckBarcode = Session().OptionBool(QStringLiteral("QmBillCheckBarcode"));
    m_linkOrderCheck = Session().OptionInt(QStringLiteral("BillXSLinkXSOrderCheck"));
    m_linkPickCheck = Session().OptionInt(QStringLiteral("BillXSLinkXSPickCheck"));
    m_lastCkbh = Session().OptionText(QStringLiteral("QmBillXsLastCkbh"), Session().Locale.LoginUserID);
    m_lastYwbh = Session().OptionText(QStringLiteral("QmBillXsLastYwbh"), Session().Locale.LoginUserID);
    m_needSaleType = Session().OptionBool(QStringLiteral("BillXsNeedSaleType"));
    m_needFkfs = Session().OptionBool(QStringLiteral("BillXSNeedFkfs"));
    m_useTransport = Session().OptionBool(QStringLiteral("QmBillUseTransport"));
    QmBillXSLowPrice = AppRunning()
                       && UserHasPower(QStringLiteral("QmBillXSLowPrice"), QStringLiteral("acOpen"), false);
    // At the value 1 direct linking to an order is taken away, which leaves the picking bill as
    // the way in. This only hides, so it cannot undo the choice applyVariant made for the variant.
    if (m_linkPickCheck == 1)
        QmBtnLinkOrder->hide();
    QmLabelzk->setVisible(Session().App.PiBillXSDiscount);
    DBEditLinkServiceBillNo->hide();
    // The shared sale types, in the header's and the browse page's combos.
    // An account set without sale types leaves the combos empty.
    if (SharedLists.RereadSaleTypes()) {
        // The same column serves as key and as text. The browse combo is then set to no selection,
        // because loading items may select one and the page would open with a filter nobody chose.
        const QString code = SaleTypeRow(*SharedLists.SaleTypes()).ItemBh.name();
        DBComboBoxSaleType->LoadItemsFromDataSet(SharedLists.SaleTypes(), code, code);
        DBComboBoxQrySaleType->LoadItemsFromDataSet(SharedLists.SaleTypes(), code, code);
        DBComboBoxQrySaleType->setCurrentIndex(-1);
    }
    if (Session().OptionInt(QStringLiteral("DeAccountType")) > 1)
        BillEvent->QmAllowDelMx = false;
    showSalesTerms();
    TQmBillStock::FormShow(Sender);
    BillEvent->QmCalcInvenCur = true;
    NUseLastCkbh->setChecked(!m_lastCkbh.isEmpty());
    NUseLastYwbh->setChecked(!m_lastYwbh.isEmpty());
    if (Session().App.PrQmIsLimitEditZk)
        DBNUmberEditQmzk->setReadOnly(true);
    QmBtnCheckPad->setVisible(Session().OptionBool(QStringLiteral("QmUseCheckPad")));
    // The cash button needs the user's right and a variant that is paid at once: consignment
    // deliveries and returns are settled by other bills, so it is hidden there even for a user
    // with the right.
    if (!FPower->acXsCash || xs::IsDepute(Name()) || xs::IsDepure(Name()))
        QmBtnCash->hide();
    // Labels and editors are switched together, and the transport kinds below are only read when
    // the option is on, which saves the query otherwise.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTransportType, DBComboBoxTransportType, QmLabelTransportItembh,
                                                       DBEditTransportItembh})
        w->setVisible(m_useTransport);
    if (m_useTransport) {
        try {
            // The data set has no owner and lives only for this block; both combos take their
            // items from it before it closes. As with the settlement methods, an empty pair at the
            // end lets the user clear the choice.
            TDataSetQm kinds(nullptr, QStringLiteral("TransportTypes"));
            OpenSQL(QStringLiteral("SELECT ") + QStringLiteral("Itembh from Item_TransportType"), {}, &kinds);
            for (TDBComboBoxQm *c : {DBComboBoxTransportType, DBComboBoxQryTransportType}) {
                c->LoadItemsFromDataSet(&kinds, QStringLiteral("Itembh"), QStringLiteral("Itembh"));
                c->addItem(QString());
                c->KeyItems << QString();
            }
            DBComboBoxQryTransportType->setCurrentIndex(-1);
        } catch (const std::exception &) {
            // No transport types: the combo stays empty.
        }
    }
}

void TBillXS::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmBillStock::FormClose(Sender, Action);
    // The settlement window exists only when it has been opened, hence the test. It is released
    // from this form before it is freed, and this happens after the base has dealt with the
    // closing.
    if (TBillCheckout *window = Settlement->Window) {
        window->Release(this);
        window->Free();
    }
}

// Fills a new bill after the base has set its own defaults, so a value written here replaces the
// base's. The helper passes over columns the account's table does not have. The customer comes
// first because its code pulls further fields in through SqlMasterFieldChange, and the defaults
// that follow may then overwrite them.
void TBillXS::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlMaster->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // 1. as if the user typed it, so the customer's fields follow
    if (!SItembhDefault.isEmpty())
        if (db::Field *f = SqlMaster->FindField(QStringLiteral("ItemBh")))
            f->setText(SItembhDefault);
    // 2. The first bill of a window comes before the window reads the sale
    // types, so the list is read here when no one has read it yet.
    // An account set without sale types starts its bills without one.
    if (SharedLists.ReadSaleTypes())
        if (const QString def = SharedLists.DefaultSaleType(); !def.isEmpty())
            set("SaleType", def);
    // 3.
    set("BillState", 0);
    // The time of day is dropped, so a login at 14:20 gives 00:00 of the same day and date
    // comparisons are not thrown off by the hour.
    if (Session().Locale.LoginDate.isValid())
        set("FkDay", db::Variant::fromDateTime(QDateTime(Session().Locale.LoginDate.date(), QTime(0, 0))));
    if (db::Field *nd = SqlMaster->FindField(QStringLiteral("NDate")))
        set("DeliverTime", nd->value());
    set("Fkfs", DefaultFkfs());
    // 4.
    if (!m_lastCkbh.isEmpty()) {
        // The remembered warehouse is used only if it is still in the list and lies within the
        // user's range. With the prefix "A", "a01" is taken, as case does not count, and "B01" is
        // not; an empty prefix admits each listed warehouse.
        const QString prefix = Session().App.RgCkbh1;
        if (SharedLists.HasWarehouse(m_lastCkbh) && (prefix.isEmpty() || m_lastCkbh.startsWith(prefix, Qt::CaseInsensitive)))
            set("Ckbh", m_lastCkbh);
    }
    // 5.
    if (!m_lastYwbh.isEmpty())
        if (SharedLists.HasSalesman(m_lastYwbh))
            set("Ywbh", m_lastYwbh);
}

// The fields are bound before the base handler runs, so that code called from there can already
// read Head. The Lines and Rag handlers below keep the same order.
void TBillXS::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    NoLowestWarning.bind(*SqlMaster);
    NoCostWarning.bind(*SqlMaster);
    ReturnedQty.bind(*SqlMaster);
    ReturnedAmount.bind(*SqlMaster);
    // Remembered before the base call, which may set the price type up. The first list price is
    // thus preset only while there was none yet, and reopening the data set leaves the user's
    // choice alone.
    const bool priceTypeReady = Engine().PriceType.Exists;
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    // Unbound, the sales bill starts at the first list price.
    if (TDBComboBoxQm *combo = PriceTypeCombo(); !priceTypeReady && combo && Engine().PriceType.DataField.isEmpty())
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(QStringLiteral("0"))));
    Features().FCalcStockOfCheckQty = Session().OptionBool(QStringLiteral("BillXSStockOfCheckQty"));
    SqlMaster->SetFieldDefaultEvent(QStringLiteral("SaleType"), false);
    // Without the picking flow the state is the shipment's alone: audit and
    // print leave it where the state combo, which then knows 0 and 6 only, can show it.
    if (db::Field *state = SqlMaster->FindField(QStringLiteral("BillState")))
        state->setTag(m_useBillState ? 0 : 1);
    // A caption from the data dictionary replaces the built-in one, so an account can rename these
    // fields. A caption that is empty or just repeats the field name counts as not set, and the
    // built-in text stays.
    for (const auto &[label, field] : {std::pair{QmLabelTel, "tel"}, std::pair{QmLabelFax, "fax"},
                                       std::pair{QmLabelNoteCode, "NoteCode"}, std::pair{QmLabelNoteCode2, "NoteCode2"}})
        if (const db::Field *f = SqlMaster->FindField(QLatin1String(field)); f && !f->displayLabel().isEmpty()
                                                                             && f->displayLabel() != f->fieldName())
            label->setText(f->displayLabel());
}

// The customer's own fields follow its code, as the customer lookup copies them.
void TBillXS::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    SalesTermsFieldChange(Sender);
    // Only a changed, non-empty customer code goes on. Clearing the code leaves the fields copied
    // from the previous customer as they are.
    if (Sender.fieldName().compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) != 0 || Sender.asString().trimmed().isEmpty())
        return;
    TDataSetQm customer(nullptr, QStringLiteral("Customer"));
    // The column names matter, since the loop below copies by name: a column added here reaches
    // the bill as soon as the master has a field of that name, and the aliases give the names the
    // master uses. ItemBh is left out on purpose of the loop, so the copying cannot start another
    // lookup.
    OpenSQL(QStringLiteral("SELECT Itemmc, PriceTypeXS, PriceTrace, Lxr, Tel, SJ, Address, J_DueSUM AS j_duesum, VIPType, ItemType, "
                           "JFSum AS JFSUM, J_VIPJE, PriceWarnLowest, PriceWarnCost FROM KhdanEx WHERE ItemBh=:P1"),
            {Sender.asString().trimmed()}, &customer);
    // A code that is not on file changes nothing, so the values already in the bill remain.
    if (customer.IsEmpty())
        return;
    for (int i = 0; i < customer.FieldCount(); ++i) {
        const db::Field &f = customer.fieldAt(i);
        if (db::Field *target = SqlMaster->FindField(f.fieldName()); target && !target->readOnly())
            target->setValue(f.value());
    }
    // Comes after the loop because the price level, PriceTypeXS, has only then been written to the
    // bill.
    followCustomerPriceLevel();
}

void TBillXS::followCustomerPriceLevel()
{
    salesprice::FollowPriceLevel(*this);
}

// A new line inherits from the header: the salesman, where the table has that column, and the
// discount. Changing the header's salesman later does not reach lines that already exist through
// this handler.
void TBillXS::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    if (xs::IsDepay(Name()))
        if (db::Field *f = SqlDetail->FindField(QStringLiteral("IsDepute")))
            f->setValue(true);
    if (Lines.Ywbh)
        Lines.Ywbh.set(Head.Ywbh.text());
    TakeHeaderDiscount();
}

void TBillXS::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    LineLowestPrice.bind(*SqlDetail);
    LinePurchasePrice.bind(*SqlDetail);
    LineGoodsCategory.bind(*SqlDetail);
    LineGoodsPhrases.bind(*SqlDetail);
    LineSerial.bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    if (xs::IsDepure(Name()))
        SqlDetail->NumberValidChars = true;
    QmSelectBoxYwbh2->setFocusControl(DBGridQm1);
}

void TBillXS::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    RagColorName.bind(*SqlRag);
    RagSizeName.bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

// The base sets the columns up first, and the variant then decides which stay. Each column is
// looked up before it is touched, as the grid's layout may lack it. The last line records whether
// bz_xsmx2 is there, for other rules to ask without searching the grid.
void TBillXS::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    const bool depu = xs::IsDepute(Name()) || xs::IsDepure(Name());
    for (const char *f : {"S_DepuFin", "S_DepuUnf", "J_DepuFin", "J_DepuUnf"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnVisible(QLatin1String(f), depu);
    if (LineColumn(QStringLiteral("LinkXSBillNo")))
        SetLineColumnVisible(QStringLiteral("LinkXSBillNo"), xs::IsDepay(Name()));
    vHasXsmx2 = LineColumn(QStringLiteral("bz_xsmx2")) != nullptr;
}

void TBillXS::DBGridQm2QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm2QmSetColumnEvent(Sender);
    // Consignment deliveries and returns list what is settled; the outlets' receipt shows on the distribution forms.
    const bool depu = xs::IsDepute(Name()) || xs::IsDepure(Name());
    // The form name is compared with the distribution form of its own direction: BillPSDepute and
    // BillPSDepure show the receipt column, while BillXS or BillXSDepure matches neither name and
    // does not.
    const bool received = Name().compare(QLatin1String(xs::IsDepute(Name()) ? "BillPSDepute" : "BillPSDepure"),
                                         Qt::CaseInsensitive) == 0;
    for (const auto &[field, shown] : {std::pair{"S_DepuFinSUM", depu}, std::pair{"S_DepuUnfSUM", depu},
                                       std::pair{"IsReceive", received}})
        if (const int c = DBGridQm2->columnOfField(QLatin1String(field)); c >= 0)
            DBGridQm2->setColumnVisible(c, shown);
}

// Brings the controls in line with the current bill. The base goes first, because the read-only
// state it leaves in QmEvent decides whether the customer lock is worked out at all.
void TBillXS::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // 2. the state label
    bool done;
    if (xs::IsDepute(Name()) || xs::IsDepure(Name())) {
        // Rows and the column must both be there before the sum counts. Without this test an empty
        // consignment bill would add up to 0 and be shown as settled.
        const bool any = SqlDetail->Active() && !SqlDetail->IsEmpty() && SqlDetail->FindField(QStringLiteral("S_DepuUnf"));
        done = any && LinesSum(QStringLiteral("S_DepuUnf")) == 0;
    } else {
        // An amount of 100 with 0 unpaid is settled, 100 with 40 unpaid is not, and a bill of 0 is
        // not either, so a bill without lines does not claim to be paid.
        done = Head.J_JEHSSUM.num() != 0 && Head.J_JEWF.num() == 0;
    }
    QmLabelStateEx->setVisible(done && EditPageActive());
    LoadAddressList();
    // 3. a customer with received money or linked lines stays
    const bool readOnly = QmEvent->QmReadOnly;
    if (!readOnly) {
        // A bill not yet saved may already show received money, and its customer can still be
        // changed; the lock by payment starts once the header row is stored.
        bool locked = Head.J_JEFK.num() != 0 && !HeaderIsNewRow();
        // The walk uses the clone so that the user's current line in SqlDetail does not move. It
        // stops at the first line that came from an order or has returned goods, as one is enough
        // to hold the customer.
        if (!locked && SclDetail->Active()) {
            // The lines' clone has the lines' columns.
            fields::Text orderNo{"JHOrderNo"};
            fields::Num returned{"S_THSL"};
            fields::bindAll(*SclDetail, std::tie(orderNo, returned));
            for (SclDetail->First(); !SclDetail->Eof() && !locked; SclDetail->Next())
                locked = !orderNo.isEmpty() || returned.num() != 0;
        }
        DBEditItembh->setReadOnly(locked);
        DBEditItembh->setToolTip(locked ? GetLangText(QStringLiteral("QmBillData_MsgLinkData")) : QString());
        DBEditCkbh->setReadOnly(true);
    }
    // 4.
    QmBtnLinkOrder->setEnabled(!readOnly);
}

// Can only add a reason for read-only, not lift one the base has found. With the option on, a
// stored bill that has received money is closed to editing; a new row is exempt, or it could not
// be saved together with its payment.
void TBillXS::QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly)
{
    TQmBillStock::QmEventCheckReadOnly(Sender, vReadOnly);
    if (!vReadOnly && Session().App.RgEditPayBillXs && SqlMaster->Active() && !SqlMaster->IsEmpty()
        && !HeaderIsNewRow() && Head.J_JEFK.num() != 0)
        vReadOnly = true;
}

// Only hides the label when the browse page comes up. Showing it again is left to
// QmEventUpdateState, which knows whether the bill is settled.
void TBillXS::QmBtnTabSwitchClick(QObject *Sender)
{
    TQmBillStock::QmBtnTabSwitchClick(Sender);
    if (QmLabelStateEx->isVisible() && !EditPageActive())
        QmLabelStateEx->hide();
}

// Gives the discount label a click and its editor a double click. Both events end here and are not
// passed on. Errors are shown on the spot, since Qt does not allow exceptions to leave an event
// handler.
bool TBillXS::eventFilter(QObject *watched, QEvent *event)
{
    const bool labelClick = watched == QmLabelzk && event->type() == QEvent::MouseButtonRelease;
    const bool zkDblClick = watched == DBNUmberEditQmzk && event->type() == QEvent::MouseButtonDblClick;
    if (labelClick || zkDblClick) {
        try {
            if (labelClick)
                QmLabelzkClick(QmLabelzk);
            else
                DBNUmberEditQmzkDblClick(DBNUmberEditQmzk);
        } catch (...) {
            ShowApplicationException(std::current_exception());
        }
        return true;
    }
    // Unlike the clicks, the loss of focus is passed on after the handler, because the editor
    // needs it to finish its own input and emit editingFinished.
    if (watched == DBNUmberEditQmzk && event->type() == QEvent::FocusOut)
        DBNUmberEditQmzkExit(DBNUmberEditQmzk);
    return TQmBillStock::eventFilter(watched, event);
}

bool TBillXS::lineWasInserted() const
{
    // True for a line added since the bill was last read or applied; a stored line that was merely
    // edited has another status.
    return SqlDetail->UpdateStatus() == db::UpdateStatus::Inserted;
}
