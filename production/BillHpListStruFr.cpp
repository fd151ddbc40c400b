// The bill of materials: quantities per unit of product with wastage, the
// cost roll-up, the default-bill question, the routing's processes, the
// structure tree and the cost push-back into the goods record.

#include "production/BillHpListStruFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "components/views/QmImageViewFramFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmQueryExp.h"
#include "core/QmUserPowers.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "production/HandleValues.h"
#include "production/ProductionRules.h"
#include "production/ProductionSelections.h"
#include "production/GoodsRows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using X = TBillHpListStru;
using kit::into;
using kit::plain;

// The labels and fields of the three order numbers are looked up or deleted by FormCreate when the
// order link is switched off, so a label renamed here must be renamed there too.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelUnit", "单位", plain<QLabel>, "DBEditUnit", into<&X::DBEditUnit>, "HpUnitName", 1, 60, kit::ReadOnly},
    {"QmLabelQty", "数量", plain<QLabel>, "DBEditQty", into<&X::DBEditQty>, "S_SLUnit", 1, 80},
    {nullptr, "默认物料清单", nullptr, "DBCheckBoxDefaId", into<&X::DBCheckBoxDefaId>, "DefaId", 1},
    {nullptr, "组装配方", nullptr, "DBCheckBoxIsZZBom", plain<TDBCheckBoxQm>, "IsZZBom", 1},
    {"QmLabelFVersion", "版本", plain<QLabel>, "DBEditFVersion", into<&X::DBEditFVersion>, "FVersion", 1, 70},
    {"QmLabelWorkLine", "工艺路线", plain<QLabel>, "DBEditWorkLine", into<&X::DBEditWorkLine>, "WorkLineBh", 2, 120},
    {"QmLabelEligibleRate", "合格产出率", plain<QLabel>, "DBEditEligibleRate", into<&X::DBEditEligibleRate>, "EligibleRate", 2, 60},
    {"QmLabelManhour", "工时", plain<QLabel>, "DBEditManhour", into<&X::DBEditManhour>, "Manhour", 2, 60},
    {"QmLabelRateOut", "成品数量=材料数量*产出率", plain<QLabel>, "DBEditRateOut", plain<TDBNumberEditQm>, "RateOut", 2, 60},
    {"QmLabelSlBtc", "每批数量", plain<QLabel>, "DBEditSlBtc", plain<TDBNumberEditQm>, "S_SlBtc", 2, 60},
    {"QmLabelLinkOrderBillNo", "销售订单号", plain<QLabel>, "DBEditLinkOrderBillNo", into<&X::DBEditLinkOrderBillNo>,
     "LinkOrderBillNo", 2, 110, kit::Display},
    {"QmLabelLinkOrderUseNo", "自定订单号", plain<QLabel>, "DBEditLinkOrderUseNo", into<&X::DBEditLinkOrderUseNo>,
     "LinkOrderUseNo", 2, 90, kit::Display},
    {"QmLabelKhOrderBillNo", "客户订单号", plain<QLabel>, "DBEditKhOrderBillNo", into<&X::DBEditKhOrderBillNo>,
     "KhOrderBillNo", 2, 90, kit::Display},
};

// The three display fields are results that BillEventBillMasterSum writes; the others are typed
// and feed it. SqlMasterAfterOpen finds the labels of the four other costs by these names to give
// them the dictionary's captions.
const kit::FieldRow<X> kCosts[] = {
    {"QmLabelCostSum", "材料成本", plain<QLabel>, "DBEditJ_JeCostSum", plain<TDBNumberEditQm>, "J_JECostSUM", 0, 80, kit::Display},
    {"QmLabelCostRate1", "材料上浮%", plain<QLabel>, "DBEditCostRate1", into<&X::DBEditCostRate1>, "CostRate1", 0, 50},
    {"QmLabelCostAdd", "上浮金额", plain<QLabel>, "DBEditCostAdd", plain<TDBNumberEditQm>, "J_JECostAdjust1Add", 0, 70, kit::Display},
    {"QmLabelCostWorker", "人工成本", plain<QLabel>, "DBEditJ_JeCostWorker", into<&X::DBEditJ_JeCostWorker>, "J_JECostWorker", 0, 70},
    {"QmLabelCostOther1", "其他成本1", plain<QLabel>, "DBEditCostOther1", into<&X::DBEditCostOther1>, "J_JECostOther", 0, 70},
    {"QmLabelCostOther2", "其他成本2", plain<QLabel>, "DBEditCostOther2", into<&X::DBEditCostOther2>, "J_JECostOther2", 0, 70},
    {"QmLabelCostOther3", "其他成本3", plain<QLabel>, "DBEditCostOther3", into<&X::DBEditCostOther3>, "J_JECostOther3", 0, 70},
    {"QmLabelCostOther4", "其他成本4", plain<QLabel>, "DBEditCostOther4", into<&X::DBEditCostOther4>, "J_JECostOther4", 0, 70},
    {"QmLabelCostSum2", "合计成本", plain<QLabel>, "DBEditJ_JeCostSum2", into<&X::DBEditJ_JeCostSum2>, "J_JECostSUM2", 0, 80,
     kit::Display | kit::Bold},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnXSOrder", "关联订单", into<&X::QmBtnXSOrder>},
    {"QmBtnRefreTree", "刷新", into<&X::QmBtnRefreTree>},
    {"QmBtnPushCost", "成本→货品", into<&X::QmBtnPushCost>},
    {"QmBtnPushWorker", "人工→委外工价", into<&X::QmBtnPushWorker>},
    {"QmBtnIMPLis", "&1ET尺寸导入", into<&X::QmBtnIMPLis>},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxWorkLine", &X::QmSelectBoxWorkLine, "HpWorkLine", "BillNo", "WorkLineName", "HpWorkLine", "WorkLineBh"},
};

// The number of decimals a field is rounded to: its declared size, or 4 when it declares none.
int decimals(const db::Field &f)
{
    return f.size() > 0 ? f.size() : 4;
}

// Rounds first and compares afterwards, so a field is written only when its stored value would
// change. With two decimals, 12.3467 becomes 12.35, and a field already holding 12.35 is left
// alone and raises no change event.
void setIfDiffers(const fields::Num &f, double v)
{
    v = RoundDec(v, decimals(*f));
    if (f.num() != v)
        f.set(v);
}

}  // namespace

// SqlRag3 hangs on the header through BillGuid. SQLProc has no such parent: it is reopened by
// ChooseWorkLine with the key of the chosen routing.
TBillHpListStru::TBillHpListStru(QWidget *owner) : TProductBill(owner)
{
    setObjectName(QStringLiteral("BillHpListStru"));
    setWindowTitle(QStringLiteral("BOM物料清单"));
    UseBillTables(QStringLiteral("HpListStru"), Partner::Supplier, false);
    // No colour/size rows.
    SqlRag->setQmAlias(QString());
    SQLProc = new TDataSetQm(this, QStringLiteral("SQLProc"));
    SqlRag3 = new TDataSetQm(this, QStringLiteral("SqlRag3"));
    SqlRag3->setQmAlias(QStringLiteral("HpListStruLis"));
    SqlRag3->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlRag3->setQmParentDataSet(SqlMaster);
}

// The base window and then kit::Build must run first, since they create the panels and members
// used below. The pages, the colour box and the browse field are added by hand, and the handlers
// come after the widgets they serve.
void TBillHpListStru::SetupUi()
{
    TProductBill::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("发料仓库&O"));
    const kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = kCosts, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = kLookups});
    QmSelectBoxWorkLine->setFocusControl(DBEditWorkLine);
    QmSelectBoxWorkLine->OnGetWhereEx = [this](QObject *box, db::Field *) { return QmSelectBoxWorkLineGetWhereEx(box); };
    QmSelectBoxWorkLine->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxWorkLineSetTextAfter(f, t); };
    // The routing's processes, read only.
    QWidget *page = nullptr;
    QVBoxLayout *procs = AddPage("TabSheetProc", QStringLiteral("生产工序"), &page);
    DBGridProc = ui::CreateNamed<TDBGridQm>(page, "DBGridProc");
    auto *procSource = new TDataSourceQm(this);
    procSource->setDataSet(SQLProc);
    DBGridProc->setDataSource(procSource);
    // The processes belong to the routing in HpWorkLineMx, not to this bill, so they can be looked
    // at here but not changed.
    DBGridProc->setReadOnly(true);
    procs->addWidget(DBGridProc);
    QVBoxLayout *memos = AddPage("TabSheet6", QStringLiteral("工艺要求"), &page);
    for (const char *f : {"bz_HpListStru2", "bz_HpListStru3", "bz_HpListStru4"}) {
        auto *memo = ui::CreateNamed<TDBEditQm>(page, (QByteArray("DBMemo") + f).constData());
        memo->setDataSource(DataSourceQm1.get());
        memo->setDataField(QLatin1String(f));
        memos->addWidget(memo);
    }
    memos->addStretch(1);
    AddPicturePages();
    QVBoxLayout *tree = AddPage("TabSheetTree", QStringLiteral("物料结构"), &page);
    QmTreeView1 = ui::CreateNamed<QTreeWidget>(page, "QmTreeView1");
    QmTreeView1->setHeaderHidden(true);
    tree->addWidget(QmTreeView1);
    // The size table, saved with the bill.
    QVBoxLayout *sizes = AddPage("TabSheetSize", QStringLiteral("项目尺寸"), &page);
    DBGridSize = ui::CreateNamed<TDBGridQm>(page, "DBGridSize");
    auto *sizeSource = new TDataSourceQm(this);
    sizeSource->setDataSet(SqlRag3);
    DBGridSize->setDataSource(sizeSource);
    sizes->addWidget(DBGridSize);
    // The size grid gets its columns only once SqlRag3 has opened. ImportSizeTable depends on
    // this, because it asks the grid which size columns are visible.
    SqlRag3->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridSize); };
    SqlRag3->OnNewRecord = [this](db::DataSet &ds) { SqlRag3NewRecord(ds); };
    QmBtnIMPLis->OnClick = [this](QObject *s) { QmBtnIMPLisClick(s); };
    // The file question is a replaceable function, so the import can be given a path without a
    // dialog. An empty result means that nothing was chosen.
    ChooseSizeFile = [this] {
        return QFileDialog::getOpenFileName(this, QmBtnIMPLis->text().remove(u'&'), QString(), QStringLiteral("Text File (*.txt)"));
    };
    // The colour box stands without its label; the lines of every colour
    // show while it is empty.
    DBComboBoxColorbh = ui::CreateNamed<QComboBox>(QmPanel13, "DBComboBoxColorbh");
    DBComboBoxColorbh->setEditable(true);
    DBComboBoxColorbh->setInsertPolicy(QComboBox::InsertAtTop);
    DBComboBoxColorbh->setMaxCount(20);
    DBComboBoxColorbh->lineEdit()->setPlaceholderText(QStringLiteral("颜色"));
    DBComboBoxColorbh->setMinimumWidth(90);
    // Goes in before the last item of the second header place: with 5 items it takes index 4. The
    // max keeps the index at 0 when the layout is still empty.
    if (places.header.size() > 1 && places.header[1].layout)
        places.header[1].layout->insertWidget(std::max(0, int(places.header[1].layout->count()) - 1), DBComboBoxColorbh);
    // Two signals are needed: this one for typed text and the next for a pick from the list. Both
    // may come for one change, which does no harm as the filter is simply set again.
    connect(DBComboBoxColorbh->lineEdit(), &QLineEdit::editingFinished, this, [this] { DBComboBoxColorbhChange(DBComboBoxColorbh); });
    connect(DBComboBoxColorbh, &QComboBox::textActivated, this, [this](const QString &) { DBComboBoxColorbhChange(DBComboBoxColorbh); });
    // BOMs have no partner: the browse page asks for the product instead.
    QmLabelQryItemBh->hide();
    DBEditQmQryItemBh->hide();
    auto *productLabel = ui::CreateNamed<QLabel>(QmPanel7, "QmLabelQryProduct", QStringLiteral("产品"));
    // This editor is given no data field. Its text is only read by QmQueryExpGetWhereEx when the
    // browse query is built.
    DBEditQryProduct = ui::CreateNamed<TDBEditQm>(QmPanel7, "DBEditQryProduct");
    DBEditQryProduct->setMaximumWidth(140);
    productLabel->setBuddy(DBEditQryProduct);
    BrowseRow2->insertWidget(0, productLabel);
    BrowseRow2->insertWidget(1, DBEditQryProduct);
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *rows, const QString &) { return QmQueryExpGetRowExp(rows); };
    QmBtnXSOrder->OnClick = [this](QObject *s) { QmBtnXSOrderClick(s); };
    QmBtnRefreTree->OnClick = [this](QObject *s) { QmBtnRefreTreeClick(s); };
    // The two push buttons run the same code as a double click on the cost fields, so both ways
    // share its checks and questions.
    QmBtnPushCost->OnClick = [this](QObject *) { DBEditJ_JeCostSum2DblClick(DBEditJ_JeCostSum2); };
    QmBtnPushWorker->OnClick = [this](QObject *) { DBEditJ_JeCostWorkerDblClick(DBEditJ_JeCostWorker); };
}

void TBillHpListStru::FormCreate(QObject *Sender)
{
    // Algorithms 1.
    if (!Session().OptionBool(QStringLiteral("BillHpListStruLinkXSOrder"))) {
        // With the option off, the order link's widgets are removed before the base FormCreate
        // sees them. The pointers are cleared afterwards, so code that uses them must expect null.
        for (const char *name : {"QmLabelLinkOrderBillNo", "QmLabelLinkOrderUseNo", "QmLabelKhOrderBillNo"})
            delete findChild<QLabel *>(QLatin1String(name));
        delete DBEditLinkOrderBillNo;
        delete DBEditLinkOrderUseNo;
        delete DBEditKhOrderBillNo;
        delete QmBtnXSOrder;
        DBEditLinkOrderBillNo = DBEditLinkOrderUseNo = DBEditKhOrderBillNo = nullptr;
        QmBtnXSOrder = nullptr;
    }
    PiBillHpListStruQtyBySing = Session().OptionBool(QStringLiteral("BillHpListStruQtyBySing"));
    SQLProc->setQmAlias(QStringLiteral("HpWorkLineMx"));
    // The processes are selected by the parameter WorkLineGuid, which ChooseWorkLine fills before
    // it opens the data set.
    SQLProc->SetCommandText(GetDBSetSQL(SQLProc) + QStringLiteral(" WHERE ") + QStringLiteral("BillGuid=:WorkLineGuid"));
    SQLProc->AfterOpen = [this](db::DataSet &) {
        SQLProc->setSort(QStringLiteral("IdCol"));
        GridEx().InitGridColumns(DBGridProc);
    };
    SqlRag3->SetCommandText(GetDBSetSQL(SqlRag3) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("PDMachIningLis")
                            + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid"));
    // The right to edit materials is denied unless granted, except without a running application,
    // where no user is asked about. It is set before the base FormCreate, so it is known when the
    // columns are set up.
    acBillEditMater = !AppRunning() || UserHasPower(Name(), QStringLiteral("acBillEditMater"), false);
    TProductBill::FormCreate(Sender);
}

// A new bill starts as the recipe for one product in a unit of rate 1, so both quantities agree
// from the start. The change event of S_SLUnit is held back because it would recompute the base
// quantity and walk through the lines.
void TBillHpListStru::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlMasterNewRecord(DataSet);
    const db::FieldEventSuspend off(*Head.S_SLUnit);
    Head.S_SLUnit->setValue(1);
    Head.S_SL->setValue(1);
    Head.UnitRate->setValue(1);
}

// The header fields whose change calls only for a new cost sum. The computed totals must stay out
// of this list: the sum writes them, and its own writes would start it again.
std::array<const fields::Num *, 7> TBillHpListStru::costs() const
{
    const auto &H = Head;
    return {&H.J_JECostWorker, &H.J_JECostOther, &H.J_JECostOther2, &H.J_JECostOther3, &H.J_JECostOther4, &H.RateOut, &H.CostRate1};
}

// Binds Head before the base handler uses it, then turns off the default event of the fields this
// class handles itself. A cost label takes the field's display label only when that differs from
// the bare field name; otherwise it keeps its caption from kCosts.
void TBillHpListStru::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TProductBill::SqlMasterAfterOpen(DataSet);
    const auto &H = Head;
    for (const fields::Handle *f : std::initializer_list<const fields::Handle *>{&H.S_SLUnit, &H.S_SL, &H.HpUnitName})
        SqlMaster->SetFieldDefaultEvent(f->name(), false);
    for (const fields::Num *f : costs())
        SqlMaster->SetFieldDefaultEvent(f->name(), false);
    // The four other costs are captioned as the dictionary calls them.
    for (auto [label, field] : {std::pair{"QmLabelCostOther1", &H.J_JECostOther}, {"QmLabelCostOther2", &H.J_JECostOther2},
                                {"QmLabelCostOther3", &H.J_JECostOther3}, {"QmLabelCostOther4", &H.J_JECostOther4}})
        if (auto *l = findChild<QLabel *>(QLatin1String(label)))
            if (const db::Field *f = field->field(); f && f->displayLabel() != f->fieldName())
                l->setText(f->displayLabel());
}

// Keeps the two header quantities in step, S_SL being S_SLUnit times UnitRate, and passes a change
// of unit or unit quantity on to the lines. At a rate of 12, typing 2 units gives a base quantity
// of 24, and typing a base quantity of 30 gives 2.5 units.
void TBillHpListStru::SqlMasterFieldChange(db::Field &Sender)
{
    TProductBill::SqlMasterFieldChange(Sender);
    const auto &H = Head;
    for (const fields::Num *f : costs())
        if (f->is(Sender)) {
            // A cost field touches no quantity, so the new sum is all that is needed.
            BillEventBillMasterSum(this);
            return;
        }
    // An empty or zero rate counts as 1, which also keeps the division below from dividing by
    // zero.
    const double rate = H.UnitRate.num() == 0 ? 1 : H.UnitRate.num();
    if (H.S_SL.is(Sender)) {
        db::Field &unit = *H.S_SLUnit;
        // Without this, the rounded unit quantity would come back and overwrite what was typed: a
        // base quantity of 10 at rate 3 gives 3.3333 units, and these would turn the 10 into
        // 9.9999.
        const db::FieldEventSuspend off(unit);
        unit.setValue(RoundDec(Sender.asFloat() / rate, decimals(unit)));
        return;
    }
    if (!fields::isAny(Sender, {&H.HpUnitName, &H.S_SLUnit}))
        return;
    {
        db::Field &base = *H.S_SL;
        // Held back for the same reason in the other direction: the branch above would work out
        // the unit quantity again from the rounded base quantity.
        const db::FieldEventSuspend off(base);
        base.setValue(RoundDec(H.S_SLUnit.num() * rate, decimals(base)));
    }
    if (!SqlDetail->Active())
        return;
    // Every line follows the new product quantity: by its quantity per unit
    // when the option says so, else its totals stay and the per unit follows.
    const db::ControlsDisabler frozen(*SqlDetail);
    const db::Bookmark here = SqlDetail->GetBookmark();
    // Lines that the colour filter hides must follow the product quantity too, so the loop runs
    // inside WithAllLines.
    WithAllLines([&] {
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            SqlDetail->Edit();
            // The field passed in decides which side stays. Take a line without wastage, with 3
            // per unit and a total of 30, when the product quantity goes from 10 to 20: by
            // quantity per unit the total becomes 60; otherwise the total stays 30 and the
            // quantity per unit becomes 1.5.
            lineRules(PiBillHpListStruQtyBySing ? *Lines.S_SLSing : *Lines.S_SLUnit);
            SqlDetail->Post();
        }
    });
    // The lines have just changed their amounts, so the header's costs are summed once more after
    // the loop. Only then does the cursor return to the line the user was on.
    BillEventBillMasterSum(this);
    if (SqlDetail->BookmarkValid(here))
        SqlDetail->GotoBookmark(here);
}

// A new line takes the colour now in the colour box, so it stays visible under the filter. With an
// empty box it gets an empty colour and so counts for each colour.
void TBillHpListStru::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TProductBill::SqlDetailNewRecord(DataSet);
    Lines.S_SLUnit->setValue(0);
    Lines.ParentColorBh.set(DBComboBoxColorbh ? DBComboBoxColorbh->currentText().trimmed() : QString());
}

// With Red in the box the condition is ParentColorbh='Red' or ParentColorbh='', so lines without a
// colour show beside those of the chosen one. An empty result means no restriction by colour.
QString TBillHpListStru::OwnLineFilter() const
{
    const QString colour = DBComboBoxColorbh ? DBComboBoxColorbh->currentText().trimmed() : QString();
    if (colour.isEmpty())
        return {};
    return QStringLiteral("ParentColorbh=") + SQLQuote(colour) + QStringLiteral(" or ") + QStringLiteral("ParentColorbh=''");
}

void TBillHpListStru::DBComboBoxColorbhChange(QObject *)
{
    if (!SqlDetail->Active())
        return;
    // An open edit is posted before the filter changes, since the line being edited may not belong
    // to the new colour and would drop out of view.
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    const QString filter = LineFilter();
    if (filter.isEmpty())
        SqlDetail->FilterDisable();
    else
        SqlDetail->FilterEnable(filter);
    SqlDetail->First();
}

// After Lines is bound, the default events of the quantity and wastage fields are turned off, as
// lineRules works these out. The filter is set on each opening, so a colour already in the box
// also holds for a newly loaded bill.
void TBillHpListStru::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TProductBill::SqlDetailAfterOpen(DataSet);
    const auto &L = Lines;
    for (const fields::Num *f : {&L.S_SLSing, &L.S_SLUnit, &L.S_SL, &L.WastageRate})
        SqlDetail->SetFieldDefaultEvent(f->name(), false);
    SqlDetail->FilterEnable(LineFilter());
}

void TBillHpListStru::SqlDetailFieldChange(db::Field &Sender)
{
    // A typed quantity per unit is the quantity before wastage: the total
    // follows it, and the per unit shown is derived from the total again.
    if (Lines.S_SLSing.is(Sender)) {
        lineRules(Sender);
        return;
    }
    // A new wastage rate changes neither quantity nor price, so the base calculation is passed
    // over and only the rules that carry wastage run.
    if (!Lines.WastageRate.is(Sender))
        TProductBill::SqlDetailFieldChange(Sender);
    lineRules(Sender);
}

// Keeps a line's quantity per unit, total and amount consistent after one of them changes. A typed
// quantity per unit first becomes a total, and that change leads back here to derive the shown
// quantity per unit and the amount. Other changes go straight to the derivation.
void TBillHpListStru::lineRules(const db::Field &changed)
{
    const auto &L = Lines;
    const double q = prod::ProductQty(Head.S_SL.num());
    const double w = L.WastageRate.num();
    if (L.S_SLSing.is(changed)) {
        // With 2 per unit and a product quantity of 10, the total becomes 20. The event is left on
        // here on purpose, as the rest of the line is calculated from the change of the total.
        db::Field &total = *L.S_SLUnit;
        // Through the change event: the line calculation and these rules run for the total.
        total.setValue(RoundDec(L.S_SLSing.num() * q, decimals(total)));
        // When no change handler is attached, nothing would call the rules for the new total, so
        // they are run directly.
        if (!total.OnChange)
            lineRules(total);
        return;
    }
    {
        // The derived value is written with the event held back. Otherwise it would pass for a
        // typed quantity per unit and set the total again, round after round.
        db::Field &sing = *L.S_SLSing;
        const db::FieldEventSuspend off(sing);
        const double v = prod::PerUnitWithWastage(L.S_SLUnit.num(), q, w, decimals(sing));
        if (sing.asFloat() != v)
            sing.setValue(v);
    }
    // The amount carries the wastage once, from quantity and price or from a typed amount.
    if (!fields::isAny(changed, {&L.S_SLUnit, &L.S_SL, &L.D_DJ, &L.WastageRate, &L.HpUnitName, &L.J_JE, &L.Hpbh}))
        return;
    db::Field &amount = *L.J_JE;
    // A typed amount is itself the base that wastage is added to. For the other fields the base is
    // quantity times price: 20 at a price of 5 gives 100 before wastage.
    const double base = L.J_JE.is(changed) ? amount.asFloat() : L.S_SLUnit.num() * L.D_DJ.num();
    // If the event ran, the amount with wastage would be taken for a typed one and get the wastage
    // a second time.
    const db::FieldEventSuspend off(amount);
    const double v = RoundDec(prod::AmountWithWastage(base, w), decimals(amount));
    if (amount.asFloat() != v)
        amount.setValue(v);
}

// Converts the goods' cost price to the line's unit: a cost of 24 at a goods rate of 12 gives 2
// for a line unit of rate 1. A line rate of zero and a goods rate of zero or less count as 1.
// Without a current goods record the price stays as it is.
void TBillHpListStru::BillEventBillGetPrice(QObject *)
{
    const TDataSetQm *goods = Engine().CurrentGoods;
    if (!goods || !goods->Active() || goods->IsEmpty())
        return;
    const double rate = Lines.HpUnitRate.num();
    const auto g = goodsrows::bound<goodsrows::Goods>(*goods);
    Lines.D_DJ.set(g.Cost_Price.num() * (rate == 0 ? 1 : rate) / (g.UnitRate.num() > 0 ? g.UnitRate.num() : 1));
}

// Rolls the line amounts up into the header. With materials of 200, a rate of 10 and a worker cost
// of 50, the surcharge is 20 and the total 270 if the other costs are zero.
void TBillHpListStru::BillEventBillMasterSum(QObject *Sender)
{
    TProductBill::BillEventBillMasterSum(Sender);
    TDataSetQm &M = *SqlMaster;
    double materials = 0;
    // The cost is that of the whole bill whatever colour is shown, so lines outside the filter are
    // added as well. The cursor is put back afterwards if its bookmark still holds.
    WithAllLines([&] {
        const db::ControlsDisabler frozen(*SqlDetail);
        const db::Bookmark here = SqlDetail->GetBookmark();
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
            materials += Lines.J_JE.num();
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
    });
    // Fields can be written only in an edit state. A header already being edited or inserted is
    // left in that state.
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    const auto &H = Head;
    // The order matters: the surcharge reads the material cost just written, and the total reads
    // both. As they are read back after rounding, the total matches the figures on the screen.
    setIfDiffers(H.J_JECostSUM, materials);
    setIfDiffers(H.J_JECostAdjust1Add, H.J_JECostSUM.num() * H.CostRate1.num() / 100);
    setIfDiffers(H.J_JECostSUM2, H.J_JECostSUM.num() + H.J_JECostAdjust1Add.num() + H.J_JECostWorker.num() + H.J_JECostOther.num()
                                     + H.J_JECostOther2.num() + H.J_JECostOther3.num() + H.J_JECostOther4.num());
}

// Pending edits are posted first so that the checks see the last typed values. The base save,
// which does the storing, is reached only when the product is filled in and the question about the
// default bill, if it comes up, is answered with yes.
void TBillHpListStru::QmBtnSaveClick(QObject *Sender)
{
    // 1.
    PostPendingEdits();
    // 2.
    if (Product().isEmpty())
        RaiseMsg(QStringLiteral("#BillHpListStru1"));
    // 3. one default bill per product, unless the user wants this one instead
    if (Head.DefaId.flag()) {
        TDataSetQm other(nullptr, QStringLiteral("OtherDefault"));
        // The bill's own key is excluded, so saving a default bill again does not ask about
        // itself.
        OpenSQL(QStringLiteral("Select BillNo from HpListStru  Where DefaID =1 and hpbh=:P1 and IdenGuid<>:P2"),
                {Product(), Head.IdenGuid.text()}, &other);
        billtables::HpListStru B;
        B.Bind(other);
        // No is the preselected answer, so pressing Enter by habit does not go ahead. EAbort then
        // leaves the save before anything is stored by it, with the bill still open for editing.
        if (!other.IsEmpty()
            && MsgBoxFmt(QStringLiteral("BillHpListStru2"), {B.BillNo.text()},
                         ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
            throw ui::EAbort();
    }
    // 4.
    TProductBill::QmBtnSaveClick(Sender);
}

void TBillHpListStru::QmEventUpdateState(QObject *Sender)
{
    TProductBill::QmEventUpdateState(Sender);
    // A stored order key marks the bill as made from an order line. Its product and unit came from
    // there and are locked, so they cannot drift from the order.
    const bool linked = SqlMaster->Active() && !SqlMaster->IsEmpty() && !Head.LinkOrderGuid.value().isNull();
    if (!QmEvent->QmReadOnly && linked) {
        DBEditItembh->setReadOnly(true);
        DBEditUnit->setReadOnly(true);
    }
    // Pictures hang on the stored bill.
    QmImageProcess->QmBtnPicAdd->setEnabled(!QmEvent->QmReadOnly && SqlMaster->Active() && !SqlMaster->IsEmpty() && !HeaderIsNewRow());
    // The tree and the pictures are loaded only when the tab switch button is the sender, which
    // spares the other state updates these queries. QmSelectBoxMasterSetTextAfter passes that
    // button on purpose to get the same reload.
    if (Sender == QmBtnTabSwitch) {
        RefreshTree();
        LoadProductImages();
    }
}

// The process pictures of a bill of materials hang on the bill itself.
QString TBillHpListStru::ProcessPicturesKey() const
{
    return fields::text(Head.IdenGuid);
}

void TBillHpListStru::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TProductBill::DBGridQm1QmSetColumnEvent(Sender);
    // The line's parent colour comes from the colour box when the line is created, so its column
    // is not offered for typing.
    if (LineColumn(Lines.ParentColorBh.name()))
        SetLineColumnVisible(Lines.ParentColorBh.name(), false);
    // Without the right to edit materials, the grid, the typed costs, the yield, the hours and the
    // version become read only. A grid that is already read only ends the method here.
    if (acBillEditMater || DBGridQm1->readOnly())
        return;
    DBGridQm1->setReadOnly(true);
    for (TDBNumberEditQm *e : {DBEditCostRate1, DBEditJ_JeCostWorker, DBEditCostOther1, DBEditCostOther2, DBEditCostOther3,
                               DBEditCostOther4, DBEditEligibleRate, DBEditManhour})
        e->setReadOnlyDe(true);
    DBEditFVersion->setReadOnlyDe(true);
}

// After the product is chosen, the header takes the goods' base unit, hence the rate of 1, and the
// goods' key. If no base unit is found, the unit and key stay as they were. An empty product code
// changes nothing here.
void TBillHpListStru::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TProductBill::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const QString code = Product();
    if (code.isEmpty())
        return;
    TDataSetQm base(nullptr, QStringLiteral("ProductUnit"));
    OpenSQL(QStringLiteral("SELECT UnitName, HpIdenGuid FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}, &base);
    // The goods' base unit and its key.
    fields::Text unitName{"UnitName"};
    fields::Guid goodsKey{"HpIdenGuid"};
    unitName.bind(base);
    goodsKey.bind(base);
    if (!base.IsEmpty()) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        Head.HpUnitName.set(unitName.text());
        Head.UnitRate->setValue(1);
        Head.HpIdenGuid.setValue(orZero(goodsKey));
    }
    // Sent with the tab switch button, so the structure tree and the pictures are loaded for the
    // new product.
    QmEventUpdateState(QmBtnTabSwitch);
}

QString TBillHpListStru::QmQueryExpGetWhereEx(QObject *Sender)
{
    QString where = TProductBill::QmQueryExpGetWhereEx(Sender);
    if (!BrowseNarrowed(Sender))
        return where;
    const QString name = DBEditQryProduct->text().trimmed();
    if (!name.isEmpty()) {
        // The text may stand anywhere in the product's code or name: AB searches for '%AB%' in
        // both. The brackets keep the two alternatives together when the condition is joined to
        // the others.
        const QString like = SQLQuote(u'%' + name + u'%');
        where = JoinConditions(where, QStringLiteral("(HpdanEx.hpbh like ") + like + QStringLiteral(" or ") + QStringLiteral("HpdanEx.hpmc like ")
                                          + like + u')');
    }
    return WithMainSupplier(where);
}

// A condition on a material is a condition on the lines, while the query lists bills. It is
// therefore wrapped in Exists, which finds a bill once however many of its lines match. For other
// columns the empty result leaves the condition to the query itself.
QString TBillHpListStru::QmQueryExpGetRowExp(TDataSetQm *StruFilter)
{
    // The column the query's condition row stands for.
    fields::Text column{"Col_Field"};
    if (StruFilter)
        column.bind(*StruFilter);
    const QString field = StruFilter ? column.trimmed() : QString();
    if (field.compare(QLatin1String("HpListStruMx.hpbh"), Qt::CaseInsensitive) != 0)
        return {};
    const QString own = QmQueryExp->GetQueryRowExp(false);
    if (own.isEmpty())
        return {};
    return QStringLiteral("Exists(SELECT IdenCol FROM HpListStruMx Where HpListStruMx.BillGuid=HpListStru.IdenGuid and ") + own + u')';
}

void TBillHpListStru::SqlRag3NewRecord(db::DataSet &DataSet)
{
    // The size rows hang on the bill as a line would.
    fields::Guid billKey{"BillGuid"}, lineKey{"BillMxGuid"};
    billKey.bind(DataSet);
    lineKey.bind(DataSet);
    // A size row belongs to no single material line, so both of its keys take the key of the bill.
    const db::Variant bill = Head.IdenGuid.value();
    billKey.setValue(bill);
    lineKey.setValue(bill);
}

void TBillHpListStru::QmBtnIMPLisClick(QObject *)
{
    const QString path = ChooseSizeFile ? ChooseSizeFile() : QString();
    if (!path.isEmpty())
        ImportSizeTable(path);
}

namespace {

// The ET system writes its tables in the Chinese code page of the machine
// that exported them; a file already in UTF-8 is taken as it is.
QStringList sizeTableLines(const QByteArray &bytes)
{
    // UTF-8 is tried first because its decoder reports bytes that do not fit, and Chinese text in
    // the other encoding rarely passes as valid UTF-8. If no GB18030 decoder is available, the
    // text from the first attempt is used.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            text = gb.decode(bytes);
    }
    // The pair \r\n stands first in the pattern, so a Windows line break ends one line and does
    // not add an empty one.
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

}  // namespace

// Reads an exported size table into the size rows. A file without the expected first line is
// ignored silently, while one that lacks the data heading is reported. Both are decided before a
// data set is touched, so a rejected file leaves the bill unchanged.
void TBillHpListStru::ImportSizeTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseMsgFmt(QStringLiteral("@不能打开文件%s"), {QDir::toNativeSeparators(path)});
    QStringList lines = sizeTableLines(file.readAll());
    // A trailing line break leaves no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // 1. only a size table of the ET system
    if (lines.isEmpty() || !lines.first().startsWith(QStringLiteral("*******ET系统尺寸表"), Qt::CaseInsensitive))
        return;
    // 2. the data start after "尺寸数据:"; the last line is the table's end
    const qsizetype start = lines.indexOf(QRegularExpression(QStringLiteral("^尺寸数据:.*")));
    if (start < 0)
        RaiseMsgFmt(QStringLiteral("@%s不是完整的尺寸表：没有“尺寸数据:”一行，没有导入。"), {QDir::toNativeSeparators(path)});
    lines = lines.mid(start + 1);
    if (!lines.isEmpty())
        lines.removeLast();
    // 3. one size row per named row; cell i into the size column i the grid shows
    if (!SqlRag3->Active())
        SqlRag3->Open();
    // Putting the header into edit marks the bill as changed, so that the imported rows are saved
    // with it.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    for (const QString &line : std::as_const(lines)) {
        // A run of tabs and blanks counts as one separator, so columns padded with blanks split
        // properly: "A 90  94" gives the name A and the sizes 90 and 94.
        const QStringList cells = line.split(QRegularExpression(QStringLiteral("[\t ]+")), Qt::SkipEmptyParts);
        if (cells.isEmpty())
            continue;
        const QString name = cells.first().trimmed();
        // Rows are matched by name. Importing a table again updates the existing rows and does not
        // add them twice.
        if (SqlRag3->Locate(QStringLiteral("ColName"), db::Variant(name)))
            SqlRag3->Edit();
        else {
            SqlRag3->Append();
            fields::Text rowName{"ColName"};
            rowName.bind(*SqlRag3);
            rowName.set(name);
        }
        // Cell 0 is the row's name, so the sizes begin at 1: 90 goes to C_Col1 and 94 to C_Col2. A
        // cell whose column is missing from the grid or hidden is left out.
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const QString column = QStringLiteral("C_Col") + QString::number(i);
            const int c = DBGridSize->columnOfField(column);
            if (c >= 0 && DBGridSize->column(c).visible)
                SqlRag3->FieldByName(column).setValue(cells[i].trimmed());
        }
        SqlRag3->Post();
    }
    SqlRag3->First();
}

// Offers the routings made for this product and the general ones, which carry no product code.
QString TBillHpListStru::QmSelectBoxWorkLineGetWhereEx(QObject *)
{
    return QStringLiteral("HpWorkLine.hpbh=") + SQLQuote(Product()) + QStringLiteral(" or ") + QStringLiteral("HpWorkLine.Hpbh=''");
}

// An emptied field, or one for which the lookup holds no row, clears the routing completely. This
// way the code and the key never name different routings.
void TBillHpListStru::QmSelectBoxWorkLineSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *row = QmSelectBoxWorkLine->SQLDataSet;
    if (Text.isEmpty() || !row || !row->Active() || row->IsEmpty()) {
        ChooseWorkLine(QString(), QString());
        return;
    }
    billtables::HpWorkLine routing;
    routing.Bind(*row);
    ChooseWorkLine(routing.BillNo.text(), routing.IdenGuid.text());
}

// Writes the routing's code and key to the header and reloads its processes. An empty key is
// stored as null, and since a comparison with null matches nothing in SQL, the process grid is
// then empty.
void TBillHpListStru::ChooseWorkLine(const QString &billNo, const QString &guid)
{
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.WorkLineBh.set(billNo);
    Head.WorkLineGuid.setValue(guid.isEmpty() ? db::Variant() : db::Variant(guid));
    // The parameter takes effect when the query opens, so the data set is closed, given the new
    // key and opened again.
    SQLProc->Close();
    if (db::Param *p = SQLProc->FindParam(QStringLiteral("WorkLineGuid")))
        p->value = Head.WorkLineGuid.value();
    SQLProc->Open();
}

// Only lines of orders that are neither cancelled nor finished, and that are not finished
// themselves, are offered. If the dialog gives nothing back, the bill stays as it is.
void TBillHpListStru::QmBtnXSOrderClick(QObject *Sender)
{
    if (TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("PDMachiningSelectXSOrder"),
                                               QStringLiteral("XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 "), true))
        TakeOrderLine(*dialog->SqlItem);
}

// Copies the chosen order line into the header. The closing state update then locks the product
// and unit, since the bill now has an order key.
void TBillHpListStru::TakeOrderLine(db::DataSet &rows)
{
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    selections::OrderLine O;
    O.Bind(rows);
    const auto &H = Head;
    H.LinkOrderBillNo.setValue(O.BillNo.value());
    H.LinkOrderUseNo.setValue(O.UseNo.value());
    H.LinkOrderGuid.setValue(O.IdenGuid.value());
    H.KhOrderBillNo.setValue(O.KhOrderBillNo.value());
    H.bz_HpListStru.setValue(O.BZ_XSOrderMx.value());
    // The product goes in before the unit, rate and quantity, so that a base unit filled in along
    // with it gives way to the order's own unit.
    H.Hpbh->setText(O.Hpbh.text());
    H.HpUnitName.setValue(O.HpUnitName.value());
    // The rate must be in place before the quantity, whose change event computes the base
    // quantity: a rate of 12 and 5 units give 60.
    H.UnitRate.setValue(O.UnitRate.value());
    H.S_SLUnit.setValue(O.S_SLUnit.value());
    QmEventUpdateState(this);
}

void TBillHpListStru::QmBtnRefreTreeClick(QObject *)
{
    RefreshTree();
}

// Rebuilds the tree from the product downwards. Without a product code the method returns before
// clearing, so the earlier tree stays.
void TBillHpListStru::RefreshTree()
{
    const QString code = Product();
    if (code.isEmpty() || !QmTreeView1)
        return;
    QmTreeView1->clear();
    // The product's name the header joins to its code.
    fields::Text productName{"Hpmc"};
    productName.bind(*SqlMaster);
    auto *root = new QTreeWidgetItem(QmTreeView1, {code + QStringLiteral("  ") + productName.text()});
    // The visible text joins code and name, so the bare code is kept beside it as the item's data.
    root->setData(0, Qt::UserRole, code);
    QStringList path{code};
    addTreeNodes(root, code, path);
    QmTreeView1->expandAll();
    QmTreeView1->setCurrentItem(root);
}

// Adds the materials of the product's default bill below the parent and goes down into those that
// have a structure of their own. Each level has its own data set, so the recursion does not move
// the cursor of the level above.
void TBillHpListStru::addTreeNodes(QTreeWidgetItem *parent, const QString &product, QStringList &path)
{
    TDataSetQm rows(nullptr, QStringLiteral("BomTree"));
    OpenSQL(QStringLiteral("Select HpListStruMx.IdenGuid,  HpListStruMx.Hpbh,Parent =(Select Hpbh From HpListStru where Idenguid =BillGuid And Hpbh =:P1),\r\n"
                           "Hpdan.HpCalcTypeBase,Hpdan.Hpmc From HpListStruMx  inner join HpListStru On HpListStruMx.BillGuid =HpListStru.IdenGuid \r\n"
                           "INNER JOIN Hpdan on HpListStruMx.hpbh=Hpdan.hpbh  Where HpListStru.DefaId =1 and  HpListStru.Hpbh=:P2"),
            {product, product}, &rows);
    fields::Text material{"Hpbh"}, name{"Hpmc"};
    fields::Int kind{"HpCalcTypeBase"};
    for (fields::Handle *h : std::initializer_list<fields::Handle *>{&material, &name, &kind})
        h->bind(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString code = material.text();
        auto *node = new QTreeWidgetItem(parent, {code + QStringLiteral("  ") + name.text()});
        node->setData(0, Qt::UserRole, code);
        // A code already on the way down from the root ends its branch: a
        // cycle in the data shows once instead of without end.
        if (kind.integer() != 6 || path.contains(code, Qt::CaseInsensitive))
            continue;
        // The path holds only the codes between the root and this node, so a part used in two
        // branches is opened in both. If A contains B and B contains A, the tree ends at A, B, A.
        path << code;
        addTreeNodes(node, code, path);
        path.removeLast();
    }
}

// Writes the bill's total cost to the goods record as purchase and cost price, after a question. A
// cost of zero or less is not passed on, and an article with stock in any Inventory row is
// refused, because its stock value rests on the present price.
void TBillHpListStru::DBEditJ_JeCostSum2DblClick(QObject *)
{
    const QString code = Product();
    const double cost = Head.J_JECostSUM2.num();
    if (code.isEmpty() || cost <= 0)
        return;
    TDataSetQm stock(nullptr, QStringLiteral("ProductStock"));
    OpenSQL(QStringLiteral("SELECT * FROM Inventory Where Hpbh=:P1 and (S_KCSL<>0)"), {code}, &stock);
    if (!stock.IsEmpty())
        RaiseMsgFmt(QStringLiteral("@%s货品已经有库存数量不能设置价格！"), {code});
    if (MsgBoxFmt(QStringLiteral("@将货品资料参考进价和成本设置为%s,是否继续?"), {DBEditJ_JeCostSum2->text()}, ui::MB_YESNO) != ui::IDYES)
        return;
    // The units are updated after the goods record because they copy the purchase price just
    // written to it.
    ExecSQL(QStringLiteral("ALTER TABLE Hpdan DISABLE TRIGGER  TRI_A_Hpdan\r\n"
                           "Update Hpdan SET D_JH=:P0, Cost_Price=:P1, j_kcje=S_KCSL*:P2 Where Hpbh=:P3 and Hpdan.S_KCSL=0\r\n"
                           "Update HpdanUnit SET HpdanUnit.D_JH=Hpdan.D_JH  FROM HpdanUnit INNER JOIN Hpdan ON HpdanUnit.HpIdenGuid=Hpdan.IdenGuid Where Hpdan.Hpbh=:P4\r\n"
                           "ALTER TABLE Hpdan ENABLE TRIGGER  TRI_A_Hpdan"),
            {cost, cost, cost, code, code});
}

// Passes the worker cost on as the goods' outsourcing price. It is not tied to stock value, so
// unlike the cost price it needs no stock check, only a cost above zero and a yes from the user.
void TBillHpListStru::DBEditJ_JeCostWorkerDblClick(QObject *)
{
    const QString code = Product();
    const double cost = Head.J_JECostWorker.num();
    if (code.isEmpty() || cost <= 0)
        return;
    if (MsgBoxFmt(QStringLiteral("@将货品资料委外工价设置为%s,是否继续?"), {DBEditJ_JeCostWorker->text()}, ui::MB_YESNO) != ui::IDYES)
        return;
    ExecSQL(QStringLiteral("Update Hpdan SET D_d_sjCsmach=:P0 Where Hpbh=:P3"), {cost, code});
}
