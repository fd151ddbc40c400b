/*
 * Keeps editable price lists in which goods are picked through a lookup and each row's unit comes
 * from that goods' own units. The base form guards unit entry and reloads the unit column's pick
 * list when the current row or its goods changes. The partner form adds a one-row dataset,
 * SQLKhdan, that holds the chosen partner's code. That code restricts the list's query and is
 * written into each new row. Choosing another partner through the lookup first saves the pending
 * rows, then runs the search again.
 */
#include "masterdata/QmItemGoodsPriceFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "platform/db/FieldValues.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>

TQmItemGoodsPrice::TQmItemGoodsPrice(QWidget *owner) : TQmItemData(owner)
{
    SkipAutoCode = true;
}

void TQmItemGoodsPrice::SetupUi()
{
    TQmItemData::SetupUi();
    // The detail panel lies under the grid.
    Splitter1->setOrientation(Qt::Vertical);
    static const kit::LookupRow<TQmItemGoodsPrice> lookups[] = {
        {"QmSelectBoxHpdan", &TQmItemGoodsPrice::QmSelectBoxHpdan, "Hpdan", "hpbh", "UnitBarcode", "HpdanSelect", "hpbh",
         nullptr, kit::MultiSelect},
    };
    kit::Lookups(*this, lookups);
    QmSelectBoxHpdan->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxHpdanSetTextAfter(f, t); };
}

TDataSetQm *TQmItemGoodsPrice::PickedGoods() const
{
    return QmSelectBoxHpdan->SQLDataSet;
}

void TQmItemGoodsPrice::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound on each open, since LoadUnitPickList reads Price.Hpbh and the goods lookup
    // dereferences Price.HpUnitName without a check.
    Price.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    if (db::Field *unit = SqlItem->FindField(QStringLiteral("HpUnitName"))) {
        unit->OnChange = SqlItem->OnFieldChange;
        unit->OnSetText = [this](db::Field &f, const QString &t) { unitSetText(f, t); };
    }
    QmSelectBoxHpdan->setFocusControl(DBGridQm1);
}

void TQmItemGoodsPrice::unitSetText(db::Field &Sender, const QString &Text)
{
    // Returning without an assignment leaves the field's former value, so blank text cannot clear
    // a unit. In Listed mode the trimmed text must equal a pick list entry, case included: with
    // "box" and "pc" listed, " box " is stored as "box", while "Box" is dropped.
    const QString unit = Text.trimmed();
    if (UnitTyping == TUnitTyping::Never || unit.isEmpty())
        return;
    if (UnitTyping == TUnitTyping::Listed) {
        const int c = DBGridQm1->columnOfField(Sender.fieldName());
        if (c < 0 || !DBGridQm1->column(c).pickList.contains(unit))
            return;
    }
    Sender.setAsString(unit);
}

void TQmItemGoodsPrice::SqlItemAfterScroll(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterScroll(DataSet);
    // A derived list that clears UnitsFollowScroll saves a query on each row move, but then the
    // pick list changes only when goods are picked or it calls LoadUnitPickList itself.
    if (UnitsFollowScroll)
        LoadUnitPickList();
}

// The rows carry the server's stamps only.
void TQmItemGoodsPrice::SqlItemBeforePost(TDataSetQm &) {}

void TQmItemGoodsPrice::LoadUnitPickList()
{
    // The pick list belongs to the column, not to a row, so it must be reloaded whenever the goods
    // change. A missing column, a closed list or a null goods code leaves the former entries in
    // place.
    const int c = DBGridQm1->columnOfField(QStringLiteral("HpUnitName"));
    if (c < 0 || !SqlItem->Active() || Price.Hpbh.isNull())
        return;
    TVarArray params;
    const QString sql = UnitPickListSQL(params);
    QStringList units;
    TDataSetQm rows(nullptr, QStringLiteral("SQLGoodsUnits"));
    // An empty statement or a result without rows leaves units empty, and the column then gets an
    // empty list. In Listed mode no typed unit is accepted after that.
    if (!sql.isEmpty() && OpenSQL(sql, params, &rows) > 0)
        for (rows.First(); !rows.Eof(); rows.Next())
            units << fields::text(rows, "UnitName");
    grid::GridColumn &column = DBGridQm1->column(c);
    column.pickList = units;
    DBGridQm1->columnChanged(c);
}

bool TQmItemGoodsPrice::ReadGoodsUnit(const QString &Sql, db::DataSet *Into) const
{
    // The order of the two values must match P1 and P2 in Sql. A missing code ends the call before
    // any query. Callers must go by the result and not by the state of Into, because a query that
    // returned two rows also gives false.
    const QString goods = fields::text(*SqlItem, "Hpbh"), unit = fields::text(*SqlItem, "HpUnitName");
    if (goods.isEmpty() || unit.isEmpty() || !Into)
        return false;
    return OpenSQL(Sql, {goods, unit}, Into) == 1;
}

void TQmItemGoodsPrice::QmSelectBoxHpdanSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *goods = PickedGoods();
    if (Text.isEmpty() || !goods || !goods->Active())
        return;
    db::Field &unit = *Price.HpUnitName;
    {
        // The inner block ends the suspension before the pick list is reloaded, so later edits of
        // the unit raise its events again.
        db::FieldEventSuspend quiet(unit);
        GoodsPicked(*goods);
    }
    // Picking goods changes the current row without a scroll, so the list loaded by
    // SqlItemAfterScroll may still belong to the previous goods.
    LoadUnitPickList();
}

// ---- the partner's price list ----------------------------------------------------

TQmItemPartnerPrice::TQmItemPartnerPrice(QWidget *owner) : TQmItemGoodsPrice(owner) {}

void TQmItemPartnerPrice::SetupUi()
{
    TQmItemGoodsPrice::SetupUi();
    SQLKhdan = new TDataSetQm(this, QStringLiteral("SQLKhdan"));
    SQLKhdan->ProviderName = QStringLiteral("DSPDBSrv");
    // The condition is never true, so opening this yields the column Itembh and no rows. The
    // dataset serves only to hold the chosen code for DBEditItembh.
    SQLKhdan->SetCommandText(QStringLiteral("SELECT Itembh FROM Khdan Where 1=0"));
    DataSourceKhdan = new TDataSourceQm(this);
    DataSourceKhdan->setObjectName(QStringLiteral("DataSourceKhdan"));
    DataSourceKhdan->setDataSet(SQLKhdan);
    // Side() is pure virtual in this class, so this method must not run from its constructor,
    // where the derived override is not yet in reach.
    const TPartnerSide &side = Side();
    // The cast is unchecked: the top panel's layout has to be a QHBoxLayout. The label and the
    // edit go in at positions 1 and 2, behind its first item.
    auto *top = static_cast<QHBoxLayout *>(QmPanelTop->layout());
    QmLabelItembh = new QLabel(QString::fromUtf8(side.label), QmPanelTop);
    QmLabelItembh->setObjectName(QStringLiteral("QmLabelItembh"));
    DBEditItembh = new TDBEditQm(QmPanelTop);
    DBEditItembh->setObjectName(QStringLiteral("DBEditItembh"));
    DBEditItembh->setDataSource(DataSourceKhdan);
    DBEditItembh->setDataField(QStringLiteral("ItemBh"));
    DBEditItembh->setMaximumWidth(140);
    top->insertWidget(1, QmLabelItembh);
    top->insertWidget(2, DBEditItembh);
    QmSelectBoxKhdan = new TQmSelectBox(this);
    QmSelectBoxKhdan->setObjectName(QStringLiteral("QmSelectBoxKhdan"));
    QmSelectBoxKhdan->SourceDb = QLatin1String(side.source);
    QmSelectBoxKhdan->SourceKeys = QStringLiteral("ItemBh");
    QmSelectBoxKhdan->SourceKeys2 = QStringLiteral("Itemmc");
    QmSelectBoxKhdan->QmAlias = QLatin1String(side.alias);
    QmSelectBoxKhdan->KeyField = QStringLiteral("ItemBh");
    QmSelectBoxKhdan->IsMultiSelect = side.multiSelect;
    QmSelectBoxKhdan->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxKhdanSetTextAfter(f, t); };
}

void TQmItemPartnerPrice::FormCreate(QObject *Sender)
{
    if (SysData)
        SQLKhdan->RemoteServer = &SysData->RODataSnapConnection;
    // Opened before the base FormCreate, so that PartnerCode() reads an open dataset should the
    // base build a query. The connection has to be set before that.
    SQLKhdan->Open();
    TQmItemGoodsPrice::FormCreate(Sender);
    // The edit needs a row to write to. The appended row stays in insert state until something
    // posts it.
    if (SQLKhdan->IsEmpty())
        SQLKhdan->Append();
    QmSelectBoxKhdan->setFocusControl(DBEditItembh);
}

void TQmItemPartnerPrice::FormShow(QObject *Sender)
{
    TQmItemGoodsPrice::FormShow(Sender);
    // The partner comes first (the bar says so): the cursor waits in his
    // box, not on the first button of the bar.
    if (PartnerCode().isEmpty() && DBEditItembh->isEnabled())
        DBEditItembh->setFocus(Qt::OtherFocusReason);
}

QString TQmItemPartnerPrice::PartnerCode() const
{
    return SQLKhdan->Active() ? fields::trimmed(*SQLKhdan, "ItemBh") : QString();
}

void TQmItemPartnerPrice::ChoosePartner(const QString &Code)
{
    // Only a row in browse state has to be put into edit. For a first choice the row appended by
    // FormCreate is still being inserted and takes the code as it is.
    if (SQLKhdan->State() == db::DataSetState::Browse)
        SQLKhdan->Edit();
    fields::Text partner{"ItemBh"};
    partner.bind(*SQLKhdan);
    partner->setText(Code);
}

void TQmItemPartnerPrice::QmSelectBoxKhdanSetTextAfter(db::Field *, const QString &)
{
    if (SqlItem->Active()) {
        // The order matters: a row still being edited is settled first, so that ModifiEx takes it
        // into account before the decision to save.
        SqlItem->CheckBrowseMode();
        // Leaving the partner leaves its rows: their changes go first.
        if (SqlItem->ModifiEx())
            SqlItem->ApplyUpdatesEx();
    }
    runQuickSearch();
}

QString TQmItemPartnerPrice::QmQueryExpGetWhereEx(QObject *Sender)
{
    TQmItemGoodsPrice::QmQueryExpGetWhereEx(Sender);
    const QString code = PartnerCode();
    // The code is both the lower and the upper value of the condition. Without quickAlways an
    // empty code adds no condition. The restriction travels in SqlItem's filter, which is why the
    // returned text is empty.
    if (Side().quickAlways || !code.isEmpty())
        SqlItem->UpdateStruFilter(QStringLiteral("ItemBh"), code, code, QStringLiteral("="), false, 0);
    return {};
}

void TQmItemPartnerPrice::SqlItemNewRecord(TDataSetQm &DataSet)
{
    // 1
    const QString code = PartnerCode();
    // Checked before the base handler, so that a row without a partner is refused before any value
    // is written to it.
    if (code.isEmpty())
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(Side().missing));
    // 2
    TQmItemGoodsPrice::SqlItemNewRecord(DataSet);
    Price.ItemBh.set(code);
    // 3
    TDataSetQm partner(nullptr, QStringLiteral("SQLPartner"));
    // The partner's other columns are read by code and copied into the new row through linkFields,
    // so the row can show them before the list is read again.
    OpenSQL(QString::fromLatin1(Side().partnerSQL), {code}, &partner);
    FieldLinkValue(*SqlItem, QStringLiteral("ItemBh"), QString::fromLatin1(Side().linkFields), &partner, QString());
}
