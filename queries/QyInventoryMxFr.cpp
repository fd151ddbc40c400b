/*
 * Extends the general query window to stock per warehouse and goods, with filters for warehouse,
 * goods kind and batch, and colours for stock outside its limits. The filter edits note themselves
 * in m_runner and call runQuery; the query expression then calls back into QmQueryExpGetWhereEx
 * and QmQueryExpGetHaving to collect the conditions. With the option UseScpc, a second grid
 * follows the current row and shows its batches. The buttons carry shortages into an open bill
 * through addShortages, or make whole purchase orders through beshort::GenerateOrders.
 */
#include "queries/QyInventoryMxFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormEvent.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmSession.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "documents/BillHPSilFr.h"
#include "documents/QmBillDataFx.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/FormBuilder.h"
#include "queries/QyBeShortOrders.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>

namespace {

using X = TQyInventoryMx;

// SetupUi creates the buttons from this table and stores them in the members named here; the click
// handlers are attached there afterwards.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnJHOrder", "加入采购订单", kit::into<&X::QmBtnJHOrder>, kit::NotDefault},
    {"QmBtnCSMachProject", "加入生产计划", kit::into<&X::QmBtnCSMachProject>, kit::NotDefault},
    {"QmBtnJHOrderGen", "生成采购订单", kit::into<&X::QmBtnJHOrderGen>, kit::NotDefault},
};

double num(const db::DataSet &rows, const char *field)
{
    return fields::num(rows, field);
}

}  // namespace

// Keeps a stock row if its goods and warehouse have at least one batch containing the text: A1
// searches for %A1%, so XA12 matches too. The arg call applies to the last literal alone, the one
// that holds %1. An empty batch gives no HAVING clause at all.
QString InventoryBatchHaving(const QString &batch)
{
    if (batch.isEmpty())
        return {};
    return QStringLiteral(" HAVING ")
           + QStringLiteral(" Exists(Select IdenCol FROM Inventory Where Inventory.Hpbh = HpdanMx.Hpbh ") + QStringLiteral(" and ")
           + QStringLiteral("Inventory.Ckbh = CkType.Key_ and Inventory.Scpc like %1)").arg(SQLQuote(u'%' + batch + u'%'));
}

void TQyInventoryMx::SetupUi()
{
    TQmQuery::SetupUi();
    auto *top = qobject_cast<QHBoxLayout *>(QMPanel1->layout());
    // The base class has already filled this row, so the new widgets go in from position 1, and
    // counting up keeps them in the order they are placed.
    int at = 1;
    auto place = [&](QWidget *w) { top->insertWidget(at++, w); };
    place(ui::CreateNamed<QLabel>(QMPanel1, "QmLabelCkbh", QStringLiteral("仓库")));
    DBEditCkbh = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditCkbh");
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhButtonClick(s); });
    place(DBEditCkbh);
    place(ui::CreateNamed<QLabel>(QMPanel1, "QmLabelLbType_Hp", QStringLiteral("货品类别")));
    DBEditHpType = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditHpType");
    DBEditHpType->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditHpTypeEditButtons0Click(s); });
    place(DBEditHpType);
    QmLabelScpc = ui::CreateNamed<QLabel>(QMPanel1, "QmLabelScpc", QStringLiteral("批次查找"));
    // The batch label and edit are always created but stay hidden until FormCreate finds UseScpc
    // switched on, so other methods can read DBEditScpc without a null test.
    QmLabelScpc->hide();
    place(QmLabelScpc);
    DBEditScpc = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditScpc");
    DBEditScpc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditScpcEditButtons0Click(s); });
    DBEditScpc->hide();
    connect(DBEditScpc, &QLineEdit::returnPressed, this, [this] { DBEditScpcEditButtons0Click(DBEditScpc); });
    place(DBEditScpc);
    kit::Buttons(*this, kButtons, {QMPanel2, qobject_cast<QHBoxLayout *>(QMPanel2->layout()), 1});
    QmBtnJHOrder->OnClick = [this](QObject *s) { QmBtnJHOrderClick(s); };
    QmBtnCSMachProject->OnClick = [this](QObject *s) { QmBtnCSMachProjectClick(s); };
    QmBtnJHOrderGen->OnClick = [this](QObject *s) { QmBtnJHOrderGenClick(s); };
    SqlSil = new TDataSetQm(this, QStringLiteral("SqlSil"));
    SqlSil->ProviderName = QStringLiteral("DSPDBSrv");
    SQLScpc = new TDataSetQm(this, QStringLiteral("SQLScpc"));
    SQLScpc->ProviderName = QStringLiteral("DSPDBSrv");
    // The batch condition joins the query through this callback, which QmQueryExpGetHaving
    // answers.
    QmQueryExp->OnGetHaving = [this](QObject *s) { return QmQueryExpGetHaving(s); };
}

void TQyInventoryMx::FormCreate(QObject *Sender)
{
    TQmQuery::FormCreate(Sender);
    // The batches of the current row, below the list.
    if (Session().OptionBool(QStringLiteral("UseScpc"), QString(), false)) {
        CreatePanelEx(true);
        SQLScpc->setQmAlias(QStringLiteral("SQLScpc"));
        // Runs for the stock row that is current and reads its batches by warehouse and goods. The
        // cast holds because the detail passed in is SQLScpc, a TDataSetQm.
        SQLScpc->SetMasterFetch(*SqlQmQuery, [](db::ClientDataSet &detail, db::DataSet &master) {
            auto &rows = static_cast<TDataSetQm &>(detail);
            fields::Text warehouse{"Ckbh"}, goods{"Hpbh"};
            fields::bindAll(master, std::tie(warehouse, goods));
            rows.SQLGet(QStringLiteral("SELECT Inventory.Scpc, Inventory.Scpc2, Inventory.SCDate, Inventory.BZDate, Inventory.S_KCSL, "
                                       "Inventory.J_KCJE FROM Inventory Where Inventory.Ckbh=:P1 and Inventory.Hpbh=:P2"),
                        {warehouse.value(), goods.value()});
        });
        DBGridScpc = CreatePanelExGrid(SQLScpc, "DBGridScpc", "DataSourceScpc");
        DBGridScpc->setFixedWidth(500);
        DBGridScpc->setReadOnlyDe(true);
        QmLabelScpc->show();
        DBEditScpc->show();
    }
    // The user's own warehouse first.
    if (TDataSetQm *ck = TSharedLists().Warehouses(); ck && ck->Active() && !Session().App.QmDeCkbh.isEmpty()
        && ck->Locate(QStringLiteral("Key_"), db::Variant(Session().App.QmDeCkbh))) {
        // The edit shows the warehouse's name while SCkbh holds its key, and the filter uses both,
        // so they have to be set together.
        DBEditCkbh->setText(fields::text(ck, "Text"));
        SCkbh = Session().App.QmDeCkbh;
    }
    QueryByDefault = true;
}

// Writes the window's own edits into the query's filter rows, each as shown text plus key. The
// text returned is still the one the base class built.
QString TQyInventoryMx::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmQuery::QmQueryExpGetWhereEx(Sender);
    TDataSetQm *rows = SqlQmQuery->StruFilter();
    if (rows && rows->Active()) {
        rows->UpdateStruFilter(QStringLiteral("CkType.Key_"), DBEditCkbh->text(), SCkbh, QStringLiteral("="), false, 0);
        rows->UpdateStruFilter(QStringLiteral("HpdanMx.LbType_Hp"), DBEditHpType->text(), SLbType_Hp, QStringLiteral("LikeLeft"), false, 0);
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        // A state condition left empty is filled with 0, so the row does not stay blank.
        if (rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("InventoryState")), nocase)
            && fields::text(rows, "Col_Text").isEmpty()) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(QStringLiteral("0")));
            rows->Post();
        }
    }
    return where;
}

QString TQyInventoryMx::QmQueryExpGetHaving(QObject *)
{
    // A run that the batch edit did not start forgets the batch.
    if (m_runner != DBEditScpc)
        DBEditScpc->clear();
    // Read after the clearing above, so a run started from another edit gets an empty text and
    // with it no batch condition.
    return InventoryBatchHaving(DBEditScpc->text().trimmed());
}

void TQyInventoryMx::DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmQuery::DBGridQm1GetCellParams(Grid, Column, Field, Params);
    TDataSetQm &q = *SqlQmQuery;
    if (!Field || !q.Active() || q.QmAlias().compare(QLatin1String("VInventoryMxbyRag"), Qt::CaseInsensitive) == 0)
        return;
    // The figures come from the query's current row, whichever column is being drawn; the column
    // only decides which rule applies.
    const double stock = num(q, "S_KCSL");
    const QString name = Field->fieldName();
    if (name.compare(QLatin1String("S_OrderXSSL"), Qt::CaseInsensitive) == 0 && num(q, "S_OrderXSSL") > stock)
        Params.fontColor = Qt::red;
    // A limit of 0 counts as not set, here and for CKXX below. With CKSX 100 a stock of 120 turns
    // the cell red; with CKXX 10 a stock of 4 does.
    if (name.compare(QLatin1String("CKSX"), Qt::CaseInsensitive) == 0 && num(q, "CKSX") != 0 && stock > num(q, "CKSX"))
        Params.background = Qt::red;
    if (name.compare(QLatin1String("CKXX"), Qt::CaseInsensitive) == 0 && num(q, "CKXX") != 0 && stock < num(q, "CKXX"))
        Params.background = Qt::red;
}

void TQyInventoryMx::DBGridQm1DblClick(QObject *Sender)
{
    TQmQuery::DBGridQm1DblClick(Sender);
    const QString goods = fields::text(*SqlQmQuery, "Hpbh");
    // The serial list is shown only when serial numbers are in use and the row has a goods code;
    // the base class has handled the double click by then.
    if (Session().App.PiUseSerial <= 0 || goods.isEmpty())
        return;
    SqlSil->SQLGet(QStringLiteral("SELECT * FROM InvenSil Where Ckbh=:P1 and Hpbh=:P2 and InvState =0"),
                   {db::Variant(fields::text(*SqlQmQuery, "Ckbh")), db::Variant(goods)});
    BillHPSilShow(SqlSil, true);
}

void TQyInventoryMx::SqlQmQueryAfterScroll(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterScroll(DataSet);
    const QString batch = DBEditScpc->text().trimmed();
    // SQLScpc is opened only with UseScpc on, so without it this ends here.
    if (!SQLScpc->Active() || batch.isEmpty())
        return;
    // Puts the batch grid on the first batch that begins with the typed text. The query itself
    // also accepts the text inside a batch, so a row may have no such batch; the grid then goes
    // back to its first line.
    for (SQLScpc->First(); !SQLScpc->Eof(); SQLScpc->Next())
        if (fields::text(SQLScpc, "Scpc").startsWith(batch, Qt::CaseInsensitive))
            return;
    SQLScpc->First();
}

void TQyInventoryMx::DBEditCkbhButtonClick(QObject *)
{
    // The same alias has to go to all three PopSelect calls, as the key and the text are fetched
    // by it after the dialog closes.
    const QString alias = Session().App.RgViewAllInven ? QStringLiteral("CKTYPE") : QStringLiteral("CKTYPE0");
    if (!PopSelectItemTypeExecute(DBEditCkbh, alias, SCkbh))
        return;
    SCkbh = PopSelectItemTypeGetKey(alias);
    DBEditCkbh->setText(PopSelectItemTypeGetText(alias));
    m_runner = DBEditCkbh;
    // m_runner is valid only during the run. Since it is not the batch edit here,
    // QmQueryExpGetHaving clears the batch, and the guard resets it even if the query raises.
    const auto back = qScopeGuard([this] { m_runner = nullptr; });
    runQuery(DBEditCkbh);
}

void TQyInventoryMx::DBEditHpTypeEditButtons0Click(QObject *)
{
    // A cancelled choice leaves key, text and list as they were.
    if (!PopSelectItemTypeExecute(DBEditHpType, QStringLiteral("HPTYPE"), SLbType_Hp))
        return;
    SLbType_Hp = PopSelectItemTypeGetKey(QStringLiteral("HPTYPE"));
    DBEditHpType->setText(PopSelectItemTypeGetText(QStringLiteral("HPTYPE")));
    m_runner = DBEditHpType;
    const auto back = qScopeGuard([this] { m_runner = nullptr; });
    runQuery(DBEditHpType);
}

void TQyInventoryMx::DBEditScpcEditButtons0Click(QObject *)
{
    // Marks the run as the batch edit's own, which is what keeps QmQueryExpGetHaving from clearing
    // the text. The button and the Enter key both come through here.
    m_runner = DBEditScpc;
    const auto back = qScopeGuard([this] { m_runner = nullptr; });
    runQuery(DBEditScpc);
}

// Adds a line to the open bill named by formName for each goods whose stock is below its minimum.
// The bill has to be open, on its edit page and not read-only, or a message stops it before a line
// is added. The lines are posted but the bill itself is not saved here.
void TQyInventoryMx::addShortages(const QString &formName, bool purchase)
{
    TDataSetQm &q = *SqlQmQuery;
    // 1. - 2.
    if (!q.Active() || q.IsEmpty())
        return;
    auto *bill = qobject_cast<TQmBillData *>(FindAppForm(nullptr, formName));
    if (!bill)
        RaiseMsg(QStringLiteral("#Item_Hpdan7"));
    if (!bill->EditPageActive())
        RaiseMsg(QStringLiteral("#Item_Hpdan9"));
    if (bill->QmEvent->QmReadOnly)
        RaiseMsg(QStringLiteral("#Item_Hpdan10"));
    // 3. - 4.
    TDataSetQm &L = *bill->SqlDetail;
    fields::Text lineGoods{"Hpbh"};
    fields::Num lineQty{"S_SL"};
    // Bound once before the loop; the handles then write to whichever line has just been appended.
    fields::bindAll(L, std::tie(lineGoods, lineQty));
    QString last;
    {
        db::ControlsDisabler still(q);
        // Declared after the disabler, so it runs first: the list is back on its first row before
        // the controls are switched on again.
        const auto back = qScopeGuard([&q] { q.First(); });
        for (q.First(); !q.Eof(); q.Next()) {
            const double minimum = num(q, "kcxx"), stock = num(q, "S_KCSL");
            // A purchase needs a minimum; a production plan also makes up a negative stock.
            if ((purchase && minimum == 0) || minimum <= stock)
                continue;
            const QString goods = fields::text(q, "Hpbh");
            // Goods already on the bill keep their line and quantity, so pressing the button twice
            // does not double them.
            if (L.Locate(QStringLiteral("Hpbh"), db::Variant(goods)))
                continue;
            L.Append();
            lineGoods->setText(goods);
            // A minimum of 10 with 4 in stock orders 6. In a production plan a minimum of 0 with a
            // stock of -5 gives 5, while a purchase skips that row.
            lineQty->setValue(minimum - stock);
            L.Post();
            last = goods;
        }
    }
    // Names the last goods added; the text is empty when no line was needed.
    ShowStatusText(GetLangTextFmt(QStringLiteral("Item_Hpdan8"), {last}));
}

void TQyInventoryMx::QmBtnJHOrderClick(QObject *)
{
    addShortages(QStringLiteral("BillJHOrder"), true);
}

void TQyInventoryMx::QmBtnCSMachProjectClick(QObject *)
{
    addShortages(QStringLiteral("BillCsMachProject"), false);
}

void TQyInventoryMx::QmBtnJHOrderGenClick(QObject *)
{
    beshort::OrderRules rules;
    // Fills up to the upper limit: with CKSX 100, stock 30 and 20 on order, Yes gives 50 and No
    // gives 70. A result of 0 or less drops the row in GenerateOrders.
    rules.quantity = [](const db::DataSet &r, bool yes) {
        return num(r, "CKSX") - num(r, "S_KCSL") - (yes ? num(r, "S_OrderJHSL") : 0);
    };
    // The lower limit only has to be set; how far the stock is from it plays no part in the
    // quantity.
    rules.takes = [](const db::DataSet &r) { return num(r, "CKXX") != 0; };
    rules.purchaseUnit = true;
    // Unlike the default, the purchase order window is not opened for the user; if it is missing,
    // a message stops the run.
    rules.windowOpen = true;
    beshort::GenerateOrders(Session(), *SqlQmQuery, "Hpbh",
                            {"设置显示出主供应商字段才能使用此功能！",
                             "按是(Y)采购数量=分仓上限-库存数量-在订进货\r\n按否(N)采购数量=分仓上限-库存数量\r\n\r\n按货品资料的主供应商生成采购进货单"},
                            rules);
}
