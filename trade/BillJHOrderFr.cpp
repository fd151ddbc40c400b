// The purchase order: price typed into the line memo after "@", open
// quantities, the executed and paused states, the main supplier of the
// current goods and the guard of received lines.

#include "trade/BillJHOrderFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "documents/BillSettlement.h"
#include "documents/BillTables.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/FormBuilder.h"
#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectDataFr.h"
#include "trade/BillLineLink.h"
#include "trade/CutRoomSource.h"
#include "trade/SelectData_DFFr.h"
#include "trade/PayLastVariables.h"
#include "trade/PurchaseForms.h"
#include "trade/PurchaseRules.h"

#include "core/QmAccountOption.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>

#include <memory>
#include <QLabel>

namespace {

using X = TBillJHOrder;
using kit::into;
using kit::plain;

// Each row pairs a label with an edit and names the data field the edit is bound to.
// into<&X::Member> keeps the built control in that member so later code can reach it, while
// plain<T> builds one that no member points to. A control that FormShow or a state handler must
// change therefore needs the into form.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelJHType", "进货类型", into<&X::QmLabelJHType>, "DBComboBoxJHType", into<&X::DBComboBoxJHType>, "JhType", 1, 100},
    {"QmLabelEnddate", "交货日期", plain<QLabel>, "DBDateTimeEditEndDate", into<&X::DBDateTimeEditEndDate>, "EndDate", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel", 1},
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", into<&X::DBEditTel>, "Tel", 2, 100},
    {"QmLabelNotecode", "票号", plain<QLabel>, "DBEditNotecode", into<&X::DBEditNotecode>, "Notecode", 2, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 100, kit::Display},
    {"QmLabelLinkXSOrderNo", "销售订单", plain<QLabel>, "DBEditLinkXSOrderNo", into<&X::DBEditLinkXSOrderNo>, "LinkXSOrderNo", 2,
     110, kit::Display},
    {"QmLabelKhItemmc", "客户名称", plain<QLabel>, "DBEditKhItemmc", into<&X::DBEditKhItemmc>, "KhItemmc", 2, 110, kit::Display},
};

const kit::FieldRow<X> kAmounts[] = {
    {"QmLabelPriceType", "价格", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {"QmLabelJEFK", "预付金额", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "J_JEFK", 0, 100, kit::Display},
};

// The cutting button starts hidden and FormCreate decides whether it appears. The other three are
// visible from the start. All four get their click handlers in SetupUi, which relies on kit::Build
// having filled the members.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLoadOrder", "调询价单", into<&X::QmBtnLoadOrder>},
    {"QmBtnLinkCut", "关联裁床单", into<&X::QmBtnLinkCut>, kit::Hidden},
    {"QmBtnLinkBOM", "BOM导入", into<&X::QmBtnLinkBOM>},
    {"QmBtnCash", "预付", into<&X::QmBtnCash>},
};

// Describes how an inquiry line becomes an order line. The inquiry's IdenGuid goes into JHID and
// its BillNo into JHNO. LoadInquiryLines later searches JHID to avoid taking a line twice, and
// QmEventUpdateState reads JHNO to lock the supplier, so these two pairs must stay in step with
// both methods.
const billlink::Link kInquiryLink = {
    "JHSelectQuote",
    {{"IdenGuid", "JHID"}, {"BillNo", "JHNO"}},
    {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"TaxRate"}},
    "BZ_JHQuoteMx",
    "BZ_JHOrderMx",
    "S_SLUnit",
    // The whole inquired quantity.
    [](const db::DataSet &row) {
        // The row is bound afresh on each call because the function captures nothing and receives
        // just the data set, standing on the current row.
        billtables::JhQuoteMx q;
        q.Bind(row);
        return q.S_SLUnit.num();
    },
    nullptr,
    nullptr,
};

// Tells whether the user's rights make this line column read-only. The field name must be an entry
// of the semicolon list acReadOnlyMx. Without a rights object the answer is false, so the column
// is left to the caller's other conditions.
bool listed(const TQmModulePower *power, const char *field)
{
    return power && InSemicolonList(power->acReadOnlyMx, QLatin1String(field));
}

}  // namespace

TBillJHOrder::TBillJHOrder(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJHOrder"));
    setWindowTitle(QStringLiteral("采购订单"));
    UseBillTables(QStringLiteral("JHOrder"), Partner::Supplier, false);
    // The deposit paid ahead: its settlement lines are payments out.
    Settlement = std::make_unique<TBillSettlement>(*this);
    // Runs for a new settlement line and presets its type and its ISOK flag. Both fields are
    // looked up by name, so a table lacking either one simply skips that preset.
    Settlement->SQLAcc->OnNewRecord = [](db::DataSet &ds) {
        if (db::Field *type = ds.FindField(QStringLiteral("PayType")))
            type->setValue(1);
        if (db::Field *ok = ds.FindField(QStringLiteral("ISOK")))
            ok->setValue(true);
    };
}

TBillJHOrder::~TBillJHOrder() = default;

// The base builds the common controls first, since the texts below change labels it owns.
// kit::Build then creates this window's own controls, and the handlers are attached last because
// they need those pointers.
void TBillJHOrder::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("供应商&G"));
    QmLabelCkmc->setText(QStringLiteral("收货仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("供应商"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kAmounts, .buttons = kButtons});
    DBEditJEFK->setToolTip(QStringLiteral("预收定金，要在收款单中调此订单预收款"));
    LabelEditGysEx = ui::CreateNamed<QLabel>(QmPanelBillEx, "LabelEditGysEx", QStringLiteral("货品主供应商信息："));
    // The supplier label is added to the layout when the panel has one; otherwise it remains a
    // plain child of the panel.
    if (QmPanelBillEx->layout())
        QmPanelBillEx->layout()->addWidget(LabelEditGysEx);
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QString());
    QmBtnLinkCut->OnClick = [this](QObject *sender) { QmBtnLinkCutClick(sender); };
    QmBtnLinkBOM->OnClick = [this](QObject *sender) { QmBtnLinkBOMClick(sender); };
    QmBtnLoadOrder->OnClick = [this](QObject *sender) { QmBtnLoadOrderClick(sender); };
    QmBtnCash->OnClick = [this](QObject *sender) { Settlement->DepositClick(sender, QmBtnCash); };
    SqlDetail->BeforePost = [this](db::DataSet &ds) { SqlDetailBeforePost(ds); };
    // Refreshes the open quantity of a colour/size row just before it is stored. Both S_JHNotSL
    // and S_JHSL must exist in the table, otherwise the row is posted as it is. The ordered
    // quantity comes from the bound Rag fields, so SqlRagAfterOpen has to have bound them first.
    SqlRag->BeforePost = [this](db::DataSet &rag) {
        if (db::Field *open = rag.FindField(QStringLiteral("S_JHNotSL")))
            if (const db::Field *done = rag.FindField(QStringLiteral("S_JHSL"))) {
                const double v = jh::OpenQuantity(Rag.S_SL.num(), done->asFloat());
                // Writing only a changed value avoids a needless field change during the post.
                if (open->asFloat() != v)
                    open->setValue(v);
            }
    };
}

void TBillJHOrder::FormCreate(QObject *Sender)
{
    PiBillJHLinkCkbh = Session().OptionBool(QStringLiteral("BillJHLinkCkbh"));
    // Importing cutting bills needs its settings file, so the button appears just on installations
    // where that file exists. QmBtnLinkCutClick hands the same path to its picker.
    QmBtnLinkCut->setVisible(QFileInfo::exists(cutroom::SettingsFile(Session().Locale.AppPath)));
    LoadPurchaseTypes(DBComboBoxJHType, nullptr);
    TQmBillStock::FormCreate(Sender);
    // Replaces the state filter after the base has set up the form. Texts and values are matched
    // by position, so both lists need the same length and order: the sixth text, unfinished
    // orders, has the value 21 and the seventh, finished orders, has 22. QmQueryExpGetWhereEx
    // tests for these two numbers.
    SetComboPickList(DBComboBoxAuditing, QStringLiteral("<全部>;未审核单据;未复审单据;已审核单据;已作废单据;未完成订单;已完成订单"),
                     QStringLiteral("-1;0;2;1;5;21;22"));
}

void TBillJHOrder::FormShow(QObject *Sender)
{
    // Read before the base shows the form, so that handlers run by that call already see the
    // right. The flag also steers BillEventBillGetPrice, the price pickers of the grid and
    // HidePurchaseMoney.
    QmBillJhPriceZero = HasPriceZeroRight();
    TQmBillStock::FormShow(Sender);
    Settlement->ReadShowOnSave();
    LabelEditGysEx->setStyleSheet(QStringLiteral("color: blue"));
    FLabelEditGysEx = GetLangText(QStringLiteral("BillJHOrder1"));
    LabelEditGysEx->setText(GetLangTextFmt(QStringLiteral("BillJHOrder1"), {QString(), QString(), QString(), QString()}));
    QmLabelzk->setVisible(Session().App.PiBillJHDiscount);
    // isVisibleTo tells whether the label would show together with this window. Plain isVisible
    // would be false while the window itself is still hidden, and the discount edit would then be
    // hidden too.
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
    if (Session().App.PrHideJHAmount)
        DBEditDue->setDataField(QString());
}

void TBillJHOrder::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // A new order starts with the login date as its delivery date. If the session has no valid
    // date, whatever the base left in the field stays.
    if (db::Field *end = SqlMaster->FindField(QStringLiteral("EndDate")); end && Session().Locale.LoginDate.isValid())
        end->setValue(db::Variant::fromDateTime(Session().Locale.LoginDate));
}

void TBillJHOrder::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // The fields are bound before the base handler runs, so that events it sets off can already
    // read Head. The line and colour/size tables follow the same order in their own open handlers.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillJHOrder::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    // Pausing or resuming the order in the header carries the same value into its lines. Nothing
    // is copied while the lines are closed or when their table has no MxRunCancel field.
    if (Head.runcancel.is(Sender) && SqlDetail->Active() && Lines.MxRunCancel)
        FieldReplValue(*SqlDetail, Lines.MxRunCancel.name(), Sender.value(), false);
}

void TBillJHOrder::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    TakeHeaderSchedule();
    TakeHeaderDiscount();
}

void TBillJHOrder::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    SqlDetail->SetFieldDefaultEvent(Lines.BZ_JHOrderMx.name(), false);
}

void TBillJHOrder::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

void TBillJHOrder::SqlDetailFieldChange(db::Field &Sender)
{
    // The memo is where a price may be typed after "@"; it prices nothing else.
    if (Lines.BZ_JHOrderMx.is(Sender)) {
        // A memo without a price gives an empty optional, and the price already in the line is
        // kept. The return below means the base handler does not see memo changes.
        if (const std::optional<double> price = jh::MemoPrice(Sender.asString()))
            Lines.D_DJ.set(*price);
        return;
    }
    TQmBillStock::SqlDetailFieldChange(Sender);
    // A changed quantity runs the same step as the post, so the open quantity on screen can follow
    // the typing instead of waiting for the line to be stored. The base goes first, so its own
    // changes to the line are already in place.
    if (fields::isAny(Sender, {&Lines.S_SLUnit, &Lines.S_SL}))
        SqlDetailBeforePost(*SqlDetail);
}

void TBillJHOrder::SqlDetailBeforePost(db::DataSet &)
{
    if (!Lines.BarcodeType || Lines.BarcodeType.integer() != 9)
        return;
    // The same calculation is done twice, once for S_SL and once for the quantity in the line's
    // unit. Each pass names the open, the ordered and the received field in that order. A table
    // without the open field skips that pass, and an unchanged result is not written again.
    for (auto [open, ordered, done] : {std::tuple{&Lines.S_JHNotSL, &Lines.S_SL, &Lines.S_JHSL},
                                       std::tuple{&Lines.S_JHNotSLUnit, &Lines.S_SLUnit, &Lines.S_JHSLUnit}}) {
        if (!*open)
            continue;
        const double v = jh::OpenQuantity(ordered->num(), done->num());
        if (open->num() != v)
            open->set(v);
    }
}

void TBillJHOrder::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // Read-only belongs to the grid column and not to the line, so it has to be set again whenever
    // the cursor moves. Once anything has been received, the goods, the two batch columns and the
    // unit are locked. On an unreceived line they open again unless the user's rights, or for the
    // unit the multi-unit option, forbid it.
    const bool received = Lines.S_JHSL.num() != 0;
    for (const char *f : {"Hpbh", "Scpc", "Scpc2"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), received || listed(FPower, f));
    if (LineColumn(QStringLiteral("HpUnitName")))
        SetLineColumnReadOnly(QStringLiteral("HpUnitName"),
                              received || !Session().App.PiMultiUnit || listed(FPower, "HpUnitName"));
    // The main supplier of the current goods.
    const QString text = MainSupplierText(SqlDetail->ControlsDisabled() ? QString() : Lines.Hpbh.text());
    LabelEditGysEx->setText(text);
}

void TBillJHOrder::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    // The deposit is summed after the base has totalled the order.
    Settlement->SumDeposit();
}

void TBillJHOrder::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillStock::BillEventBillSaveBefore(Sender);
    Settlement->DepositBeforeSave(Sender, QmBtnCash);
}

void TBillJHOrder::BillEventBillSaveAfter(QObject *Sender)
{
    // The settlement window applies the bill itself when it saves.
    if (Settlement->WindowSaves(Sender))
        return;
    TQmBillStock::BillEventBillSaveAfter(Sender);
}

void TBillJHOrder::BillEventBillGetPrice(QObject *Sender)
{
    // With the zero-price right in force no price is fetched for the line, so the base lookup is
    // skipped altogether.
    if (!QmBillJhPriceZero)
        TQmBillStock::BillEventBillGetPrice(Sender);
}

void TBillJHOrder::QmBtnDeleteClick(QObject *Sender)
{
    // A line with received goods is refused here, before the base delete runs, because its
    // receipts refer to an order quantity that would vanish.
    if (SqlDetail->Active() && !SqlDetail->IsEmpty() && Lines.S_JHSL.num() != 0)
        RaiseMsg(QStringLiteral("#BillJHOrder_ValidDelete1"));
    TQmBillStock::QmBtnDeleteClick(Sender);
}

void TBillJHOrder::QmBtnSaveClick(QObject *Sender)
{
    // 1.
    PostPendingEdits();
    // Puts the header into edit only from browse, so a header already being edited or inserted is
    // left alone. Both steps below share it, and an order that needs no change is not opened for
    // editing.
    auto edit = [this] {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
    };
    // 2. an order without lines leaves its sales order
    if (SqlDetail->IsEmpty() && !Head.LinkXSOrderNo.isEmpty()) {
        edit();
        Head.LinkXSOrderNo.set(QString());
    }
    // 3. executed once no open line is left
    billtables::JHOrderMx line;
    line.Bind(*SclDetail);
    // A line is open while it is not closed by MxRunEnd and more is ordered than received. With
    // lines of 10 ordered and 10 received, and 5 ordered and 2 received, the second is open and
    // RunEnd is false. Setting MxRunEnd on that line makes RunEnd true without further receipts.
    // The flag is recalculated at each save, so raising a quantity can also clear it.
    const bool runEnd = !AnyLine([&line](const db::DataSet &) {
        return !line.MxRunEnd.flag() && line.S_SL.num() > line.S_JHSL.num();
    });
    if (Head.RunEnd.flag() != runEnd) {
        edit();
        Head.RunEnd.set(runEnd);
    }
    // 4.
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillJHOrder::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // 1.
    const bool paused = Head.runcancel.flag();
    const bool done = Head.RunEnd.flag();
    // Paused wins over executed when both are set: the text and the red colour are those of the
    // pause. If neither is set the label still receives the executed text, but the line that sets
    // its visibility hides it.
    QmLabelStateEx->setText(GetLangText(paused ? QStringLiteral("QmBillData_RunCancel") : QStringLiteral("QmBillData_Runend")));
    QmLabelStateEx->setStyleSheet(paused ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    QmLabelStateEx->setVisible(EditPageActive() && (paused || done));
    // 2. received lines or lines of inquiries keep the supplier
    LockPartner(false);
    if (!QmEvent->QmReadOnly) {
        billtables::JHOrderMx line;
        line.Bind(*SclDetail);
        const bool locked = AnyLine([&line](const db::DataSet &) { return line.S_JHSL.num() != 0 || !line.JHNO.isEmpty(); });
        LockPartner(locked);
        // When orders and inquiries are matched by warehouse as well, the warehouse must stay
        // fixed for the same reason as the supplier: the linked lines were chosen for it.
        if (PiBillJHLinkCkbh)
            DBEditCkbh->setReadOnly(locked);
    }
    // 3.
    HidePurchaseMoney(QmBillJhPriceZero);
}

void TBillJHOrder::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    SetPayLastVariables(Services().Report(), "GetJHPayLast", *SqlMaster, Head.J_JEHSSUM.num());
}

QString TBillJHOrder::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmQueryExpGetWhereEx(Sender);
    if (Sender != QmBtnSearch || DBEditQryBillNo->text().trimmed().isEmpty())
        return where;
    // The values are those of the pick list set in FormCreate. 21 asks for orders neither executed
    // nor paused, so a paused order is not listed as unfinished. 22 looks at RunEnd alone and
    // therefore includes an executed order that is also paused.
    switch (DBComboBoxAuditing->Value().toInt()) {
    case 21:
        return JoinConditions(where, QStringLiteral("(JHOrder.RunEnd=0 and JHOrder.RunCancel=0)"));
    case 22:
        return JoinConditions(where, QStringLiteral("JHOrder.RunEnd=1"));
    default:
        return where;
    }
}

void TBillJHOrder::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    // Green marks a line with nothing left to receive. The test on S_SLUnit keeps a new, still
    // empty line uncoloured, since its open quantity is zero as well.
    if (SqlDetail->Active() && Lines.S_SLUnit.num() != 0 && Lines.S_JHNotSL.num() == 0)
        Params.fontColor = Qt::darkGreen;
}

void TBillJHOrder::DBGridQm2GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm2GetCellParams(Column, Field, Params);
    // Here executed wins over paused, the reverse of the state label: an order with both flags is
    // green in this grid but has a red label.
    if (Head.RunEnd.flag())
        Params.fontColor = Qt::darkGreen;
    else if (Head.runcancel.flag())
        Params.fontColor = Qt::red;
}

void TBillJHOrder::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJGGXH")))
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (QmBillJhPriceZero)
        DropPricePickers();
}

void TBillJHOrder::QmBtnLinkCutClick(QObject *)
{
    // The clerk chooses the rows: those of a date range and a lay, checked one by one.
    std::unique_ptr<TSelectData_DF> picker(CreateForm(new TSelectData_DF(ApplicationMainForm())));
    picker->SettingsFile = cutroom::SettingsFile(Session().Locale.AppPath);
    // The search runs before the dialog opens, so the clerk starts with rows on screen.
    picker->Search();
    if (picker->ShowModal() != ui::mrOk)
        return;
    TDataSetQm rows(nullptr, QStringLiteral("CutRows"));
    // The chosen rows are put into a data set of their own, which ImportCutRows can walk freely.
    // Rows that could not be matched come back as texts and are reported once the whole import is
    // done.
    rows.SetData(picker->Chosen());
    for (const QString &e : ImportCutRows(rows))
        MsgError(e);
}

void TBillJHOrder::QmBtnLinkBOMClick(QObject *Sender)
{
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_ValidItembh"));
    TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("HpListStru"), QString(), false);
    if (!dialog || !dialog->SqlItem->Active() || dialog->SqlItem->IsEmpty())
        return;
    billtables::HpListStru chosen;
    chosen.Bind(*dialog->SqlItem);
    // The key is copied before the quantity is asked for, so the import does not depend on where
    // the dialog's cursor stands.
    const QString bom = chosen.IdenGuid.text();
    // The selection dialog has no quantity of its own: it is asked for here.
    bool ok = false;
    const double qty = InputBoxEx(QStringLiteral("BOM导入"), QStringLiteral("数量"), QStringLiteral("1")).toDouble(&ok);
    // An answer that is not a number counts as 0, and the material lines are then imported with a
    // quantity of 0.
    ImportBomLines(bom, ok ? qty : 0);
}

void TBillJHOrder::ImportBomLines(const QString &bomGuid, double qty)
{
    TDataSetQm rows(nullptr, QStringLiteral("SqlBomLines"));
    OpenSQL(QStringLiteral("SELECT Hpbh,HpUnitName,S_SLSing FROM HpListStruMx Where BillGuid=:P1"), TVarArray{bomGuid}, &rows);
    billtables::HpListStruMx material;
    material.Bind(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // Goods codes are compared without regard to case, both when searching for a line and when
        // checking it afterwards.
        const QString hpbh = material.Hpbh.text();
        // 1. a line of the material, or a new one made by the goods handler
        if (!SqlDetail->Locate(Lines.Hpbh.name(), db::Variant(hpbh), db::LocateOptions{.caseInsensitive = true})) {
            SqlDetail->Append();
            // The goods cached from the previous line are closed first, so that the handler looks
            // up the new code afresh.
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(*Lines.Hpbh, hpbh, material.HpUnitName.text());
        }
        // 2. only a line that is the material takes its quantity
        if (Lines.Hpbh.text().compare(hpbh, Qt::CaseInsensitive) != 0)
            continue;
        if (SqlDetail->State() == db::DataSetState::Browse)
            SqlDetail->Edit();
        // The quantity is the number of products times the need per product, rounded as the field
        // requires: 10 products at 2.5 each give 25. It replaces what the line held, so running
        // the import again with 20 products gives 50 and not 75.
        Lines.S_SL.setValue(SqlDetail->RoundField(Lines.S_SL.name(), qty * material.S_SLSing.num()));
        SqlDetail->Post();
    }
}

QStringList TBillJHOrder::ImportCutRows(db::DataSet &rows)
{
    QStringList errors;
    // The goods are taken as found: several matches ask nothing meanwhile.
    const bool ask = QmSelectBoxDetail->IsMultiAsk;
    QmSelectBoxDetail->IsMultiAsk = false;
    // The guard puts the former setting back on every way out, including an exception from a post
    // or a query.
    const auto restore = qScopeGuard([this, ask] { QmSelectBoxDetail->IsMultiAsk = ask; });
    cutroom::Row R;
    R.Bind(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString cut = R.fCutBillNo.text(), item = R.fItemNo.text();
        // 1. the line of this cutting bill, or a new one for its goods
        if (!SqlDetail->Locate(Lines.BZ_JHOrderMx5.name(), db::Variant(cut))) {
            SqlDetail->Append();
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(*Lines.Hpbh, item, QString());
            // The cutting bill's number is written only if the goods handler really took the
            // wanted code. A line without that number will not be found by the search above as
            // belonging to this bill.
            if (Lines.Hpbh.text().compare(item, Qt::CaseInsensitive) == 0)
                Lines.BZ_JHOrderMx5.set(cut);
            SqlDetail->Post();
        }
        if (Lines.Hpbh.text().compare(item, Qt::CaseInsensitive) != 0)
            continue;
        // 2. the colour and the size of the goods' groups
        const QString hpbh = Lines.Hpbh.text();
        const QString color = GetSQLValue(QStringLiteral("SELECT c.ColorBh FROM Hpdan h INNER JOIN vItem_ColorGroupMx c ON c.GroupBh=h.ColorGroup "
                                                         "WHERE h.Hpbh=:P1 AND c.ColorName=:P2"),
                                          {hpbh, R.fColor.text()}, QStringLiteral("ColorBh"))
                                  .toString();
        // Colour and size names must belong to the groups of these goods. If one is not found, the
        // row is reported and skipped, but the order line made above stays, without a quantity
        // from this row.
        if (color.isEmpty()) {
            errors << hpbh + QStringLiteral("未找到对应的颜色:") + R.fColor.text();
            continue;
        }
        const QString size = GetSQLValue(QStringLiteral("SELECT s.SizeBh FROM Hpdan h INNER JOIN vItem_SizeGroupMx s ON s.GroupBh=h.SizeGroup "
                                                        "WHERE h.Hpbh=:P1 AND s.SizeName=:P2"),
                                         {hpbh, R.fSize.text()}, QStringLiteral("SizeBh"))
                                 .toString();
        if (size.isEmpty()) {
            errors << hpbh + QStringLiteral("未找到对应的尺码:") + R.fSize.text();
            continue;
        }
        // 3. the colour/size row adds the quantity
        const QString line = Lines.IdenGuid.text();
        // A colour/size row is identified by its line, its colour and its size together. The
        // line's key is taken into a variable beforehand because it is needed again in the loop
        // below.
        if (SqlRag->Locate(QStringLiteral("BillMxGuid;ColorBh;SizeBh"), {db::Variant(line), db::Variant(color), db::Variant(size)})) {
            SqlRag->Edit();
        } else {
            SqlRag->Append();
            Rag.BillMxGuid.set(line);
            Rag.ColorBh.set(color);
            Rag.SizeBh.set(size);
        }
        // Quantities add up, unlike in ImportBomLines: two cut rows of 30 and 20 with the same
        // colour and size give one row of 50.
        Rag.S_SL.set(Rag.S_SL.num() + R.fQty.num());
        SqlRag->Post();
        // 4. the line's quantity is its rows'
        double sum = 0;
        // The total is counted from all rows with this line's key instead of adding the new
        // quantity, so the line agrees with its colour/size rows. The loop moves the cursor of
        // SqlRag, which is why the row is posted before it starts.
        for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next())
            if (Rag.BillMxGuid.text() == line)
                sum += Rag.S_SL.num();
        SqlDetail->Edit();
        Lines.S_SLUnit.set(sum);
        SqlDetail->Post();
    }
    SqlDetail->First();
    return errors;
}

QString TBillJHOrder::InquiryCondition() const
{
    // Offers the inquiries of the order's supplier. With the warehouse option on, supplier S01 and
    // warehouse W1 give JHQuote.Ckbh='W1' and JHQuote.ItemBh='S01'.
    QString where = QStringLiteral("JHQuote.ItemBh=") + SQLQuote(Head.ItemBh.text());
    if (PiBillJHLinkCkbh)
        where = QStringLiteral("JHQuote.Ckbh=") + SQLQuote(Head.Ckbh.text())
                + QStringLiteral(" and ") + where;
    return where;
}

int TBillJHOrder::LoadInquiryLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen)
{
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    billtables::JhQuoteMx inquiry;
    inquiry.Bind(rows);
    // The clerk is taken from the first chosen inquiry, and just when the order has none yet, so a
    // clerk already entered is kept. The bookmark is checked before the cursor jumps to it.
    if (!chosen.empty() && rows.BookmarkValid(chosen.front()) && Head.Ywbh.isEmpty()) {
        rows.GotoBookmark(chosen.front());
        Head.Ywbh.setValue(inquiry.Ywbh.value());
    }
    // The shared description is copied because the skip test is specific to this call: it refers
    // to the local inquiry binding, which must outlive the AppendLines call. An inquiry line whose
    // IdenGuid already stands in some order line's JHID is left out, so loading the same inquiry
    // twice does not double it.
    billlink::Link link = kInquiryLink;
    link.skip = [this, &inquiry](const db::DataSet &) { return billlink::AnyLineHolds(*SclDetail, "JHID", inquiry.IdenGuid.text()); };
    const int n = billlink::AppendLines(*this, rows, chosen, link, false);
    // The last appended line may still be in edit. It is stored here so that the caller's state
    // update can see it.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

void TBillJHOrder::QmBtnLoadOrderClick(QObject *Sender)
{
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    // Inquiries are filtered by supplier, which is why the header must name one before the dialog
    // opens.
    TSelectForm *dialog = billlink::ChooseRows(Sender, kInquiryLink, InquiryCondition());
    if (!dialog)
        return;
    LoadInquiryLines(*dialog->SqlItem, billlink::Chosen(*dialog));
    // Lines now linked to an inquiry fix the supplier, so the state is refreshed at once and not
    // at the next event.
    QmEventUpdateState(this);
}
