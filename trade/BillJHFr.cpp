// The purchase receipt: its header editors, due date, unpaid amount, goods
// category, the check of lines without an order, column locks and state,
// its pricing and its links to orders and bills of materials.

#include "trade/BillJHFr.h"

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
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillLineLink.h"
#include "trade/PayLastVariables.h"
#include "trade/PurchaseForms.h"
#include "trade/PurchaseRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

namespace {

using X = TBillJH;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelJHType", "进货类型", into<&X::QmLabelJHType>, "DBComboBoxJHType", into<&X::DBComboBoxJHType>, "JhType", 1, 100},
    {"QmLabelFkDay", "付款期限", plain<QLabel>, "DBDATETimeEditFkDay", into<&X::DBDATETimeEditFkDay>, "fkDay", 1, 110},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditQm6", into<&X::DBEditQm6>, "NoteCode", 1, 120},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 120, kit::Display},
};

// SetupUi keeps the label and editor pairs built from this table in m_amounts, and FormShow hides
// them together when purchase amounts are not to be seen. A row added here is hidden with them.
const kit::FieldRow<X> kAmounts[] = {
    {"QmLabelJEHSSUM", "本单金额", plain<QLabel>, "DBEditJ_JEHSSUM", into<&X::DBEditJ_JEHSSUM>, "j_jeHSSUM", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelJEWF", "未付款", plain<QLabel>, "DBEditJ_JEWF", into<&X::DBEditJ_JEWF>, "j_jeWF", 0, 100, kit::Display | kit::Bold},
    {"QmLabelJEFK", "已付款", plain<QLabel>, "DBEditJ_JEFK", into<&X::DBEditJ_JEFK>, "j_jefk", 0, 100, kit::Display},
    {"QmLabelJELosSUM", "优惠金额", plain<QLabel>, "DBEditJ_JELosSUM", into<&X::DBEditJ_JELosSUM>, "j_jeLOSSUM", 0, 100,
     kit::Display},
};

// Built apart from kAmounts, so the price type is not in m_amounts and stays visible when the
// amounts are hidden.
const kit::FieldRow<X> kPriceType[] = {
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "关联订单", into<&X::QmBtnLinkBill>},
    {"QmBtnLinkBOM", "导入BOM", into<&X::QmBtnLinkBOM>},
};

const kit::FieldRow<X> kBrowseFilters[] = {
    {"QmLabelQyJHType", "进货类型", plain<QLabel>, "DBComboBoxQyJHType", into<&X::DBComboBoxQyJHType>, nullptr},
    {"QmLabelQryYwbh", "经手人&Y", plain<QLabel>, "DBLookupComboboxQryYwbh", into<&X::DBLookupComboboxQryYwbh>, nullptr},
};

const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtnExpBillXS", "导出至销售出货单", into<&X::QmBtnExpBillXS>},
    {"QmBtnExpBillPSRein", "导出至配货出仓单", into<&X::QmBtnExpBillPSRein>},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxJHOrder", &X::QmSelectBoxJHOrder, "JHOrder", "BillNo", "UseNo", "JHSelectOrder", ""},
};

// An order line the link dialog offers.
billtables::JHOrderMx orderLine(const db::DataSet &row)
{
    billtables::JHOrderMx o;
    o.Bind(row);
    return o;
}

// How an order line becomes a receipt line. A pair names the order's column and then the
// receipt's, as IdenGuid goes into JHOrderID; a single name serves both sides. JHOrderID is what
// later tells that an order line is already on the bill.
const billlink::Link kOrderLink = {
    "JHSelectOrder",
    {{"IdenGuid", "JHOrderID"}, {"BillNo", "JHOrderNo"}, {"UseNo", "JHOrderUseno"}, {"Scpc"}, {"Scpc2"}},
    {{"Gifts"}, {"HpLen"}, {"HpWidth"}, {"HpHeight"}, {"HpDensity"}, {"HpArea"}, {"HpVolume"}, {"HpWeight"},
     {"TaxRate"}, {"S_SLText"}},
    "BZ_JHOrderMx",
    "BZ_JHMX",
    "S_SLUnit",
    [](const db::DataSet &row) {
        // What the order line has left: an S_SLUnit of 10 with an S_JHSLUnit of 4 gives 6.
        const billtables::JHOrderMx o = orderLine(row);
        return o.S_SLUnit.num() - o.S_JHSLUnit.num();
    },
    [](const db::DataSet &row) {
        // The same two line conditions stand in OrderLinkCondition, so a change to one belongs in
        // the other too. LinkOrderLines adds a further test in its own copy of the link.
        const billtables::JHOrderMx o = orderLine(row);
        return o.MxRunEnd.flag() || o.S_JHNotSL.num() <= 0;
    },
    "JHOrderUseno",
};

bool listed(const TQmModulePower *power, const fields::Handle &field)
{
    // Without a power record no column counts as listed, and a lock then rests on the state of the
    // line alone.
    return power && InSemicolonList(power->acReadOnlyMx, field.name());
}

}  // namespace

TBillJH::TBillJH(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJH"));
    setWindowTitle(QStringLiteral("采购进货单"));
    UseBillTables(QStringLiteral("JH"), Partner::Supplier);
}

void TBillJH::SetupUi()
{
    // The base goes first because the captions below are set on labels it has made.
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("供应商&G"));
    QmLabelCkmc->setText(QStringLiteral("进货仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("供应商"));
    const kit::Places places = BillPlaces();
    m_amounts = kit::Build(*this, places, {.header = kHeader, .footer = kAmounts, .buttons = kButtons, .menuName = nullptr, .menu = nullptr, .menuItems = {}, .lookups = kLookups}).footer;
    kit::Fields(*this, kPriceType, places.footer, places.source);
    kit::Fields(*this, kBrowseFilters, BrowsePlace(), nullptr);
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    QmLabelPayState = AddTitleLabel("QmLabelPayState", QStringLiteral("付款完毕"));
    // The button and lookup members are filled by the build calls above, so handlers can be
    // attached only from here on.
    QmBtnLinkBill->OnClick = [this](QObject *sender) { QmBtnLinkBillClick(sender); };
    QmBtnLinkBOM->OnClick = [this](QObject *sender) { QmBtnLinkBOMClick(sender); };
    QmBtnExpBillXS->OnClick = [this](QObject *sender) { QmBtnExpBillXSClick(sender); };
    QmSelectBoxJHOrder->OnGetParamValue = [this](const QString &param) { return QmSelectBoxJHOrderGetParamValue(param); };
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillJH::FormCreate(QObject *Sender)
{
    PiBillJHLinkCkbh = Session().OptionBool(QStringLiteral("BillJHLinkCkbh"));
    PiQmBillJHLinkOrderPrice = Session().OptionBool(QStringLiteral("QmBillJHLinkOrderPrice"));
    PiQmBillJHPriceWarn = Session().OptionBool(QStringLiteral("QmBillJHPriceWarn"));
    // A default supplier is optional: if the query fails the code stays empty, SqlMasterNewRecord
    // then leaves the supplier blank, and the window still opens.
    try {
        QmDefaItembh = GetSQLValue(QStringLiteral("select Top 1 Itembh  from Gysdan  where  DefaId =1"), QStringLiteral("ItemBh")).toString();
    } catch (const std::exception &) {
        QmDefaItembh.clear();
    }
    LoadPurchaseTypes(DBComboBoxJHType, DBComboBoxQyJHType);
    // The price warning in SqlDetailFieldValidate reads these three goods prices from the line, so
    // dropping a name here takes its price away from that check.
    AddKeptFields(*SqlDetail, "D_SJ0;D_XSPrice;D_CxPrice;");
    KeepGoodsCategory(Session().App.PIBillJHPayHPType);
    TQmBillStock::FormCreate(Sender);
    ListHandlers(DBLookupComboboxQryYwbh);
}

void TBillJH::FormShow(QObject *Sender)
{
    PiQmBillCheckBarcode = Session().OptionBool(QStringLiteral("QmBillCheckBarcode"));
    PiBillJHLinkJHOrderCheck = qint16(Session().OptionInt(QStringLiteral("BillJHLinkJHOrderCheck")));
    // This right steers three places: BillEventBillGetPrice skips the base's pricing, the grid
    // loses its price pickers, and QmEventUpdateState passes it on to HidePurchaseMoney.
    QmBillJhPriceZero = HasPriceZeroRight();
    QmLabelzk->setVisible(Session().App.PiBillJHDiscount);
    // isVisibleTo asks whether the label would show once the window does. isVisible would answer
    // false while the window is not yet on screen, and hide the editor whatever the option says.
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
    TQmBillStock::FormShow(Sender);
    if (Session().App.PrHideJHAmount) {
        for (const kit::Pair &amount : m_amounts) {
            amount.label->hide();
            amount.editor->hide();
        }
        // The amount owed is not among m_amounts, so it is cut off from its column instead of
        // being hidden.
        DBEditDue->setDataField(QString());
    }
    // The button comes with kBrowseButtons but is not wanted on this window. The pointer is
    // cleared because FormShow can run again, and deleting null does nothing.
    delete QmBtnExpBillPSRein;
    QmBtnExpBillPSRein = nullptr;
}

void TBillJH::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // The due date starts as the bill date; CalcDueDate replaces it once there is a supplier and
    // the bill date changes.
    if (Head.FkDay)
        Head.FkDay.set(Head.NDate.date());
    // As if typed, so that the partner lookup fills the supplier's fields.
    if (!QmDefaItembh.isEmpty())
        Head.ItemBh->setText(QmDefaItembh);
}

void TBillJH::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound ahead of the base's handler, so that whatever it sets off finds Head on the fields of
    // the dataset just opened.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    if (db::Field *rate = Head.TaxRate.field())
        rate->OnGetText = [this](db::Field &f, QString &text, bool) { text = TaxRateGetText(f); };
}

QString TBillJH::TaxRateGetText(const db::Field &field) const
{
    const QString stored = field.displayText();
    // While the rate is typed it shows as it is.
    const QWidget *focus = QApplication::focusWidget();
    // The rate can be typed in two places: the header's own editor, or the grid while its tax rate
    // column is selected.
    const bool typing = focus == DBEditTaxRate
                        || (focus == DBGridQm1 && DBGridQm1->selectedField()
                            && fields::same(DBGridQm1->selectedField()->fieldName(), Lines.TaxRate.name()));
    // While controls are disabled the program is at work and not the user, so the formatted text
    // is given even if the focus is on the rate.
    if (typing && !SqlMaster->ControlsDisabled())
        return stored;
    // The tax type's key gives its place in the combo box, and that place the caption used for the
    // display. A type the list does not know gives -1, and the rate shows as stored.
    const int at = DBComboBoxTaxType->KeyItems.indexOf(QString::number(Head.TaxType.integer()));
    if (at < 0)
        return stored;
    return jh::TaxRateDisplay(DBComboBoxTaxType->itemText(at), field.asFloat(), field.isNull());
}

void TBillJH::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    // Only a change of the bill date goes on from here. The due date first takes the new date as
    // it is, and with a supplier present CalcDueDate then works it out from the payment terms, so
    // the order of the two steps matters.
    if (!Head.NDate.is(Sender))
        return;
    if (Head.FkDay)
        Head.FkDay.setValue(Sender.value());
    if (!Head.ItemBh.isEmpty())
        CalcDueDate();
}

void TBillJH::CalcDueDate()
{
    const QDateTime billDate = Head.NDate.dateTime();
    // The settlement day is kept as a number; a date column gives its day.
    const db::Variant day = Head.CheckOutDate.value();
    // Three forms come down to one number: null gives 0, a date of 25 March gives 25, and a number
    // stays as it is.
    const int settlementDay = day.isNull() ? 0 : day.type() == db::VarType::DateTime ? day.toQDate().day() : day.toInt();
    const std::optional<QDateTime> due = jh::DueDate(billDate, Head.CheckOutType.integer(), Head.CheckOutDay.integer(), settlementDay);
    // The raised message has to leave the method here, since the value is read below without
    // another test.
    if (!due)
        RaiseMsg(QStringLiteral("@") + QStringLiteral("无效的日期"));
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.FkDay.set(*due);
}

void TBillJH::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // The base sets up the new line first, so the header's discount goes onto a line that is ready
    // for it.
    TakeHeaderDiscount();
}

void TBillJH::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // The price warning runs when a price is validated.
    SqlDetail->SetFieldDefaultEvent(Lines.D_DJ.name(), true);
}

void TBillJH::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // The locks are worked out anew each time the current line changes. Each call passes false as
    // well as true, which is how a column opens again when the cursor leaves a linked line.
    const bool linked = !Lines.JHOrderNo.isEmpty();
    const bool returnedQty = Lines.S_THSL.num() != 0;
    const TQmModulePower *power = FPower;
    const auto &L = Lines;
    // A column the grid does not have is skipped. A column in the power's read-only list stays
    // locked even where the line itself would free it.
    auto lock = [this, power](const fields::Handle &f, bool locked) {
        if (LineColumn(f.name()))
            SetLineColumnReadOnly(f.name(), locked || listed(power, f));
    };
    // With this option the order's price holds, so the discount, price and amount columns of a
    // linked line are closed together: any of them left open could change what is paid.
    if (PiQmBillJHLinkOrderPrice)
        for (const fields::Handle *f : {&L.ZK, &L.D_DJ, &L.D_DJTax, &L.D_DJZK, &L.J_JE, &L.J_JEZK})
            lock(*f, linked);
    // A line without an order but with an S_THSL of 2 locks the goods, the unit, Scpc and Scpc2. A
    // line from an order with no returned quantity locks the goods and unit only. Without multiple
    // units the unit is locked in either case.
    const bool returned = linked || returnedQty;
    const bool multiUnit = Session().App.PiMultiUnit;
    lock(L.Hpbh, returned);
    lock(L.HpUnitName, returned || !multiUnit);
    for (const fields::Handle *f : {&L.Scpc, &L.Scpc2})
        lock(*f, returnedQty);
}

void TBillJH::SqlDetailFieldValidate(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldValidate(Sender);
    if (!PiQmBillJHPriceWarn || !Lines.D_DJ.is(Sender))
        return;
    // A price set by an import or another window is not questioned.
    const QWidget *active = QApplication::activeWindow();
    // Prices are questioned while this window is active, or a form of class TSelectItem; with
    // another window active, or none, the check ends here.
    const auto *form = qobject_cast<const TQmForm *>(active);
    if (active != window() && !(form && form->InheritsFrom(QStringLiteral("TSelectItem"))))
        return;
    // The goods' prices the lines keep beside their own columns.
    auto reference = [this](const char *name) { return fields::num(*SqlDetail, name); };
    // The message only warns: nothing is thrown, so the price stands as entered.
    const QString text = jh::PriceWarning(Sender.asFloat(), reference("D_SJ0"), reference("D_XSPrice"), reference("D_CxPrice"));
    if (!text.isEmpty())
        MsgBox(QStringLiteral("@") + text, ui::MB_ICONERROR);
}

void TBillJH::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    // Read after the base has run, because J_JEHSSUM is one of the totals it brings up to date.
    const double unpaid = jh::Unpaid(Head.J_JEHSSUM.num(), Head.J_JELosSUM.num(), Head.J_JETH.num(), Head.J_JEFK.num());
    // Written only when it differs, so that a recount with the same result does not turn a bill
    // that is merely being viewed into an edited one.
    if (Head.J_JEWF.num() != unpaid) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        Head.J_JEWF.set(unpaid);
    }
}

void TBillJH::BillEventBillCheckDetail(QObject *Sender)
{
    TQmBillStock::BillEventBillCheckDetail(Sender);
    // Lines already stored are left alone, as are lines that carry an order number; only a new
    // line without one is checked.
    if (SqlDetail->UpdateStatus() != db::UpdateStatus::Inserted || !Lines.JHOrderNo.isEmpty())
        return;
    const QString code = Lines.Hpbh.text();
    switch (jh::UnlinkedCheckOf(PiBillJHLinkJHOrderCheck)) {
    case jh::UnlinkedCheck::None:
        return;
    case jh::UnlinkedCheck::Refuse:
        // The raised message leaves the method, so this case does not run on into the next.
        RaiseMsgFmt(QStringLiteral("#BillJH_QmBtnSaveClick1"), {Caption()});
    case jh::UnlinkedCheck::AskOnce:
        // Nothing is asked yet. Codes are gathered with commas, so lines A1 and B2 leave "A1,B2"
        // for the single question in BillEventBillSaveBefore.
        PiBillJHLinkJHOrderCheckHpbh += (PiBillJHLinkJHOrderCheckHpbh.isEmpty() ? QString() : QStringLiteral(",")) + code;
        return;
    case jh::UnlinkedCheck::AskEach:
        // Any answer but yes throws EAbort, which breaks off the check and the step that called
        // it.
        if (MsgBoxFmt(QStringLiteral("@%s没有关联订单，是否继续？"), {code}, ui::MB_YESNO) != ui::IDYES)
            throw ui::EAbort();
        return;
    }
}

void TBillJH::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillStock::BillEventBillSaveBefore(Sender);
    // One question covers the codes gathered by BillEventBillCheckDetail. The list is empty unless
    // the AskOnce setting filled it, and then the save goes on without asking.
    if (!PiBillJHLinkJHOrderCheckHpbh.isEmpty()
        && MsgBoxFmt(QStringLiteral("@%s \r没有关联订单，是否继续？"), {PiBillJHLinkJHOrderCheckHpbh},
                     ui::MB_YESNO | ui::MB_ICONQUESTION)
               != ui::IDYES)
        throw ui::EAbort();
}

void TBillJH::BillEventBillGetPrice(QObject *Sender)
{
    // Finds the last price paid for the same goods in the same unit, whoever the supplier was.
    // This bill itself, bills with a number not below its own and lines priced at zero are left
    // out; the newest bill date wins, then the later row.
    TDataSetQm last(nullptr, QStringLiteral("LastPurchase"));
    OpenSQL(QStringLiteral("SELECT TOP 1 JH.BillNo, JH.Ywbh, JHMX.D_DJ From JH INNER JOIN JHMX ON JH.IdenGuid=JHMX.BillGuid \r\n"
                           "Where JHMX.D_DJ>0 and JH.IdenGuid<>:P1 and JH.BillNo<:P2 and JHMX.Hpbh=:P3 and JHMX.HpUnitName=:P4\r\n"
                           "Order by JH.NDate Desc,JH.IdenCol Desc,JHMX.IdenCol Desc "),
            {Head.IdenGuid.text(), Head.BillNo.text(), Lines.Hpbh.text(), Lines.HpUnitName.text()}, &last);
    // TOP 1 gives one row or none. With none, the line keeps whatever last price and bill number
    // it had.
    if (last.RecordCount() == 1) {
        // The query's own columns: the bill number and price of that purchase.
        fields::Text billNo{"BillNo"};
        fields::Num price{"D_DJ"};
        billNo.bind(last);
        price.bind(last);
        if (Lines.D_DJLast)
            Lines.D_DJLast.set(price.num());
        if (db::Field *f = SqlDetail->FindField(QStringLiteral("LastJHBillNo")))
            f->setValue(db::Variant(billNo.text()));
    }
    // The last purchase is noted on the line in any case; only the pricing itself is left out for
    // users with the price-zero right.
    if (!QmBillJhPriceZero)
        TQmBillStock::BillEventBillGetPrice(Sender);
}

void TBillJH::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJGGXH")))
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The last purchase price tells the cost, so the column follows the right to view cost prices
    // and not the grid's saved layout.
    if (LineColumn(Lines.D_DJLast.name()))
        SetLineColumnVisible(Lines.D_DJLast.name(), Session().App.PrViewCostPrice);
    if (QmBillJhPriceZero)
        DropPricePickers();
}

void TBillJH::QmBtnSaveClick(QObject *Sender)
{
    // The order matters: edits are posted, then the list is emptied, then the base saves. Codes
    // left from a save that was broken off would otherwise show up again in the next question.
    PostPendingEdits();
    PiBillJHLinkJHOrderCheckHpbh.clear();
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillJH::QmBtnTabSwitchClick(QObject *Sender)
{
    TQmBillStock::QmBtnTabSwitchClick(Sender);
    // This only hides the label when the edit page is left; showing it again is up to
    // QmEventUpdateState.
    if (QmLabelPayState->isVisible() && !EditPageActive())
        QmLabelPayState->hide();
}

void TBillJH::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    const bool readOnly = QmEvent->QmReadOnly;
    // 1.
    QmBtnLinkBill->setEnabled(!readOnly);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // 2.
    QmLabelPayState->setVisible(SqlMaster->State() != db::DataSetState::Insert && EditPageActive()
                                && Head.J_JEHSSUM.num() != 0 && Head.J_JEWF.num() == 0);
    // 3. lines taken from orders, returned goods or a payment keep the supplier
    LockPartner(false);
    if (!readOnly) {
        // The test below ignores the row it is given and reads through these handles, so they must
        // be bound to the dataset AnyLine walks, SclDetail, and not to SqlDetail.
        billtables::JHMx line;
        line.Bind(*SclDetail);
        // A payment settles the matter by itself; the lines are gone through only while J_JEFK is
        // 0.
        const bool locked = Head.J_JEFK.num() != 0 || AnyLine([&line](const db::DataSet &) {
            return !line.JHOrderNo.isEmpty() || line.S_THSL.num() != 0;
        });
        LockPartner(locked);
        // With this option orders are chosen by warehouse as well, so changing it later would no
        // longer fit the lines already linked.
        if (PiBillJHLinkCkbh)
            DBEditCkbh->setReadOnly(locked);
    }
    // 4.
    HidePurchaseMoney(QmBillJhPriceZero);
}

void TBillJH::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    SetPayLastVariables(Services().Report(), "GetJHPayLast", *SqlMaster, Head.J_JEHSSUM.num());
}

QString TBillJH::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmQueryExpGetWhereEx(Sender);
    if (!BrowseNarrowed(Sender))
        return where;
    // The two filter calls register their conditions themselves, which is why the text returned is
    // still the base's.
    FilterEquals("JH.JHType", DBComboBoxQyJHType->currentText().trimmed());
    FilterByHandler(DBLookupComboboxQryYwbh);
    return where;
}

db::Variant TBillJH::QmSelectBoxJHOrderGetParamValue(const QString &vParam)
{
    // The order lookup asks for its parameters by name. The warehouse is the one answered here;
    // other names get an empty string.
    if (fields::same(vParam, Head.Ckbh.name()))
        return db::Variant(Head.Ckbh.text());
    return db::Variant(QString());
}

QString TBillJH::OrderLinkCondition() const
{
    // Orders of this supplier that are neither cancelled nor ended, and of those the lines with a
    // quantity still open. The supplier code is quoted because it goes into the text of the query.
    QString where = QStringLiteral("JHOrder.ItemBh=%1 and JHOrder.RunCancel=0 and JHOrder.Runend=0 and JHOrderMx.MxRunEnd=0 and "
                                   "JHOrderMx.S_JHNotSL>0")
                        .arg(SQLQuote(Head.ItemBh.text()));
    if (PiBillJHLinkCkbh)
        where = QStringLiteral("JHOrder.Ckbh=") + SQLQuote(Head.Ckbh.text())
                + QStringLiteral(" and ") + where;
    return where;
}

int TBillJH::LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    // The header takes what is empty from the order.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // What the user has already entered stays: a value is taken only into an empty field, and only
    // when the order has one. A column missing on either side is passed over.
    auto fillEmpty = [](const fields::Handle &field, const fields::Handle &from) {
        db::Field *f = field.field();
        const db::Field *r = from.field();
        if (f && r && f->asString().isEmpty() && !r->asString().isEmpty())
            f->setValue(r->value());
    };
    // The first chosen row alone fills the header. With lines from two orders, salesman, type and
    // memo come from the order of that row.
    if (!chosen.empty() && rows.BookmarkValid(chosen.front())) {
        rows.GotoBookmark(chosen.front());
        billtables::JHOrder order;
        order.Bind(rows);
        fillEmpty(Head.Ywbh, order.Ywbh);
        fillEmpty(Head.JhType, order.JhType);
        fillEmpty(Head.BZ_jh, order.BZ_jhorder);
    }
    // A copy, because the shared link is constant and the extra test needs this bill's lines.
    billlink::Link link = kOrderLink;
    const bool sameOrderTwice = Session().OptionBool(QStringLiteral("BillJHLinkSameOrder"));
    // Unless BillJHLinkSameOrder is on, an order line whose IdenGuid is already some line's
    // JHOrderID is skipped, so choosing it twice does not receive it twice.
    link.skip = [this, sameOrderTwice](const db::DataSet &row) {
        return kOrderLink.skip(row)
               || (!sameOrderTwice && billlink::AnyLineHolds(*SclDetail, "JHOrderID", orderLine(row).IdenGuid.text()));
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    // The last line may still be open for editing after the append; posting it makes it count like
    // the others before the callers refresh the state.
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    return n;
}

void TBillJH::QmBtnLinkBillClick(QObject *Sender)
{
    // The supplier must be known first, because OrderLinkCondition offers that supplier's orders
    // only.
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    TSelectForm *dialog = billlink::ChooseRows(Sender, kOrderLink, OrderLinkCondition());
    if (!dialog)
        return;
    // A dialog without this check box counts as unchecked, and the quantities are brought along.
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    LinkOrderLines(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    // The appended lines may now hold the cursor, so the column locks are set for the current line
    // before the buttons and the supplier lock follow.
    SqlDetailAfterScroll(*SqlDetail);
    QmEventUpdateState(this);
}

void TBillJH::QmBtnLinkBOMClick(QObject *)
{
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    TSelectForm *dialog = SelectDataChosen(QmBtnLinkBOM, QStringLiteral("HpListStru"), QString(), false);
    // A cancelled dialog and an empty list both end the import before a quantity is asked for.
    if (!dialog || dialog->SqlItem->IsEmpty())
        return;
    QString qty = QStringLiteral("1");
    if (!InputQueryEx(QStringLiteral("BOM导入"), QStringLiteral("数量"), qty))
        return;
    billtables::HpListStru bom;
    bom.Bind(*dialog->SqlItem);
    ImportBomLines(bom.IdenGuid.text(), qty.toDouble());
    QmEventUpdateState(this);
}

void TBillJH::ImportBomLines(const QString &bomGuid, double qty)
{
    TDataSetQm members(nullptr, QStringLiteral("BomMembers"));
    OpenSQL(QStringLiteral("SELECT Hpbh,HpUnitName,S_SLSing FROM HpListStruMx Where BillGuid=:P1"), {bomGuid}, &members);
    billtables::HpListStruMx member;
    member.Bind(members);
    for (members.First(); !members.Eof(); members.Next()) {
        const QString code = member.Hpbh.text();
        // Goods already on the bill keep their line and get a new quantity; a line is appended
        // only for a code not found.
        if (!SqlDetail->Locate(Lines.Hpbh.name(), db::Variant(code), db::LocateOptions{true, false})) {
            SqlDetail->Append();
            // The goods record still open from an earlier line is closed before the new code is
            // picked.
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(*Lines.Hpbh, code, member.HpUnitName.text());
        }
        // If the code was not accepted, the line does not hold it, and no quantity is written to
        // it.
        if (!fields::same(Lines.Hpbh.text(), code))
            continue;
        if (SqlDetail->State() == db::DataSetState::Browse)
            SqlDetail->Edit();
        // The quantity is set, not added: 5 sets of a member with an S_SLSing of 2 give 10,
        // whatever the line held before.
        Lines.S_SL.set(qty * member.S_SLSing.num());
        SqlDetail->Post();
    }
}

void TBillJH::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    billlink::NewRagRow(*this, "JHOrderNo", "JHOrderID");
}

void TBillJH::SqlRagBeforePost(db::DataSet &)
{
    // The order's own row is found by order line, colour and size together, since one order line
    // can have many such rows.
    billlink::FindRagSource(*this, "SELECT IdenGuid From JHOrderRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3", "JHOrderID");
}

// The receipt's goods go out again on the open sales delivery, priced there.
void TBillJH::QmBtnExpBillXSClick(QObject *)
{
    // 1. - 3.
    auto *sale = qobject_cast<TQmBillStock *>(OpenAppForm(QStringLiteral("TBillXS"), QString(), 6, true));
    if (!sale)
        RaiseMsg(QStringLiteral("@请先打开销售出货单!"));
    // The window must be on its edit page and able to save; otherwise lines would be appended to a
    // bill that cannot take them.
    if (!sale->EditPageActive() || !sale->QmBtnSave->isEnabled())
        RaiseMsg(QStringLiteral("@请将销售出货单切换到单据编辑！"));
    TDataSetQm &S = *sale->SqlMaster;
    billtables::XS saleHead;
    saleHead.Bind(S);
    // The customer has to stand before any goods are picked. The message names the field by its
    // own caption.
    if (saleHead.ItemBh.isEmpty())
        RaiseMsgFmt(QStringLiteral("#QmApp_SelectFirst"), {saleHead.ItemBh->displayLabel()});
    // 4. the receipt as it is stored
    RereadBill();
    // 5.
    {
        // Keeps the receipt's controls still while the loop walks its lines. The block ends before
        // the cursor goes back to the first line, so the grid follows that last move.
        const db::ControlsDisabler quiet(*SqlDetail);
        if (S.State() == db::DataSetState::Browse)
            S.Edit();
        // Each pair goes from the receipt to the sale: warehouse, salesman and memo. A column the
        // sale does not have is skipped.
        for (const auto &[from, to] : {std::pair{&Head.Ckbh, &saleHead.Ckbh}, std::pair{&Head.Ywbh, &saleHead.Ywbh},
                                       std::pair{&Head.BZ_jh, &saleHead.BZ_XS}})
            if (*to)
                to->set(from->text());
        // 6.
        TDataSetQm &L = *sale->SqlDetail;
        billtables::XSMx saleLine;
        saleLine.Bind(L);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            L.First();
            L.Append();
            saleLine.Ckbh.set(Lines.Ckbh.text());
            CopyNumberedFields(*SqlDetail, Lines.BZ_JHMX.name(), L, saleLine.BZ_XSMX.name());
            sale->Engine().CurrentGoods->Close();
            // The pick takes the code and unit alone, so no purchase price is handed over. The
            // quantity comes after it, when the line knows its goods and unit.
            sale->QmSelectBoxDetailSetHpbh(*saleLine.Hpbh, Lines.Hpbh.text(), Lines.HpUnitName.text());
            saleLine.S_SLUnit.set(Lines.S_SLUnit.num());
            L.Post();
        }
    }
    // 7.
    SqlDetail->First();
    sale->SqlDetail->First();
    sale->show();
}
