// The purchase return: refund type and settlement, line locks of lines taken
// from receipts, the supplier kept once a line is linked, and the link itself.

#include "trade/BillJHTHFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "trade/BillLineLink.h"
#include "trade/BillRefund.h"
#include "trade/PayLastVariables.h"
#include "trade/PurchaseForms.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using X = TBillJHTH;
using kit::into;
using kit::plain;

// Widgets that FormShow, the refund helper or the transport picker work with are kept in members
// through into. The plain labels leave no pointer, so code that wants to hide one has to change
// its row first.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelNoType", "退款类型", into<&X::QmLabelNoType>, "DBComboBoxNoType", into<&X::DBComboBoxNoType>, "notype", 1, 150},
    {"QmLabelFkfs", "结算方式", into<&X::QmLabelFkfs>, "DBLookupBoxFkfs", into<&X::DBLookupBoxFkfs>, "fkfs", 1, 110},
    {"QmLabelAccName", "结算帐户", into<&X::QmLabelAccName>, "DBLookupBoxAccname", into<&X::DBLookupBoxAccname>, "AccName", 1, 120},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelTransportType", "运输方式", into<&X::QmLabelTransportType>, "DBComboBoxTransportType",
     into<&X::DBComboBoxTransportType>, "TransportType", 2, 100},
    {"QmLabelTransportItembh", "运输单位", into<&X::QmLabelTransportItembh>, "DBEditQmTransportItembh",
     into<&X::DBEditQmTransportItembh>, "TransportItembh", 2, 120},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditQmNoteCode", into<&X::DBEditQmNoteCode>, "notecode", 2, 120},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 120, kit::Display},
};

// The order matters: FormShow hides the first entry when purchase amounts are hidden, so the row
// of j_jehssum has to stay on top. A row put before it would be hidden in its place and leave the
// bill's amount on show.
const kit::FieldRow<X> kAmounts[] = {
    {"QmLabelJEHSSUM", "本单金额", plain<QLabel>, "DBEditJEHSSUM", into<&X::DBEditJEHSSUM>, "j_jehssum", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelJEFK", "已付金额", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "j_jefk", 0, 100, kit::Display},
    {"QmLabelJEWF", "未付金额", plain<QLabel>, "DBEditJEWF", into<&X::DBEditJEWF>, "j_jeWF", 0, 100, kit::Display | kit::Bold},
    {"QmLabelJELosSUM", "优惠金额", plain<QLabel>, "DBEditJELosSUM", plain<TDBEditQm>, "j_jeLOSSUM", 0, 100, kit::Display},
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "调进货单", into<&X::QmBtnLinkBill>},
};

// The picker offers only GysdanEx records of ItemType 4 and fills TransportItembh.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxTransportItembh", &X::QmSelectBoxTransportItembh, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect",
     "TransportItembh", "(ItemType=4)"},
};

// A receipt line JHTHSELECTJH offers: what it received and what of it went back.
struct ReceiptLine
{
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_THSL{"S_THSL"};
    fields::Num S_THSLUnit{"S_THSLUnit"};

    // Binds the four quantities to the row by field name, so the row has to come from a query that
    // carries them.
    explicit ReceiptLine(const db::DataSet &row) { fields::bindAll(row, std::tie(S_SL, S_SLUnit, S_THSL, S_THSLUnit)); }
};

// How a receipt line becomes a return line. A pair names the receipt's field and then the line's
// field, while a single name is the same on both sides. LinkGuid, taken from IdenGuid, is what
// LinkReceiptLines later compares to find a receipt line already on the bill, and LinkBillNo is
// what marks a line as linked.
const billlink::Link kReceiptLink = {
    "JHTHSELECTJH",
    {{"BillNo", "LinkBillNo"}, {"UseNo", "LinkUseNo"}, {"IdenGuid", "LinkGuid"}},
    {{"S_SLText"}, {"Scpc"}, {"Scpc2"}, {"SCDate"}, {"BZDate"}, {"Gifts"}, {"TaxRate"}, {"HpLen"}, {"HpWidth"},
     {"HpHeight"}, {"HpDensity"}, {"HpArea"}, {"HpVolume"}, {"HpWeight"}, {"JHOrderNo", "LinkOrderBillNo"},
     {"JHOrderUseNo", "LinkOrderUseNo"}, {"JHOrderID", "LinkOrderGuid"}},
    "BZ_JHMX",
    "BZ_JHTHMX",
    "S_SLUnit",
    [](const db::DataSet &row) {
        // The quantity offered is what has not gone back yet: 10 received and 3 returned give 7.
        // Both figures are the Unit ones, to match the S_SLUnit field named above.
        const ReceiptLine r(row);
        return r.S_SLUnit.num() - r.S_THSLUnit.num();
    },
    [](const db::DataSet &row) {
        // A line returned in full is passed over: 10 of 10 is skipped, 9 of 10 is not. A line that
        // received 0 is skipped as well, because 0 >= 0 holds.
        const ReceiptLine r(row);
        return r.S_THSL.num() >= r.S_SL.num();
    },
    "LinkUseNo",
    "BillJhOrderLinkThsl",
};

}  // namespace

TBillJHTH::TBillJHTH(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJHTH"));
    setWindowTitle(QStringLiteral("采购退货单"));
    UseBillTables(QStringLiteral("JHTH"), Partner::Supplier);
}

// Defaulted in this file, where BillRefund.h makes the type held by m_refund complete.
TBillJHTH::~TBillJHTH() = default;

void TBillJHTH::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("供应商&G"));
    QmLabelCkmc->setText(QStringLiteral("退出仓库&I"));
    QmLabelQryItemBh->setText(QStringLiteral("供应商"));
    // The built footer rows are kept because FormShow needs the label and editor of the first one.
    m_amounts = kit::Build(*this, BillPlaces(), {.header = kHeader,
                                                       .footer = kAmounts,
                                                       .buttons = kButtons,
                                                       .menuName = nullptr,
                                                       .menu = nullptr,
                                                       .menuItems = {},
                                                       .lookups = kLookups}).footer;
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("结算完毕"));
    // Created after kit::Build, since Bind takes the combo, the lookups and their labels that it
    // made. The handlers from FormCreate onwards call m_refund without a null test, so SetupUi has
    // to run before them.
    m_refund = std::make_unique<BillRefund>(*this);
    m_refund->Bind(DBComboBoxNoType, QStringLiteral("供应商退现款;退款待冲减应付;退款冲减应付(仅为兼容保留)"), DBLookupBoxFkfs, QmLabelFkfs, DBLookupBoxAccname, QmLabelAccName,
                   [this](QObject *sender) { DBComboBoxNoTypeChange(sender); },
                   [this](QObject *sender) { DBLookupBoxFkfsChange(sender); });
    QmBtnLinkBill->OnClick = [this](QObject *sender) { QmBtnLinkBillClick(sender); };
    QmSelectBoxTransportItembh->setFocusControl(DBEditQmTransportItembh);
    // Gives each colour/size row its chance to find the matching receipt row just before it is
    // stored.
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

// The lists, options and rights are read before the base call, so that a bill it opens or starts
// already finds PiDeThType, the price right and the cash method in place.
void TBillJHTH::FormCreate(QObject *Sender)
{
    m_refund->OpenLists();
    QmBillJhPriceZero = HasPriceZeroRight();
    PiDeThType = Session().OptionInt(QStringLiteral("DeThType"));
    PiBillJhOrderLinkThsl = Session().OptionBool(QStringLiteral("BillJhOrderLinkThsl"));
    PiQmBillUseTransport = Session().OptionBool(QStringLiteral("QmBillUseTransport"));
    m_refund->cashMethod = Session().App.QmDeJhFkfs;
    KeepGoodsCategory(Session().App.PIBillJHPayHPType);
    TQmBillStock::FormCreate(Sender);
    // Set after the base call, so nothing done there can override it.
    Features().FCalcQtyMustPositive = true;
}

void TBillJHTH::FormShow(QObject *Sender)
{
    TQmBillStock::FormShow(Sender);
    QmLabelzk->setVisible(Session().App.PiBillJHDiscount);
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
    // The bill's amount disappears with its label, while the debt editor stays in place but loses
    // its data field and so shows no figure.
    if (Session().App.PrHideJHAmount) {
        m_amounts.front().label->hide();
        m_amounts.front().editor->hide();
        DBEditDue->setDataField(QString());
    }
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTransportType, DBComboBoxTransportType, QmLabelTransportItembh,
                                                       DBEditQmTransportItembh})
        w->setVisible(PiQmBillUseTransport);
    // Loaded only when the transport fields are shown; otherwise the combo is hidden and needs no
    // list.
    if (PiQmBillUseTransport)
        LoadTransportTypes(DBComboBoxTransportType, nullptr);
}

void TBillJHTH::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // Runs after the base has filled the new header, so the default refund type PiDeThType is
    // applied on top of its values.
    m_refund->NewHeader(PiDeThType);
}

void TBillJHTH::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler, which may set off events that read Head.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillJHTH::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillJHTH::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // A new line takes the header's refund type as it is at that moment.
    if (Lines.NoType)
        Lines.NoType.set(Head.NoType.integer());
    TakeHeaderDiscount();
}

void TBillJHTH::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    // A scroll can arrive while the dataset is closed or before the grid exists; the line's fields
    // can't be read then.
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    const bool linked = !Lines.LinkBillNo.isEmpty();
    // These four were copied from the receipt by kReceiptLink, so on a linked line they are locked
    // to keep batch and dates in step with it. A line without LinkBillNo leaves them open.
    LockLinkedLine(linked, {"Scpc", "Scpc2", "SCDate", "BZDate"}, false);
}

QString TBillJHTH::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    // Added to the base's own condition. In SQL a supplier with a null ItemType drops out as well,
    // since a comparison with null is not true.
    return JoinConditions(TQmBillStock::QmSelectBoxMasterGetWhereEx(Sender), QStringLiteral("GysdanEx.ItemType<>6"));
}

void TBillJHTH::DBComboBoxNoTypeChange(QObject *)
{
    m_refund->TypeChosen();
}

void TBillJHTH::DBLookupBoxFkfsChange(QObject *Sender)
{
    // The flag is true when the call comes from something other than the lookup box itself.
    m_refund->MethodChosen(Sender != DBLookupBoxFkfs);
}

void TBillJHTH::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    // After the base, so the refund totals work from freshly summed lines.
    m_refund->Totals();
}

void TBillJHTH::BillEventBillGetPrice(QObject *Sender)
{
    // With the flag set no price is looked up at all, so the line keeps the price it has.
    if (!QmBillJhPriceZero)
        TQmBillStock::BillEventBillGetPrice(Sender);
}

void TBillJHTH::QmBtnSaveClick(QObject *Sender)
{
    // Pending edits are posted first so that the refund check sees what was just typed, and the
    // check comes before the base starts saving.
    PostPendingEdits();
    m_refund->CheckAtSave();
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillJHTH::QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly)
{
    TQmBillStock::QmEventCheckReadOnly(Sender, vReadOnly);
    // Whether the refund is settled is asked only when there is a record to judge.
    if (SqlMaster->Active() && !SqlMaster->IsEmpty())
        QmLabelStateEx->setVisible(m_refund->Settled());
}

void TBillJHTH::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    QmBtnLinkBill->setEnabled(!QmEvent->QmReadOnly);
    // 1. - 3. the hint of linked lines goes to the status bar too
    if (m_refund->ShowState(QmLabelStateEx, DBEditItembh, QmEvent->QmReadOnly, "LinkBillNo"))
        ShowStatusText(DBEditItembh->toolTip());
    // 5.
    HidePurchaseMoney(QmBillJhPriceZero);
}

void TBillJHTH::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    // The report's last-debt figures get this bill's effect: a return of 200 passes -200 for
    // refund types above 0, since it reduces what is owed, and 0 for type 0.
    const double jewf = Head.NoType.integer() > 0 ? -Head.J_JEHSSUM.num() : 0.0;
    SetPayLastVariables(Services().Report(), "GetJHPayLast", *SqlMaster, jewf);
}

void TBillJHTH::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    // The column can be missing from the grid, hence the test on the pointer.
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJGGXH")))
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // Done after the base has set up the columns, as the pickers hang on them.
    if (QmBillJhPriceZero)
        DropPricePickers();
}

void TBillJHTH::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    billlink::NewRagRow(*this, "LinkBillNo", "LinkGuid");
}

void TBillJHTH::SqlRagBeforePost(db::DataSet &)
{
    // The row is searched by its receipt line, colour and size. That has to wait until posting,
    // because a newly added row does not have its colour and size yet.
    billlink::FindRagSource(*this, "Select IdenGuid From JHRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3", "LinkGuid");
}

// Appends the chosen receipt lines to the return, leaving out those already on it and those
// returned in full. With noQuantity set, that wish is passed on to AppendLines.
int TBillJHTH::LinkReceiptLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    // A local copy, because the shared rule is constant and the extended skip needs this bill. The
    // captured pointer is used only during the call below.
    billlink::Link link = kReceiptLink;
    link.skip = [this](const db::DataSet &row) {
        billtables::JHMx receiptLine;
        receiptLine.Bind(row);
        // The bill's own lines are checked first by LinkGuid, so opening the dialog again and
        // choosing the same receipt line adds no second one.
        return billlink::AnyLineHolds(*SclDetail, "LinkGuid", receiptLine.IdenGuid.text())
               || kReceiptLink.skip(row);
    };
    return billlink::AppendLines(*this, rows, chosen, link, noQuantity);
}

void TBillJHTH::QmBtnLinkBillClick(QObject *Sender)
{
    // The supplier has to be chosen first, since the dialog lists only that supplier's receipts.
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    TSelectForm *dialog = billlink::ChooseRows(Sender, kReceiptLink, QStringLiteral("JH.ItemBh=") + SQLQuote(Head.ItemBh.text()));
    if (!dialog)
        return;
    // The check box is looked up by name; if the dialog has none, quantities are taken over.
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    LinkReceiptLines(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    // Called by hand so that the current line's locks and the form's state reflect the new links,
    // even if no scroll event followed.
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}
