// The opening stock editor: new rows go to the chosen warehouse, a goods
// code is looked up for it with its cost, the amount follows quantity and
// price, a production date names the batch and sets the expiry.

#include "queries/QyInventoryQcFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "core/SharedLists.h"
#include "documents/QmBillBaseFx.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

namespace {

using X = TQyInventoryQc;
using kit::into;

// Rows marked Hidden start out of sight. FormCreate shows QmBtnScpc again once the batch grid it
// deletes from has been built.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnDel", "&D删除", into<&X::QmBtnDel>, kit::NotDefault},
    {"QmBtnGen", "生成库存记录", into<&X::QmBtnGen>, kit::NotDefault | kit::Hidden},
    {"QmBtnClean", "清除为零的期初", into<&X::QmBtnClean>, kit::NotDefault | kit::Hidden},
    {"QmBtnScpc", "&C删除批次", into<&X::QmBtnScpc>, kit::NotDefault | kit::Hidden},
};

// P1 is the warehouse and P2 the goods code. A row counts as a batch when either Scpc or Scpc2 is
// filled, so the plain row of the same goods stays out of the batch grid. QmBtnDelClick uses the
// same test before a delete; keep the two in step.
const char *const kBatchRows =
    "SELECT InventoryQc.ckbh,InventoryQc.hpbh, InventoryQc.scpc, InventoryQc.scpc2, InventoryQc.scdate,InventoryQc.bzdate,InventoryQc.s_kcqc, "
    "InventoryQc.s_kcsl, InventoryQc.d_cost_price, InventoryQc.j_kcje,InventoryQc.IdenGuid\r\n"
    "FROM InventoryQc Where (Scpc<>'' or Scpc2<>'') AND Ckbh =:P1 and Hpbh=:P2";

// The goods row the goods procedure gives for a typed code.
struct FoundGoods
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnit{"HpUnit"};
    fields::Num Cost_Price{"Cost_Price"};
    fields::Num HpCost_Price{"HpCost_Price"};

    void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Hpbh, HpUnit, Cost_Price, HpCost_Price)); }
};

}  // namespace

// For 2024-01-31 and 30 days the batch is "20240131" and the expiry 2024-03-01. With 0 days the
// expiry stays a null QDate, which the caller must test with isValid() before writing it.
OpeningDates OpeningDatesOf(const QDate &produced, int bzDays)
{
    OpeningDates d;
    d.batch = produced.toString(QStringLiteral("yyyyMMdd"));
    if (bzDays > 0)
        d.expiry = produced.addDays(bzDays);
    return d;
}

TQyInventoryQc::TQyInventoryQc(QWidget *owner) : TQmQuery(owner) {}

// The base SetupUi has to run first because the panels and their layouts are used right after it.
// kit::Buttons then fills the four button members, so the OnClick lines must stay below that call.
void TQyInventoryQc::SetupUi()
{
    TQmQuery::SetupUi();
    auto *bottom = qobject_cast<QHBoxLayout *>(QMPanel2->layout());
    kit::Buttons(*this, kButtons, {QMPanel2, bottom, 1});
    auto *top = qobject_cast<QHBoxLayout *>(QMPanel1->layout());
    QmLabelCkmc = ui::CreateNamed<QLabel>(QMPanel1, "QmLabelCkmc", QStringLiteral("仓库"));
    DBEditCkmc = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditCkmc");
    LabelEdit1 = ui::CreateNamed<QLabel>(QMPanel1, "LabelEdit1", QStringLiteral("货品类别"));
    DBEditQmHpType = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditQmHpType");
    for (TDBEditQm *e : {DBEditCkmc, DBEditQmHpType}) {
        e->setReadOnly(true);
        e->setMaximumWidth(160);
    }
    DBEditCkmc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmCkbhEditButtons0Click(s); });
    DBEditQmHpType->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQmHpTypeEditButtons0Click(s); });
    // Inserting from index 0 upwards puts the two labels and editors, in this order, ahead of what
    // the base already placed in the panel.
    if (top) {
        int at = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{QmLabelCkmc, DBEditCkmc, LabelEdit1, DBEditQmHpType})
            top->insertWidget(at++, w);
    }
    QmBtnDel->OnClick = [this](QObject *s) { QmBtnDelClick(s); };
    QmBtnGen->OnClick = [this](QObject *s) { QmBtnGenClick(s); };
    QmBtnClean->OnClick = [this](QObject *s) { QmBtnCleanClick(s); };
    QmBtnScpc->OnClick = [this](QObject *s) { QmBtnScpcClick(s); };
    SQLScpc = new TDataSetQm(this, QStringLiteral("SQLScpc"));
    SQLScpc->ProviderName = QStringLiteral("DSPDBSrv");
    DBCheckBoxAutoRef->hide();
    QmSelectBoxDetail = new TQmSelectBox(this);
    QmSelectBoxDetail->setObjectName(QStringLiteral("QmSelectBoxDetail"));
    QmSelectBoxDefaults(*QmSelectBoxDetail, QStringLiteral("Hpbh"));
    QmSelectBoxDetail->IsMultiSelect = true;
    QmSelectBoxDetail->IsValidEmptyValue = true;
    // A choice in the box goes through the same handler as a code typed into the grid, so both
    // fill name, unit and price in one way.
    QmSelectBoxDetail->OnSetText = [this](db::Field &f, const QString &text) { QmSelectBoxDetailSetText(f, text); };
}

// Sets the default warehouse before the base FormCreate, so that conditions built from then on
// already find SCkbh. The row hooks and the batch grid are attached after the base has done its
// part.
void TQyInventoryQc::FormCreate(QObject *Sender)
{
    if (!Session().App.RgCkbh1.isEmpty()) {
        // The shared list gives the name to display. When the list is missing or closed, the key
        // itself is shown instead.
        TDataSetQm *list = TSharedLists().Warehouses();
        ChooseWarehouse(Session().App.RgCkbh1,
                        list && list->Active() ? list->Lookup(QStringLiteral("Key_"), db::Variant(Session().App.RgCkbh1), QStringLiteral("Text")).toString()
                                               : Session().App.RgCkbh1);
    }
    SqlQmQuery->inKeepField = QStringLiteral("BZDays");
    TQmQuery::FormCreate(Sender);
    // Rows are written back as they are left and read again as stored.
    SqlQmQuery->QmAutoApplyUpdates = true;
    SqlQmQuery->QmAutoRefreshRecord = true;
    DBGridQm1->setReadOnlyDe(false);
    DBGridQm1->setReadOnly(false);
    SqlQmQuery->BeforeInsert = [this](db::DataSet &ds) { SqlQmQueryBeforeInsert(ds); };
    SqlQmQuery->OnNewRecord = [this](db::DataSet &ds) { SqlQmQueryNewRecord(ds); };
    SqlQmQuery->OnFieldChange = [this](db::Field &f) { SqlQmQueryFieldChange(f); };
    // The batches of the current row, below the list, each written back
    // as it is left, like the rows above.
    SQLScpc->setQmAlias(QStringLiteral("InventoryQcScpc"));
    // Reloads the batches for the master row's warehouse and goods. A local row is bound to the
    // master passed in, so the fetch does not depend on the member Row. The cast holds because
    // SQLScpc is created as a TDataSetQm in SetupUi.
    SQLScpc->SetMasterFetch(*SqlQmQuery, [](db::ClientDataSet &detail, db::DataSet &master) {
        auto &rows = static_cast<TDataSetQm &>(detail);
        OpeningStockRow row;
        row.Bind(master);
        rows.SQLGet(QLatin1String(kBatchRows), {row.Ckbh.value(), row.Hpbh.value()});
    });
    SQLScpc->BeforePost = [this](db::DataSet &ds) { SQLScpcBeforePost(ds); };
    SQLScpc->OnNewRecord = [this](db::DataSet &ds) { SQLScpcNewRecord(ds); };
    SQLScpc->AfterPost = [this](db::DataSet &) { SQLScpc->ApplyUpdatesEx(false, false); };
    SQLScpc->AfterDelete = [this](db::DataSet &) { SQLScpc->ApplyUpdatesEx(false, false); };
    DBGridScpc = CreatePanelExGrid(SQLScpc, "DBGridScpc", "DataSourceScpc");
    DBGridScpc->setReadOnlyDe(false);
    DBGridScpc->setReadOnly(false);
    QmBtnScpc->show();
    QmSelectBoxDetail->setFocusControl(DBGridQm1);
}

// Refuses a batch row whose Scpc is empty, even when Scpc2 is filled. The message names the column
// by its display label.
void TQyInventoryQc::SQLScpcBeforePost(db::DataSet &DataSet)
{
    OpeningStockRow row;
    row.Bind(DataSet);
    const db::Field &batch = *row.Scpc;
    if (batch.asString().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {batch.displayLabel()});
}

// Copies warehouse and goods from the current main row. These are the two keys kBatchRows selects
// by, so without them the new batch would not come back at the next fetch.
void TQyInventoryQc::SQLScpcNewRecord(db::DataSet &DataSet)
{
    for (const char *f : {"Ckbh", "Hpbh"})
        DataSet.FieldByName(QLatin1String(f)).setValue(SqlQmQuery->FieldByName(QLatin1String(f)).value());
}

void TQyInventoryQc::QmBtnScpcClick(QObject *)
{
    if (!SQLScpc->Active() || SQLScpc->IsEmpty() || DBGridScpc->readOnly())
        return;
    // MB_DEFBUTTON2 makes No the preset answer, so a stray Enter key deletes nothing.
    if (MsgBox(GetLangText(QStringLiteral("QmBillData_Ask_Delete")), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // The AfterDelete hook set in FormCreate sends the deletion on to the server.
    SQLScpc->Delete();
}

// Key and shown name have to change together: the filter is given both, while new rows take only
// the key.
void TQyInventoryQc::ChooseWarehouse(const QString &key, const QString &name)
{
    SCkbh = key;
    DBEditCkmc->setText(name);
}

void TQyInventoryQc::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    // Row must be bound to the fields of this open, since the new-row, field-change, lookup and
    // delete handlers work through it. It is bound before the base handler runs.
    Row.Bind(DataSet);
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    for (const char *f : {"D_DJ", "SCDate", "S_KCQC"})
        DataSet.SetFieldDefaultEvent(QLatin1String(f), false);
    // Lets a minus sign be typed, so an opening quantity can be negative. The contains test keeps
    // the sign from being added again at a later open.
    if (db::Field *qty = DataSet.FindField(QStringLiteral("S_KCQC")); qty && !qty->validChars().contains(u'-'))
        qty->setValidChars(qty->validChars() + u'-');
    if (db::Field *code = DataSet.FindField(QStringLiteral("Hpbh")))
        code->OnSetText = [this](db::Field &f, const QString &text) { QmSelectBoxDetailSetText(f, text); };
}

// Returns the base condition unchanged. The warehouse and goods category travel as rows of the
// structured filter instead, the warehouse compared for equality and the category with LikeLeft.
QString TQyInventoryQc::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmQuery::QmQueryExpGetWhereEx(Sender);
    SqlQmQuery->UpdateStruFilter(QStringLiteral("InventoryQc.ckbh"), DBEditCkmc->text(), SCkbh, QStringLiteral("="), false, 0);
    SqlQmQuery->UpdateStruFilter(QStringLiteral("HpdanMx.LbType_Hp"), DBEditQmHpType->text(), SLbType_Hp, QStringLiteral("LikeLeft"), false, 0);
    return where;
}

// Stops the insert while no warehouse is chosen, because SqlQmQueryNewRecord writes SCkbh into the
// row as its key.
void TQyInventoryQc::SqlQmQueryBeforeInsert(db::DataSet &)
{
    if (SCkbh.isEmpty())
        RaiseMsg(QStringLiteral("QyInventoryQc2"));
}

// The key is written before the list is checked, so the row has its warehouse even when the shared
// list is not available. CkType matters beyond display: QmSelectBoxDetailSetText reads it to
// decide which cost applies.
void TQyInventoryQc::SqlQmQueryNewRecord(db::DataSet &DataSet)
{
    Row.Ckbh.setValue(SCkbh);
    TDataSetQm *list = TSharedLists().Warehouses();
    if (!list || !list->Active())
        return;
    for (auto [field, column] : {std::pair{"Ckmc", "Text"}, std::pair{"CkType", "CkType"}})
        if (db::Field *f = DataSet.FindField(QLatin1String(field)))
            f->setValue(list->Lookup(QStringLiteral("Key_"), db::Variant(SCkbh), QLatin1String(column)));
}

void TQyInventoryQc::SqlQmQueryFieldChange(db::Field &Sender)
{
    TDataSetQm &Q = *SqlQmQuery;
    // The writes below are field changes too. Suspending the slot for the life of this object
    // keeps them from calling this handler again, and every return path restores it.
    const db::SlotSuspend<db::FieldNotify> quiet(Q.OnFieldChange);
    if (Row.SCDate.is(Sender)) {
        const db::Field *days = Q.FindField(QStringLiteral("BzDays"));
        const OpeningDates d = OpeningDatesOf(db::daysToDateTime(Sender.asDateTime()).date(), days ? days->asInteger() : 0);
        Row.Scpc.setValue(d.batch);
        // Without a positive BzDays there is no valid expiry, and BZDate keeps what it holds.
        if (d.expiry.isValid())
            Row.BZDate.setValue(db::Variant::fromDate(d.expiry));
        return;
    }
    // Any field other than the production date leads here, so a change of quantity or price brings
    // the amount up to date. A quantity of 12 at 2.5 gives 30, rounded by the rule of the amount
    // field.
    Row.J_JE.setValue(Q.RoundField(QString(Row.J_JE.name()), Row.S_KCQC.num() * Row.D_DJ.num()));
}

// Turns a typed, scanned or picked code into a goods row. Exactly one hit from GetHpdanItem fills
// the current row; none or several lead to an error for a scan and to the goods list otherwise.
// Empty text leaves the field as it is.
void TQyInventoryQc::QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text)
{
    if (Text.isEmpty())
        return;
    TDataSetQm &Q = *SqlQmQuery;
    TDataSetQm goods(nullptr, QStringLiteral("OpeningGoods"));
    if (OpenSQL(QStringLiteral("Execute GetHpdanItem :P1, :P2, :P3"),
                {Row.Ckbh.value(), QString(Text).remove(QRegularExpression(QStringLiteral("\\s+$"))), QString()}, &goods)
        != 1) {
        // A scanned code that names no goods is said so; a typed one is
        // looked for in the goods list, whose choice comes back through here.
        if (const QWidget *focus = QApplication::focusWidget(); focus && focus->objectName() == QLatin1String("DBEditBar")) {
            MsgBox(QLatin1Char('@') + Text + QStringLiteral("不存在此货品的条码！"), ui::MB_ICONERROR);
            throw ui::EAbort();
        }
        // The picked goods re-enter this method through OnSetText and fill the row there, so this
        // outer call has nothing left to write. If the code is still empty afterwards, nothing was
        // chosen and the entry is aborted.
        QmSelectBoxDetail->QmButtonsClick(DBGridQm1);
        if (Sender.isNull() || Sender.asString().isEmpty())
            throw ui::EAbort();
        return;
    }
    FoundGoods found;
    found.Bind(goods);
    // Stores the code the procedure returned, not the text entered, which may differ from it.
    Sender.setValue(found.Hpbh.value());
    // Copies just the columns present on both sides. BzDays is needed later, when a production
    // date is turned into an expiry.
    for (const char *f : {"Hpmc", "Ggxh", "BzDays"})
        if (db::Field *to = Q.FindField(QLatin1String(f)))
            if (const db::Field *from = goods.FindField(QLatin1String(f)))
                to->setValue(from->value());
    if (db::Field *unit = Q.FindField(QStringLiteral("HpUnitName")))
        unit->setValue(found.HpUnit.value());
    // With Cost_Price 0 and HpCost_Price 8.5, a warehouse of type 11 gets 8.5, while one of type 5
    // keeps 0. A cost other than zero is taken whatever the type.
    double cost = found.Cost_Price.num();
    const db::Field *kind = Q.FindField(QStringLiteral("CkType"));
    const int ckType = kind ? kind->asInteger() : 0;
    // Shops and branches value a goods without cost at its reference cost.
    if (cost == 0 && (ckType == 0 || ckType == 11 || ckType == 20))
        cost = found.HpCost_Price.num();
    // This change of price also passes through SqlQmQueryFieldChange, which works out the amount
    // anew.
    Row.D_DJ.setValue(cost);
}

// Leaving the picker without a choice changes nothing. A choice clears the search text, so an old
// search does not narrow the list of the new warehouse, and runs the query again.
void TQyInventoryQc::DBEditQmCkbhEditButtons0Click(QObject *)
{
    const QString tree = Session().App.RgCkType != 0 ? QStringLiteral("CKTYPE5") : QStringLiteral("CKTYPE");
    if (!PopSelectItemTypeExecute(DBEditCkmc, tree, SCkbh))
        return;
    ChooseWarehouse(PopSelectItemTypeGetKey(tree), PopSelectItemTypeGetText(tree));
    DBEditSearch->clear();
    QmQueryExp->DoExecute(nullptr);
}

// Works like the warehouse picker but leaves the search text in place, so a category can be
// combined with a search.
void TQyInventoryQc::DBEditQmHpTypeEditButtons0Click(QObject *)
{
    if (!PopSelectItemTypeExecute(DBEditQmHpType, QStringLiteral("HPTYPE"), SLbType_Hp))
        return;
    SLbType_Hp = PopSelectItemTypeGetKey(QStringLiteral("HPTYPE"));
    DBEditQmHpType->setText(PopSelectItemTypeGetText(QStringLiteral("HPTYPE")));
    QmQueryExp->DoExecute(nullptr);
}

// The server procedure builds the stock rows from stored data, so a row still being edited is
// finished first. Afterwards an open list is refreshed and a closed one is queried for the first
// time.
void TQyInventoryQc::QmBtnGenClick(QObject *)
{
    if (SqlQmQuery->Active()) {
        SqlQmQuery->CheckBrowseMode();
        SqlQmQuery->First();
    }
    ExecSQL(QStringLiteral("Execute InventoryQcGen "));
    if (SqlQmQuery->Active())
        QmBtnRefreshClick(QmBtnRefresh);
    else
        QmQueryExp->DoExecute(nullptr);
    MsgBox(GetLangText(QStringLiteral("QyInventoryQc1")), ui::MB_ICONINFORMATION);
}

void TQyInventoryQc::QmBtnCleanClick(QObject *)
{
    // Moving to the first row leaves the current one, which writes its changes back before the
    // procedure runs.
    if (SqlQmQuery->Active())
        SqlQmQuery->First();
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral("InventoryQcClean"));
    if (SqlQmQuery->Active())
        QmBtnRefreshClick(QmBtnRefresh);
}

// Deletes the current row after a confirmation. A row without Scpc stands for the goods as a whole
// and is refused while batches exist for the same warehouse and goods; a row with its own Scpc
// skips that query.
void TQyInventoryQc::QmBtnDelClick(QObject *)
{
    TDataSetQm &Q = *SqlQmQuery;
    if (!Q.Active() || Q.IsEmpty() || DBGridQm1->readOnly())
        return;
    // An article kept in batches goes batch by batch, each to zero.
    TDataSetQm batches(nullptr, QStringLiteral("OpeningBatches"));
    if (Row.Scpc.isEmpty()
        && OpenSQL(QStringLiteral("SELECT ckbh,hpbh,scpc,scpc2,scdate,bzdate,s_kcqc  FROM InventoryQc Where (Scpc<>'' or Scpc2<>'') AND Ckbh =:P1 "
                                  "and Hpbh=:P2"),
                   {Row.Ckbh.value(), Row.Hpbh.value()}, &batches)
               > 0)
        RaiseMsg(QStringLiteral("@有明细期初库存记录不允许删除, 可以将期初库存数量改为0 !"));
    if (MsgBox(GetLangText(QStringLiteral("QmBillData_Ask_Delete")), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    Q.Delete();
}
