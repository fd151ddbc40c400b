// The production plan: open sales-order lines brought in once each, the
// arranged flag at save, the lines that tasks or outsourcing took kept.

#include "production/BillCsMachProjectFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"
#include "production/HandleValues.h"
#include "production/ProductionRules.h"
#include "production/ProductionSelections.h"

#include <QLabel>

namespace {

using X = TBillCsMachProject;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelBegin", "开工日期", plain<QLabel>, "DBDateBegin", plain<TDBDateTimeEditQm>, "Begindate", 1, 100},
    {"QmLabelEnd", "完工日期", plain<QLabel>, "DBDateEnd", plain<TDBDateTimeEditQm>, "EndDate", 1, 100},
    {nullptr, "生产加工安排完毕", nullptr, "DBCheckBoxPlanEnd", plain<TDBCheckBoxQm>, "IsPlanEnd", 1, 0, kit::Display},
    {nullptr, "生产加工完毕", nullptr, "DBCheckBoxRunEnd", plain<TDBCheckBoxQm>, "RunEnd", 1, 0, kit::Display},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", plain<TDBCheckBoxQm>, "runcancel", 1},
    {nullptr, "已外发", nullptr, "DBCheckBoxSendout", plain<TDBCheckBoxQm>, "IsSendout", 1},
    {nullptr, "显示合并计划明细", nullptr, "DBCheckBoxMerge", into<&X::DBCheckBoxMerge>, "RunEnd", 2, 0, kit::Hidden},
};

// The last item, which names the field in the header table, is null: this combo box is tied to no
// field of the bill.
const kit::FieldRow<X> kPriceType[] = {
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnXSOrder", "调销售订单", into<&X::QmBtnXSOrder>},
};

// The plan's lines become tasks in the task window ("调入计划单"): the
// operation menu names the step and leaves it there.
const kit::MenuRow<X> kOperations[] = {
    {"N1", "下达生产任务单"},
};

}  // namespace

TBillCsMachProject::TBillCsMachProject(QWidget *owner) : TQmBillStock(owner)
{
    // Its totals handler keeps none of the base's: the header does not follow a typed line.
    setProperty("HeaderKeepsNoLineTotals", true);
    setObjectName(QStringLiteral("BillCsMachProject"));
    setWindowTitle(QStringLiteral("生产计划单"));
    UseBillTables(QStringLiteral("CsMachProject"), Partner::Customer, false);
    // SqlRagBeforePost runs through this hook; without it the rows of an order line would be
    // posted without their link to the order's row.
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillCsMachProject::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("入库仓库&R"));
    QmLabelYwbh->setText(QStringLiteral("负责人&Y"));
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    const kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = kPriceType, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                               .menu = &X::PopupMenuBillOperation, .menuItems = kOperations, .lookups = {}});
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QString());
    QmBtnXSOrder->OnClick = [this](QObject *s) { QmBtnXSOrderClick(s); };
    // The signal fires for the user's clicks, not when code sets the box, so SqlDetailAfterOpen
    // calls the same method itself.
    connect(DBCheckBoxMerge, &QCheckBox::clicked, this, [this] { DBCheckBoxMergeClick(DBCheckBoxMerge); });
}

void TBillCsMachProject::FormCreate(QObject *Sender)
{
    // Algorithms 1: purchase price types, the cost price first for who may see it.
    const bool costs = !Session().App.PrHideJHPrice;
    UsePurchasePriceTypes(QString(), QString(), costs ? QStringLiteral("21") : QStringLiteral("0"), false);
    TQmBillStock::FormCreate(Sender);
}

void TBillCsMachProject::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    // Without a valid login date both dates are set to null. Otherwise begin and end are the same
    // day, which the date check at save allows.
    const db::Variant day = Session().Locale.LoginDate.isValid() ? db::Variant::fromDateTime(Session().Locale.LoginDate) : db::Variant();
    Head.EndDate.setValue(day);
    Head.Begindate.setValue(day);
}

void TBillCsMachProject::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillCsMachProject::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

void TBillCsMachProject::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // Comes after the base call, so that the base's defaults for a new line cannot overwrite what
    // is set here.
    TakeHeaderSchedule();
}

void TBillCsMachProject::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // The filter takes its column name from Lines, so the binding must come first; the last call
    // then puts the filter on the newly opened lines.
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    DBCheckBoxMergeClick(DBCheckBoxMerge);
}

void TBillCsMachProject::DBCheckBoxMergeClick(QObject *)
{
    // Checked hides the lines of MergeType 2, unchecked those of MergeType 1, so the two kinds are
    // not listed side by side. A line with MergeType 0 shows in both cases.
    if (SqlDetail->Active())
        SqlDetail->FilterEnable(QString(Lines.MergeType.name()) + (DBCheckBoxMerge->isChecked() ? QStringLiteral("<>2") : QStringLiteral("<>1")));
}

void TBillCsMachProject::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // A line from a sales order, or one already taken up, keeps its product.
    const auto &L = Lines;
    const bool taken = !L.LinkGuid.value().isNull() || L.S_PDMachSL.num() > 0 || L.S_CSMachSL.num() > 0;
    const QString readOnly = FPower ? FPower->acReadOnlyMx : QString();
    // Read-only belongs to the column, not to the line, so it is worked out again at each scroll.
    // The names in acReadOnlyMx are joined in, or moving to a line not yet taken would open a
    // column that this list closes.
    if (LineColumn(L.Hpbh.name()))
        SetLineColumnReadOnly(L.Hpbh.name(), taken || InSemicolonList(readOnly, L.Hpbh.name()));
    if (LineColumn(L.HpUnitName.name()))
        SetLineColumnReadOnly(L.HpUnitName.name(), taken || InSemicolonList(readOnly, L.HpUnitName.name())
                                                       || !Session().App.PiMultiUnit);
}

void TBillCsMachProject::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // Green marks a finished line: of 100, 60 in S_CSMachFin and 40 in S_PDMachFin colour it, 60
    // and 30 do not. A line being inserted is left out, since 0 against 0 would pass at once.
    if (SqlDetail->State() != db::DataSetState::Insert
        && Lines.S_SLUnit.num() <= Lines.S_CSMachFin.num() + Lines.S_PDMachFin.num())
        Params.fontColor = Qt::darkGreen;
    if (Lines.MergeType.integer() == 2)
        Params.font.setBold(true);
}

void TBillCsMachProject::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    Rag.LinkBillNo.set(Lines.LinkBillNo.text());
    // A null link tells SqlRagBeforePost that the order's row is still to be found.
    Rag.LinkGuid.setValue(db::Variant());
}

// A colour/size row of a line taken from an order finds the order's row of
// its colour and size.
void TBillCsMachProject::SqlRagBeforePost(db::DataSet &)
{
    // TakeOrderLines stores the order line's IdenGuid in the plan line's LinkGuid, which is why it
    // can be matched with BillMxGuid below. Rows of a line without an order and rows already
    // linked are left as they are; a row without a match is posted with its link empty.
    const db::Variant line = orZero(Lines.LinkGuid);
    if (line.toString().isEmpty() || !orZero(Rag.LinkGuid).toString().isEmpty() || !RagRowOfLine())
        return;
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    if (FindOneRag(QStringLiteral("Select IdenGuid From XSOrderRag where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"), line, source)) {
        billtables::XSOrderRag order;
        order.Bind(source);
        Rag.LinkGuid.setValue(orZero(order.IdenGuid));
    }
}

void TBillCsMachProject::BillEventBillMasterSum(QObject *)
{
    // The plan keeps no header totals.
}

void TBillCsMachProject::QmBtnSaveClick(QObject *Sender)
{
    // Posts what is still being typed, so the dates and line sums below are current.
    PostPendingEdits();
    const double begin = Head.Begindate.value().toDouble();
    const double end = Head.EndDate.value().toDouble();
    // Equal days pass, and a missing date switches the check off.
    if (begin > 0 && end > 0 && begin > end)
        RaiseMsg(QStringLiteral("#BillCsMachProject_ValidDate"));
    double planned = 0, tasks = 0, outsourced = 0, assembled = 0;
    // The lines are added up on their clone.
    billtables::CsMachProjectMx each;
    // Walking the clone leaves SqlDetail, and with it the user's current row, where it is.
    each.Bind(*SclDetail);
    for (SclDetail->First(); !SclDetail->Eof(); SclDetail->Next()) {
        planned += each.S_SL.num();
        tasks += each.S_PDMachSL.num();
        outsourced += each.S_CSMachSL.num();
        assembled += each.S_ZZFin.num();
    }
    const bool arranged = prod::PlanArranged(planned, tasks, outsourced, assembled);
    // Written only when it differs, so a header whose flag is right is not put into Edit. It has
    // to come before the base save, which would otherwise run with the old flag.
    if (Head.IsPlanEnd.flag() != arranged) {
        SqlMaster->Edit();
        Head.IsPlanEnd.set(arranged);
        SqlMaster->Post();
    }
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillCsMachProject::QmBtnDeleteClick(QObject *Sender)
{
    // Both checks look at the current line and come before the base method. S_ZZFin counts here
    // too, although it does not lock the product in SqlDetailAfterScroll. A bill without lines
    // goes straight to the base.
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()) {
        const auto &L = Lines;
        if (!L.LinkMergeGuid.value().isNull())
            RaiseMsg(QStringLiteral("@计划已经合并不能删除，请先删除合并计划！"));
        if (L.S_PDMachSL.num() != 0 || L.S_CSMachSL.num() != 0 || L.S_ZZFin.num() != 0)
            RaiseMsgFmt(QStringLiteral("#TRI_A_CsMachProjectMx2"), {L.Hpbh.text()});
    }
    TQmBillStock::QmBtnDeleteClick(Sender);
}

void TBillCsMachProject::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    // A click on this box just filters the lines, so it stays usable whatever the base call did to
    // it.
    DBCheckBoxMerge->setEnabled(true);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // Paused wins over finished: with both flags set the label is red and shows the paused text.
    // With neither set it holds the finished text but is hidden.
    const bool paused = Head.runcancel.flag();
    QmLabelStateEx->setText(GetLangText(paused ? QStringLiteral("TxBillDate_RunCancel") : QStringLiteral("TxBillDate_Runend")));
    QmLabelStateEx->setStyleSheet(paused ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    QmLabelStateEx->setVisible(paused || Head.RunEnd.flag());
}

QString TBillCsMachProject::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The bill layers' condition rows stay; their partner and warehouse text does not.
    (void)TQmBillStock::QmQueryExpGetWhereEx(Sender);
    return {};
}

void TBillCsMachProject::QmBtnXSOrderClick(QObject *Sender)
{
    TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("PDMachiningSelectXSOrder"),
                                           QStringLiteral("XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 and XSOrderMx.S_JHSL<XSOrderMx.S_SLUnit and S_MachPlanNot<>0"),
                                           true);
    if (!dialog)
        return;
    dialog->MarkCurrentWhenNoneMarked();
    TakeOrderLines(*dialog->SqlItem, dialog->DBGridQm1->marks());
}

int TBillCsMachProject::TakeOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen)
{
    int added = 0;
    selections::OrderLine O;
    O.Bind(rows);
    billtables::CsMachProjectMx each;
    each.Bind(*SclDetail);
    for (const db::Bookmark &mark : chosen) {
        if (!rows.BookmarkValid(mark))
            continue;
        rows.GotoBookmark(mark);
        const QString key = O.IdenGuid.text();
        // An order line enters the plan once: its key is compared, ignoring case, with the
        // LinkGuid of the lines already there, and the loop stops at the first match.
        bool present = false;
        for (SclDetail->First(); !SclDetail->Eof() && !present; SclDetail->Next())
            present = each.LinkGuid.text().compare(key, Qt::CaseInsensitive) == 0;
        const double ordered = O.S_SLUnit.num();
        // Finished or used-up order lines are passed over. Of 100 ordered, 100 in S_MachPlanned
        // skips the line; with 40 there and 60 in S_MachPlanNot, a plan line of 60 is added.
        if (present || O.MXRUNEND.integer() == 1 || O.S_JHSL.num() == ordered || O.S_MachPlanned.num() == ordered)
            continue;
        const auto &L = Lines;
        // Append sets off SqlDetailNewRecord, so the new line has its defaults before the order's
        // values go in.
        SqlDetail->Append();
        L.LinkGuid.setValue(key);
        L.LinkBillNo.setValue(O.BillNo.value());
        L.LinkUseNo.setValue(O.UseNo.value());
        L.KhOrderBillno.setValue(O.KhOrderBillNo.value());
        // The batch columns may be absent from the rows handed in; an unbound one is skipped.
        for (const auto &[to, from] : {std::pair{&L.Scpc, &O.Scpc}, std::pair{&L.Scpc2, &O.Scpc2}})
            if (*from)
                to->setValue(from->value());
        L.BZ_CsMachProjectMx.setValue(O.BZ_XSOrderMx.value());
        // Closed so that the goods row of the line before is not taken for this article.
        Engine().CurrentGoods->Close();
        QmSelectBoxDetailSetHpbh(*L.Hpbh, O.Hpbh.text(), O.HpUnitName.text());
        // Price and quantity are written after the article, so that the order's price and the
        // quantity still to plan replace whatever choosing the article filled in.
        L.D_DJ.setValue(O.D_DJ.value());
        L.S_SL.setValue(O.S_MachPlanNot.value());
        SqlDetail->Post();
        ++added;
    }
    QmEventUpdateState(this);
    return added;
}
