// The outsourcing order: product lines with their nested material lines, the
// open quantities of the product lines and the rescaling of their materials.

#include "production/BillCsMachiningFr.h"

#include "components/buttons/QmBtn.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "production/GoodsRows.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

using X = TBillCsMachining;
using kit::into;
using kit::plain;

// CKMCTO shows the issuing warehouse, whose key SetIssuingWarehouse writes to Ckbhto. The caption
// of DBCheckBoxIsSendOut given here is only a start: showSendOut replaces it with the one for the
// current state.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit6", "交货日期", into<&X::LabelEdit6>, "DBDATETimeEditQm3", into<&X::DBDATETimeEditQm3>, "EndDate", 1, 100},
    {"LabelEdit2", "发料仓库&Z", plain<QLabel>, "DBEditQm1", into<&X::DBEditQm1>, "CKMCTO", 1, 100},
    {"LabelEdit7", "预付定金", plain<QLabel>, "DBEditQm6", plain<TDBEditQm>, "j_JEFK", 1, 80, kit::Display},
    {nullptr, "领料关闭", nullptr, "DBCheckBoxQm3", plain<TDBCheckBoxQm>, "IsEndDraw", 2},
    {nullptr, "验收入仓完毕", nullptr, "DBCheckBoxQm2", plain<TDBCheckBoxQm>, "RunEnd", 2, 0, kit::Display},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxQm1", plain<TDBCheckBoxQm>, "runcancel", 2},
    {nullptr, "未外发", nullptr, "DBCheckBoxIsSendOut", into<&X::DBCheckBoxIsSendOut>, "IsSendout", 2},
};

// This picker serves the material grid, not the product grid: it gets DBGridMx2 as its focus
// control when the materials open, and QmSelectBoxHpbhSetTextAfter takes over the chosen goods.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxHpbh", &X::QmSelectBoxHpbh, "HpdanMx", "hpbh", "hpmc", "HpdanSelect", "hpbh", nullptr, kit::MultiSelect},
};

// The goods columns a material line takes from its goods record.
const QString kMaterialGoods = QStringLiteral("Hpdan.*;HpdanUnit.*;HpType.*;vInvenMx.*;Inventory.*;Gysdan.*;Price_kh.*;Price_Gys.*");

// The second button is built hidden, but its handler is connected like the first one's.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkOrder", "调生产计划单", into<&X::QmBtnLinkOrder>},
    {"QmBtnLinkPDMach", "调生产任务单", into<&X::QmBtnLinkPDMach>, kit::Hidden},
};

// A material row of a product's bill of materials (HpListStruAll) with its cost.
struct BomMaterial
{
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num S_SLSing{"S_SLSing"};
    fields::Num Cost_Price{"Cost_Price"};

    // Bind attaches just the fields listed here. A new member must be added to this list too, or
    // it compiles but is never bound to the query.
    auto all() { return std::tie(Ckbh, Hpbh, HpUnitName, S_SLSing, Cost_Price); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The key of the one colour/size row a query found.
QString foundRow(const db::DataSet &found)
{
    // Expects the query to stand on a found row. The key is returned as text, so it stays usable
    // after the query's data set is gone.
    fields::Guid key{"IdenGuid"};
    key.bind(found);
    return key.text();
}

double num(const TDataSetQm &ds, const char *field)
{
    return ds.GetFieldValue(QLatin1String(field)).toDouble();
}

// Writing only on a difference is what lets keepOpenQuantities run inside SqlDetailFieldChange:
// the write raises the event again, the second pass finds the value already right and the chain
// ends.
void setIfDiffers(TDataSetQm &ds, const char *field, double v)
{
    if (num(ds, field) != v) {
        TMaterialBill::EditRow(ds);
        ds.FieldByName(QLatin1String(field)).setValue(v);
    }
}

}  // namespace

TBillCsMachining::TBillCsMachining(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillCsMachining"));
    setWindowTitle(QStringLiteral("委外加工单"));
    UseBillTables(QStringLiteral("CsMachining"), Partner::Supplier, false);
    // The materials hang under the product lines and are saved with the bill.
    SqlDetailMx = new TDataSetQm(this, QStringLiteral("SqlDetailMx"));
    // Two keys place a material: BillGuid ties it to the order, and BillMxGuid to its product line
    // in SqlDetail.
    SqlDetailMx->setQmAlias(QStringLiteral("CsMachiningMx2"));
    SqlDetailMx->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlDetailMx->setQmParentKeyField(QStringLiteral("BillMxGuid"));
    SqlDetailMx->setQmParentDataSet(SqlDetail);
    DataSourceDetailMx = new TDataSourceQm(this);
    DataSourceDetailMx->setDataSet(SqlDetailMx);
    // The report keeps a pointer to this member once it is linked, so the member must be unlinked
    // before the window goes; the destructor does that.
    m_materialsForReport = {QStringLiteral("SqlDetail2"), QStringLiteral("SqlDetail2"), SqlDetailMx, false, false};
}

TBillCsMachining::~TBillCsMachining()
{
    // The report object is shared and can outlive this window; a link left behind would point into
    // freed memory. There may be no report at all.
    if (TSysPublicReport *rpt = Services().Report())
        rpt->RMReportQm1.removeLink(&m_materialsForReport);
}

// A template lists the materials through "SqlDetail2": this window's, not
// those of another order window that printed before.
void TBillCsMachining::QmEventReportLoadAfter(QObject *Sender)
{
    TMaterialBill::QmEventReportLoadAfter(Sender);
    TSysPublicReport *rpt = Services().Report();
    if (!rpt)
        return;
    // The list is copied first, because removeLink changes the report's own list during the loop.
    // This window's link from an earlier print goes too, so the addLink below never adds it a
    // second time.
    const std::vector<report::ReportDataLink *> links = rpt->RMReportQm1.links();
    for (report::ReportDataLink *link : links)
        if (link->matches(m_materialsForReport.name))
            rpt->RMReportQm1.removeLink(link);
    rpt->RMReportQm1.addLink(&m_materialsForReport);
}

void TBillCsMachining::SetupUi()
{
    // The base class has to run first: it creates the labels, the panel and DBGridQm1, which are
    // changed and moved below.
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("加工单位&G"));
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = kLookups});
    QmSelectBoxHpbh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxHpbhSetTextAfter(f, t); };
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("执行完毕"));
    if (auto *deposit = findChild<TDBEditQm *>(QStringLiteral("DBEditQm6")))
        deposit->setToolTip(QStringLiteral("预付定金，要在付款单中调此订单预付款"));
    ui::OnLeftClick(LabelEdit6, [this] { LabelEdit6Click(LabelEdit6); });
    DBEditQm1->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQm1EditButtons0Click(s); });
    connect(DBCheckBoxIsSendOut, &QCheckBox::toggled, this, [this](bool) { showSendOut(); });
    // Products on one page, their planned materials on the other.
    PageControl2 = ui::CreateNamed<TPageControlQm>(QmPanelBillEdit, "PageControl2");
    if (auto *box = qobject_cast<QVBoxLayout *>(QmPanelBillEdit->layout())) {
        // The page control takes the product grid's place in the panel. removeWidget only takes
        // the grid out of the layout; it gets its new parent when it is added to the layout of
        // TabSheet3.
        box->removeWidget(DBGridQm1);
        box->addWidget(PageControl2, 1);
    }
    TabSheet3 = ui::CreateNamed<QWidget>(PageControl2, "TabSheet3");
    TabSheet4 = ui::CreateNamed<QWidget>(PageControl2, "TabSheet4");
    PageControl2->addTab(TabSheet3, QStringLiteral("加工产品"));
    PageControl2->addTab(TabSheet4, QStringLiteral("计划投料明细"));
    (new QVBoxLayout(TabSheet3))->addWidget(DBGridQm1);
    DBGridMx2 = ui::CreateNamed<TDBGridQm>(TabSheet4, "DBGridMx2");
    DBGridMx2->setDataSource(DataSourceDetailMx);
    (new QVBoxLayout(TabSheet4))->addWidget(DBGridMx2);
    // Going to the materials first posts the product line being edited, so that they hang under a
    // stored line and its current quantity.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl2->currentWidget() != TabSheet4)
            return;
        if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
            SqlDetail->Post();
        // Decided anew each time the page is shown, because it depends on the bill's state and on
        // there being a product line for a material to belong to.
        DBGridMx2->setReadOnly(QmEvent->QmReadOnly || !SqlDetail->Active() || SqlDetail->IsEmpty());
    });
    // The condition is on BillGuid, so one query fetches the materials of the whole order rather
    // than those of one product line, in the order of IdenCol.
    SqlDetailMx->SetCommandText(GetDBSetSQL(SqlDetailMx) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + QStringLiteral("CsMachiningMx2")
                                + QStringLiteral(".") + QStringLiteral("BillGuid") + QStringLiteral("=:") + QStringLiteral("IdenGuid")
                                + QStringLiteral("\r\n") + QStringLiteral(" ORDER ") + QStringLiteral(" By ") + QStringLiteral("CsMachiningMx2")
                                + QStringLiteral(".IdenCol"));
    SqlDetailMx->OnNewRecord = [this](db::DataSet &ds) { SqlDetailMxNewRecord(ds); };
    SqlDetailMx->OnFieldChange = [this](db::Field &f) { SqlDetailMxFieldChange(f); };
    SqlDetailMx->AfterOpen = [this](db::DataSet &) {
        // Bound before anything else, as the event handlers and the column setup below work
        // through Materials.
        Materials.Bind(*SqlDetailMx);
        const auto &W = Materials;
        // SqlDetailMxFieldChange does the work for these fields itself.
        for (const fields::Handle *f : std::initializer_list<const fields::Handle *>{&W.Ckbh, &W.S_SLSing, &W.S_SLUnit, &W.S_SL, &W.D_DJ})
            SqlDetailMx->SetFieldDefaultEvent(f->name(), false);
        GridEx().InitGridColumns(DBGridMx2);
        if (grid::GridColumn *unit = DBGridMx2->FindColumnByField(QStringLiteral("HpUnitName"))) {
            unit->buttonStyle = grid::ButtonStyle::DropDown;
            unit->onButtonClick = [this](grid::GridColumn &) { PickUnit(*DBGridMx2, *SqlDetailMx); };
            DBGridMx2->columnChanged(DBGridMx2->columnOfField(QStringLiteral("HpUnitName")));
        }
        QmSelectBoxHpbh->setFocusControl(DBGridMx2);
        // Who may not see prices sees none of the materials' either.
        if (FPower && FPower->acPriceHide)
            for (const char *f : {"D_DJ", "J_JE", "D_JH", "Cost_Price"})
                DBGridMx2->ColumnVisible(QLatin1String(f), false);
    };
    SqlDetail->BeforePost = [this](db::DataSet &ds) { SqlDetailBeforePost(ds); };
    QmBtnLinkOrder->OnClick = [this](QObject *s) { QmBtnLinkOrderClick(s); };
    QmBtnLinkPDMach->OnClick = [this](QObject *s) { QmBtnLinkPDMachClick(s); };
}

void TBillCsMachining::LabelEdit6Click(QObject *)
{
    EndDateToLines(!DBDATETimeEditQm3->isReadOnly(), QStringLiteral("BillCsMachining_enddate"), {}, false);
}

void TBillCsMachining::DBEditQm1EditButtons0Click(QObject *)
{
    // The warehouse also goes to the material rows, so nothing is picked on a read-only bill or
    // without a header row.
    if (QmEvent->QmReadOnly || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // The picker opens on the present warehouse; leaving it without a choice changes nothing.
    if (PopSelectItemTypeExecute(DBEditQm1, QStringLiteral("CKTYPE0"), Head.Ckbhto.text()))
        SetIssuingWarehouse(PopSelectItemTypeGetKey(QStringLiteral("CKTYPE0")));
}

void TBillCsMachining::SetIssuingWarehouse(const QString &key)
{
    if (key.isEmpty())
        return;
    // The new key goes to the header and to the existing materials, replacing a warehouse a
    // material had been given of its own. Materials added later take it from Ckbhto in
    // SqlDetailMxNewRecord.
    EditRow(*SqlMaster);
    Head.Ckbhto.set(key);
    SqlMaster->Post();
    SetInEveryRow(*SqlDetailMx, Materials.Ckbh.name(), db::Variant(Head.Ckbhto.text()));
}

// Whether the order went out shows in the check box's caption and colour.
void TBillCsMachining::showSendOut()
{
    // Besides the toggled signal, QmEventUpdateState calls this too, as Qt sends no signal when
    // another order loads with the same state and the first caption would stay.
    const bool sent = DBCheckBoxIsSendOut->isChecked();
    DBCheckBoxIsSendOut->setText(GetLangText(sent ? QStringLiteral("BillCsMachining_IsSend1") : QStringLiteral("BillCsMachining_IsSend2")));
    DBCheckBoxIsSendOut->setStyleSheet(sent ? QStringLiteral("color: green") : QStringLiteral("color: blue"));
}

void TBillCsMachining::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Head is bound before the base handler, so that overrides called from there find its fields.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillCsMachining::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    LineIsSerial.bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
}

void TBillCsMachining::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlMasterNewRecord(DataSet);
    // The delivery date starts as the login date; without a valid one it is left alone.
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(Session().Locale.LoginDate);
    // Materials are first expected to leave the warehouse the products come back to. This follows
    // the base handler, so a warehouse set there is the one copied.
    Head.Ckbhto.set(Head.Ckbh.text());
}

void TBillCsMachining::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailNewRecord(DataSet);
    // A new line starts with the header's delivery date and pause flag as they are at that moment.
    SetLine("EndDate", SqlMaster->GetFieldValue(Head.EndDate.name()));
    SetLine("MxRuncancel", db::Variant(Head.runcancel.flag()));
}

// What is still to come back, never below 0; a line not fully back is open again.
void TBillCsMachining::keepOpenQuantities()
{
    // Of 100 ordered with 40 back, 60 stay open; with 120 back the result is 0, not -20. The same
    // is done in the line's own unit.
    setIfDiffers(*SqlDetail, "S_JHNotSL", std::max(0.0, Line("S_SL") - Line("S_JHSL")));
    setIfDiffers(*SqlDetail, "S_JHNotSLUnit", std::max(0.0, Line("S_SLUnit") - Line("S_JHSLUnit")));
    // This only reopens. Raising a finished line from 100 to 150 clears MxRunend, but nothing here
    // sets it when the last piece comes back.
    if (Line("S_JHSL") < Line("S_SL"))
        setIfDiffers(*SqlDetail, "MxRunend", 0);
}

void TBillCsMachining::SqlDetailBeforePost(db::DataSet &)
{
    // Worked out once more just before the line is stored, so that the open quantities saved agree
    // with the ordered and received ones.
    keepOpenQuantities();
}

void TBillCsMachining::SqlDetailFieldChange(db::Field &Sender)
{
    TMaterialBill::SqlDetailFieldChange(Sender);
    TMaterialBill::EditRow(*SqlDetail);
    keepOpenQuantities();
    // The prefix covers S_SL and S_SLUnit, but not the S_JH fields that keepOpenQuantities writes,
    // so updating the open quantities does not rescale the materials again.
    if (Sender.fieldName().startsWith(QLatin1String("S_SL"), Qt::CaseInsensitive))
        rescaleMaterials();
}

// The materials follow the product's quantity, each by its quantity per product.
void TBillCsMachining::rescaleMaterials()
{
    if (!SqlDetailMx->Active() || SqlDetailMx->IsEmpty())
        return;
    // Example: 50 products at 2 each need 100 of the material. If 80 were drawn, S_SLDrawDiff
    // becomes -20; with nothing drawn it is 0, not -100.
    const double product = Line("S_SL");
    const auto &W = Materials;
    // Keeps the grid from following the cursor through all the rows while they are recalculated.
    const db::ControlsDisabler quiet(*SqlDetailMx);
    for (SqlDetailMx->First(); !SqlDetailMx->Eof(); SqlDetailMx->Next()) {
        TMaterialBill::EditRow(*SqlDetailMx);
        const double qty = product * W.S_SLSing.num();
        // This change also reaches SqlDetailMxFieldChange, which brings unit quantity and amount
        // into line. With a product quantity of 0 the need becomes 0 but S_SLSing survives, as the
        // handler does not divide by 0, so a later quantity can scale from it again.
        W.S_SL.set(qty);
        const double drawn = W.s_SLDrawEff.num();
        if (drawn != 0)
            W.S_SLDrawDiff.set(drawn - qty);
        else if (W.S_SLDrawDiff.num() != 0)
            W.S_SLDrawDiff.set(0);
        SqlDetailMx->Post();
    }
    // The cursor ends on the first material, not on the one it stood on before.
    SqlDetailMx->First();
}

void TBillCsMachining::SqlDetailMxNewRecord(db::DataSet &)
{
    // A new material belongs to the product line that is current at that moment, and starts with
    // the header's issuing warehouse.
    Materials.BillMxGuid.set(Lines.IdenGuid.text());
    Materials.Ckbh.set(Head.Ckbhto.text());
}

// Keeps quantity per product, total need, unit quantity and amount of a material consistent,
// whichever of them is entered. The steps build on each other: first the need or the quantity per
// product, then the unit conversion, last the amount.
void TBillCsMachining::SqlDetailMxFieldChange(db::Field &Sender)
{
    // The assignments below raise this event again; the flag stops quantity per product and need
    // from recalculating each other in turn. The scope guard also clears it when an exception is
    // thrown.
    if (m_materialChanging)
        return;
    m_materialChanging = true;
    const auto back = qScopeGuard([this] { m_materialChanging = false; });
    TDataSetQm &M = *SqlDetailMx;
    const auto &W = Materials;
    const double product = Line("S_SL");
    // With 50 products, a quantity per product of 2 gives a need of 100, and entering a need of
    // 150 gives 3 per product. Without a product quantity there is nothing to divide by, and the
    // quantity per product stays.
    if (W.S_SLSing.is(Sender))
        W.S_SL.set(product * W.S_SLSing.num());
    else if (fields::isAny(Sender, {&W.S_SLUnit, &W.S_SL}) && product != 0)
        W.S_SLSing.set(Sender.asFloat() / product);
    // A new warehouse changes no quantity: the line takes the warehouse's
    // name and stock as a product line would.
    if (W.Ckbh.is(Sender) && !Sender.asString().isEmpty()) {
        TMaterialBill::SqlDetailFieldChange(Sender);
        return;
    }
    // The line's unit against the base unit; a line without a rate counts
    // both alike.
    const QString counted = W.S_SLSing.is(Sender) ? QString(W.S_SL.name()) : Sender.fieldName();
    if (W.HpUnitRate.num() > 0)
        QmBillQtyCalc(M, counted);
    else if (W.S_SLUnit.is(Sender))
        W.S_SL.set(Sender.asFloat());
    else if (fields::same(counted, W.S_SL.name()))
        W.S_SLUnit.set(W.S_SL.num());
    if (W.S_SLUnit.num() == 0 && fields::startsWith(Sender.fieldName(), "J_JE"))
        QmBillQtyInit(M);
    // Read after the conversion, which may have changed S_SLUnit: 4 units at 2.5 give 10.
    const double amount = W.S_SLUnit.num() * W.D_DJ.num();
    if (W.J_JE.num() != amount)
        W.J_JE.set(amount);
}

void TBillCsMachining::SqlRagNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagNewRecord(DataSet);
    LinkRagToLine();
}

// A colour/size row keeps what is still to come back of it and finds the
// plan's and the order's row of its colour and size.
void TBillCsMachining::SqlRagBeforePost(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagBeforePost(DataSet);
    // Of 30 ordered in one colour and size with 12 back, 18 are open. This is done for every row,
    // while the links below need a row that belongs to the current line.
    const double open = std::max(0.0, num(*SqlRag, "S_SL") - num(*SqlRag, "s_jhsl"));
    if (num(*SqlRag, "S_JHNotSl") != open)
        SetRag("S_JHNotSl", open);
    if (!RagRowOfLine())
        return;
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    // A link already set is kept and costs no query. When the plan has no row of this colour and
    // size, LinkGuid stays blank.
    if (!Blank(*SqlDetail, "LinkGuid") && Blank(*SqlRag, "LinkGuid")
        && FindOneRag(QStringLiteral("Select IdenGuid From CsMachProjectRag where BillMxGuid=:P1 and Colorbh=:P2 and Sizebh=:P3"),
                      db::Variant(Lines.LinkGuid.text()), source))
        SetRag("LinkGuid", db::Variant(foundRow(source)));
    // Copied on every post, unlike the two keys, so it follows the line's order number.
    SetRag("LinkOrderBillNo", Lines.LinkOrderBillNo.text());
    if (!Blank(*SqlDetail, "LinkOrderGuid") && Blank(*SqlRag, "LinkOrderGuid")
        && FindOneRag(QStringLiteral("SELECT IdenGuid From XSOrderRag where BillMxGuid=:P1 and Colorbh=:P2 and Sizebh=:P3 "),
                      db::Variant(Lines.LinkOrderGuid.text()), source))
        SetRag("LinkOrderGuid", foundRow(source));
}

// A product taken from a plan is made in the plan's colours and sizes.
void TBillCsMachining::SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &)
{
    // LinkGuid holds the key of the plan line, by which the colours and sizes are looked up. A
    // line entered by hand has no LinkBillNo and is left alone.
    if (!Blank(*SqlDetail, "LinkBillNo"))
        RagListsOfSource(QStringLiteral("CsMachProjectRag"), Lines.LinkGuid.text(), ColorGroup);
}

void TBillCsMachining::BillEventBillGetPrice(QObject *Sender)
{
    // The base class prices the line first; the processing price then replaces that result if the
    // goods record has one. A null price leaves the base class's price standing.
    TMaterialBill::BillEventBillGetPrice(Sender);
    const db::Variant price = GetSQLValue(QStringLiteral("SELECT D_SJCsMach FROM Hpdan Where Hpbh=:P1"),
                                          {Lines.Hpbh.text()}, QStringLiteral("D_SJCsMach"));
    if (!price.isNull())
        SetLine("D_DJ", price);
}

void TBillCsMachining::QmSelectBoxHpbhSetTextAfter(db::Field *, const QString &)
{
    // The goods come from the picker's own data set, not from the arguments, so there must be a
    // row to read.
    if (TDataSetQm *goods = QmSelectBoxHpbh->SQLDataSet; goods && goods->Active() && !goods->IsEmpty())
        TakeMaterialGoods(*goods);
}

// Fills the current material row from a goods record; both the picker and LoadMaterials use it.
// The unit and its rate go in before the price, so that the amount is worked out with the right
// unit. The cast is needed because FieldLinkValue takes a non-const data set.
void TBillCsMachining::TakeMaterialGoods(const db::DataSet &goods)
{
    EditRow(*SqlDetailMx);
    const auto g = goodsrows::bound<goodsrows::Goods>(goods);
    Materials.HpUnitName.setValue(g.UnitName.value());
    Materials.HpUnitRate.setValue(g.UnitRate.value());
    Materials.D_DJ.setValue(g.Cost_Price.value());
    FieldLinkValue(*SqlDetailMx, QString(), kMaterialGoods, const_cast<db::DataSet *>(&goods), QString());
}

void TBillCsMachining::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    // The base class fills the product line first; only then does the line hold the product number
    // whose materials are loaded.
    TMaterialBill::QmSelectBoxDetailSetTextAfter(Sender, Text);
    LoadMaterials();
}

// Fills in the materials of the current product line from the bill of materials of its product.
// The line is posted first, so the materials attach to a stored row and are calculated with its
// quantity.
void TBillCsMachining::LoadMaterials()
{
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    const QString product = Lines.Hpbh.text();
    const QString line = Lines.IdenGuid.text();
    TDataSetQm bom(nullptr, QStringLiteral("SqlBom"));
    OpenSQL(QStringLiteral("Select * From HpListStruAll Where DefaID=1 and Prhpbh=:P1"), TVarArray{product}, &bom);
    if (!SqlDetailMx->Active())
        return;
    BomMaterial b;
    b.Bind(bom);
    for (bom.First(); !bom.Eof(); bom.Next()) {
        // A material already under this line is updated instead of added, so choosing the same
        // product again does not double the rows. A bill of materials that names a material twice
        // also ends as one row, with the later values.
        if (SqlDetailMx->Locate(QStringLiteral("BillMxGuid;Hpbh"), {db::Variant(line), db::Variant(b.Hpbh.text())}))
            SqlDetailMx->Edit();
        else
            SqlDetailMx->Append();
        Materials.Ckbh.set(b.Ckbh.text());
        Materials.Hpbh.set(b.Hpbh.text());
        Materials.HpUnitName.set(b.HpUnitName.text());
        TDataSetQm goods(nullptr, QStringLiteral("SqlMaterialGoods"));
        // Looked up by goods and unit together, because the unit rate belongs to that unit. If
        // none is found, the row keeps what the bill of materials gave.
        OpenSQL(QStringLiteral("SELECT * FROM HpdanEx Where Hpbh=:P1 and UnitName=:P2"), TVarArray{b.Hpbh.text(), b.HpUnitName.text()},
                &goods);
        if (!goods.IsEmpty())
            TakeMaterialGoods(goods);
        // These come after TakeMaterialGoods, which writes a price of its own: the cost from the
        // bill of materials is to win. The quantity per product also needs the unit rate in place,
        // as setting it calculates both quantities.
        Materials.S_SLSing.set(b.S_SLSing.num());
        Materials.D_DJ.set(b.Cost_Price.num());
        Materials.Cost_Price.set(b.Cost_Price.num());
        SqlDetailMx->Post();
    }
    // The line was posted at the start, so it is put back into edit for the user to go on with it.
    SqlDetail->Edit();
}

void TBillCsMachining::QmEventUpdateState(QObject *Sender)
{
    TMaterialBill::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // Pause takes precedence over completion: a paused order shows the red text even if it is
    // finished as well, and the label is hidden when neither applies.
    const bool paused = Head.runcancel.flag();
    QmLabelStateEx->setText(GetLangText(paused ? QStringLiteral("TxBillDate_RunCancel") : QStringLiteral("TxBillDate_Runend")));
    QmLabelStateEx->setStyleSheet(paused ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    QmLabelStateEx->setVisible(paused || Head.RunEnd.flag());
    // The processor stays once products came back.
    billtables::CsMachiningMx line;
    // The test reads through this binding and ignores its argument, so it relies on AnyLine moving
    // the cursor of SclDetail.
    line.Bind(*SclDetail);
    const bool received = AnyLine([&line](const db::DataSet &) { return line.S_JHSL.num() != 0; });
    DBEditItembh->setReadOnlyDe(received || QmEvent->QmReadOnly);
    // Empty when nothing came back, which also clears a tooltip left by the order shown before.
    const QString why = received ? GetLangText(QStringLiteral("BillCgOrder_jhsl")) : QString();
    DBEditItembh->setToolTip(why);
    if (received || QmEvent->QmReadOnly)
        ShowStatusText(why);
    showSendOut();
}

void TBillCsMachining::QmBtnDeleteClick(QObject *Sender)
{
    // Delete acts on the page in front: on the materials page it removes a material, otherwise the
    // base class deletes from the products.
    if (PageControl2->currentWidget() != TabSheet4) {
        TMaterialBill::QmBtnDeleteClick(Sender);
        return;
    }
    if (!SqlDetailMx->Active() || SqlDetailMx->IsEmpty())
        return;
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO) != ui::IDYES)
        return;
    // A drawn material stays.
    if (num(*SqlDetailMx, "S_SlDraw") == 0)
        SqlDetailMx->Delete();
}

void TBillCsMachining::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TMaterialBill::DBGridQm1GetCellParams(Column, Field, Params);
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // A line being inserted has 0 ordered and 0 back and would count as complete, hence the test
    // of the state. Green comes first, so a rework line that is fully back is no longer blue.
    if (Line("S_SLUnit") <= Line("S_JHSLUnit") && SqlDetail->State() != db::DataSetState::Insert)
        Params.fontColor = Qt::darkGreen;
    else if (Lines.IsRework.flag())
        Params.fontColor = Qt::blue;
}

void TBillCsMachining::QmBtnLinkOrderClick(QObject *Sender)
{
    // No condition is passed on; TakePlanLines decides for each chosen row whether it can be
    // taken.
    ChooseRows(Sender, QStringLiteral("CsMachiningSelectProject"), QString(),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakePlanLines(rows, chosen); });
}

void TBillCsMachining::TakePlanLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // What outsourcing, production tasks and assembly took already: with 100 planned and 30,
        // 20 and 10 taken, 40 are left for this order.
        const double taken = Row(row, "S_CSMachSl") + Row(row, "S_PDMachSL") + Row(row, "S_ZZFin");
        // Passed over are plan lines already on this order, closed ones and those with nothing
        // left.
        if (HasLine("LinkGuid", RowText(row, "IdenGuid")) || Row(row, "MXRUNEND") == 1 || taken >= Row(row, "S_SL"))
            return;
        SqlDetail->Append();
        // The order's field comes first in each pair. The plan line's own link to the sales order
        // moves to the LinkOrder fields, and LinkGuid now holds the plan line's key, which
        // SqlRagBeforePost later searches by.
        CopyFromRow(row, {{"LinkGuid", "IdenGuid"}, {"LinkBillNo", "BillNo"}, {"LinkUseNo", "UseNo"}, {"LinkOrderBillNo", "LinkBillNo"},
                          {"LinkOrderUseNo", "LinkUseNo"}, {"LinkOrderGuid", "LinkGuid"}, {"KhOrderBillNo", "KhOrderBillNo"},
                          {"Scpc", "Scpc"}, {"Scpc2", "Scpc2"}});
        CopyNumberedFields(row, QStringLiteral("BZ_CsMachProjectMx"), *SqlDetail, QStringLiteral("BZ_CsMachiningMx"));
        SetArticleFrom(row);
        CopyFromRow(row, {{"D_DJ", "D_DJ"}});
        // The quantity is set last, on a line that already has its article and price; the change
        // also brings the open quantities up to date.
        SetLine("S_SL", Row(row, "S_SL") - taken);
    });
    // The last line taken is still in edit when the loop ends.
    PostCurrentLine();
    QmEventUpdateState(this);
}

void TBillCsMachining::QmBtnLinkPDMachClick(QObject *Sender)
{
    // The header is stored before any lines are taken, so that they are added to an existing bill.
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    ChooseRows(Sender, QStringLiteral("PDMachStockSelectBill"), QString(),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeTaskLines(rows, chosen); });
}

void TBillCsMachining::TakeTaskLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // Task lines are recognised by LinkPDMachGuid, plan lines by LinkGuid, so the two sources
        // do not block each other.
        if (HasLine("LinkPDMachGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        CopyFromRow(row, {{"KHOrderBillNo", "KhOrderBillNo"}, {"LinkPDMachGuid", "IdenGuid"}});
        // The article has to be filled in first, because the test below reads LineIsSerial and
        // BarcodeType from the new line.
        SetArticleFrom(row);
        // Serial goods and goods in colours and sizes take their quantity from their own rows.
        if (!LineIsSerial.flag() && Line("BarcodeType") == 9)
            SetLine("S_SLUnit", Row(row, "S_SLUnf"));
    });
    QmEventUpdateState(this);
}
