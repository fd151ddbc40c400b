// The package list's recipe: the member goods of a package, each with its
// unit, quantity, prices and share of the package's retail amount; optional
// members come in numbered groups, each with the number to choose.
#include "masterdata/Item_HpdanFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "documents/WindowKit.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "masterdata/Item_HpdanRules.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QVBoxLayout>

// Builds the recipe tab from the top down, then wires its events. The order matters: the grid must
// exist before it is handed to the data set, and the lookup, data set and button are used through
// their pointers as soon as their handlers are attached.
void TItem_Hpdan::setupModule()
{
    auto *page = new QVBoxLayout(TabSheetModule);
    page->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    static const kit::ButtonRow<TItem_Hpdan> buttons[] = {
        {"QmBtnModuDel", "删除项目", kit::into<&TItem_Hpdan::QmBtnModuDel>, kit::NotDefault},
    };
    kit::Buttons(*this, buttons, {TabSheetModule, bar});
    bar->addStretch(1);
    page->addLayout(bar);
    DBGridModule = new TDBGridQm(TabSheetModule);
    DBGridModule->setObjectName(QStringLiteral("DBGridModule"));
    DBGridModule->setFooterRowCount(1);
    page->addWidget(DBGridModule, 1);
    SQLModule = gridDataSet("SQLModule", "HPModule", "DataSourceModule", DataSourceModule, DBGridModule);
    static const kit::LookupRow<TItem_Hpdan> lookups[] = {
        {"QmSelectHPModule", &TItem_Hpdan::QmSelectHPModule, "HpdanMx", "Hpbh", "UnitBarcode", "HpdanSelect", "Hpbh",
         nullptr, kit::MultiSelect},
    };
    kit::Lookups(*this, lookups);
    // An emptied code is let through here, and both text handlers below return at once on an empty
    // text, writing nothing to the row.
    QmSelectHPModule->IsValidEmptyValue = true;
    QmSelectHPModule->OnGetWhereEx = [this](QObject *, db::Field *) { return QmSelectHPModuleGetWhereEx(); };
    QmSelectHPModule->OnSetTextBefore = [this](db::Field *f, const QString &t) { QmSelectHPModuleSetTextBefore(f, t); };
    QmSelectHPModule->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectHPModuleSetTextAfter(f, t); };
    SQLModule->AfterOpenEx = [this](TDataSetQm &ds) { SQLModuleAfterOpen(ds); };
    SQLModule->OnNewRecord = [this](db::DataSet &) { SQLModuleNewRecord(*SQLModule); };
    SQLModule->BeforePost = [this](db::DataSet &) { SQLModuleBeforePost(*SQLModule); };
    SQLModule->OnFieldChange = [this](db::Field &f) { SQLModuleFieldChange(f); };
    SQLModule->OnFieldValidate = [this](db::Field &f) { SQLModuleFieldValidate(f); };
    DBGridModule->OnQmSetColumnEvent = [this](QObject *s) { DBGridModuleQmSetColumnEvent(s); };
    QmBtnModuDel->OnClick = [this](QObject *s) { QmBtnModuDelClick(s); };
}

// Needs setupModule first, since SQLModule is created there. The added condition narrows the
// recipe to rows whose ParentGuid equals :IdenGuid, the same link SQLModuleNewRecord writes into a
// new member.
void TItem_Hpdan::createModule()
{
    if (SysData)
        SQLModule->RemoteServer = &SysData->RODataSnapConnection;
    SQLModule->setCommandSQL(GetDBSetSQL(SQLModule) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                             + QStringLiteral("HPModule.ParentGuid=:IdenGuid"));
    SQLModule->SetCommandText(DataSetSQLGen(*SQLModule, SQLModule->StruField(), true));
    SQLModule->setQmMasterKeyField(QStringLiteral("ParentGuid"));
    SQLModule->setQmParentDataSet(SqlItem);
}

void TItem_Hpdan::SQLModuleAfterOpen(TDataSetQm &)
{
    // The handlers below reach the row's fields through Module without a null check, so the
    // binding comes before anything else is set up on the opened data.
    Module.Bind(*SQLModule);
    // The unit is chosen from its drop-down only.
    if (db::Field *unit = SQLModule->FindField(QStringLiteral("HpUnitName")))
        unit->OnSetText = [](db::Field &, const QString &) {};
    for (const char *name : {"S_Module", "D_JH", "D_SJ0", "HpModuGroup", "HpModuQty"})
        SQLModule->SetFieldDefaultEvent(QLatin1String(name), false);
    SQLModule->SetFieldDefaultEvent(QStringLiteral("S_Module"), true);
    GridEx().InitGridColumns(DBGridModule);
    QmSelectHPModule->setFocusControl(DBGridModule);
}

void TItem_Hpdan::DBGridModuleQmSetColumnEvent(QObject *)
{
    // Typing into the unit is switched off in SQLModuleAfterOpen, which leaves this button as the
    // way for the user to change it. A negative index means the grid has no such column.
    if (const int c = DBGridModule->columnOfField(QStringLiteral("HpUnitName")); c >= 0) {
        grid::GridColumn &column = DBGridModule->column(c);
        column.buttonStyle = grid::ButtonStyle::DropDown;
        column.onButtonClick = [this](grid::GridColumn &) { PickModuleUnit(); };
        DBGridModule->columnChanged(c);
    }
    // The bills' choice mark has no place in the recipe.
    if (const int c = DBGridModule->columnOfField(QStringLiteral("Selected")); c >= 0)
        DBGridModule->setColumnVisible(c, false);
}

// Fills each key only while it is null, so a value already present is kept. IdenGuid must be there
// for RecalcModuleShares, which finds its way back to the current row by it; ParentGuid ties the
// member to the goods being edited.
void TItem_Hpdan::SQLModuleNewRecord(TDataSetQm &)
{
    if (db::Field *guid = SQLModule->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    if (db::Field *parent = SQLModule->FindField(QStringLiteral("ParentGuid")); parent && parent->isNull())
        parent->setValue(Row.IdenGuid->value());
}

// Leaves the edited goods out of its own lookup, so a package cannot be picked as its own direct
// member.
QString TItem_Hpdan::QmSelectHPModuleGetWhereEx()
{
    return QStringLiteral("HpdanMx.Hpbh<>") + SQLQuote(Row.Hpbh->asString());
}

// Runs before the chosen code is taken over. Goods with HpCalcTypeBase other than 3 pass at once;
// for a 3, the query looks for a member whose own base type is 3 or 4. If package A has members B
// (type 1) and C (type 3), choosing A is refused and the message names C.
void TItem_Hpdan::QmSelectHPModuleSetTextBefore(db::Field *, const QString &Text)
{
    if (Text.isEmpty())
        return;
    const db::DataSet *chosen = QmSelectHPModule->SQLDataSet;
    if (!chosen || !chosen->Active() || fields::num(chosen, "HpCalcTypeBase") != 3)
        return;
    // A package holds another package only when that one holds no package of its own.
    const db::Variant inner = GetSQLValue(
        QStringLiteral("SELECT HPModule.Hpbh FROM HPModule INNER JOIN Hpdan ON HPModule.Hpbh = Hpdan.Hpbh Where "
                       "Hpdan.HpCalcTypeBase in (3,4)  and HpModule.ParentGuid=:P1"),
        {db::Variant(fields::text(chosen, "HpIdenGuid"))}, QString());
    if (!inner.isNull() && !inner.toString().isEmpty())
        RaiseMsg(QStringLiteral("%1已经包含组装加工货品%2,不允许再嵌套！").arg(Text, inner.toString()));
}

void TItem_Hpdan::QmSelectHPModuleSetTextAfter(db::Field *, const QString &Text)
{
    TDataSetQm *chosen = QmSelectHPModule->SQLDataSet;
    if (Text.isEmpty() || !chosen || !chosen->Active())
        return;
    FieldLinkValue(*SQLModule, QStringLiteral("Hpbh"), QStringLiteral("Hpdan.*;HpdanUnit.*;HpType.*;vInvenMx.*;Inventory.*;Gysdan.*"),
                   chosen, QString());
    // The unit the lookup chose (a code names the goods' common unit when it has
    // one), so that unit, rate and prices stay of one unit.
    const bool unitRow = chosen->FindField(QStringLiteral("UnitName")) && !fields::text(chosen, "UnitName").isEmpty();
    // Holds back the events of S_Module while the row is half filled. Otherwise setting the 1
    // would run the quantity checks and SQLModuleFieldChange, which posts the row, before the
    // prices of the new goods are in.
    db::FieldEventSuspend quiet(*Module.S_Module);
    Module.HpUnitName->setValue(db::Variant(unitRow ? fields::text(chosen, "UnitName") : fields::text(chosen, "HpUnit")));
    Module.HpUnitRate->setAsFloat(unitRow ? fields::num(chosen, "UnitRate") : 1.0);
    Module.S_Module->setValue(db::Variant(1));
    Module.D_JH->setAsFloat(fields::num(chosen, "D_JH"));
    Module.D_SJ0->setAsFloat(fields::num(chosen, "D_SJ0"));
    SQLModule->Post();
}

// Does nothing while the main goods grid is read-only, the recipe is closed or the row has no
// goods code, since the pop-up lists units by that code.
void TItem_Hpdan::PickModuleUnit()
{
    if (DBGridQm1->readOnly() || !SQLModule->Active() || fields::text(SQLModule, "Hpbh").isEmpty())
        return;
    if (!PopSelectUnitExecute(DBGridModule, SQLModule->QmAlias(), fields::text(SQLModule, "Hpbh"), QString()))
        return;
    const int c = DBGridModule->columnOfField(QStringLiteral("HpUnitName"));
    if (c < 0 || DBGridModule->column(c).readOnly)
        return;
    TDataSetQm *unit = PopSelectUnitForm()->SQLUnit;
    // Picking a unit from the pop-up does not itself open the row for editing, so a row that is
    // only being browsed is put into edit state before the first field is written.
    if (!editing(*SQLModule))
        SQLModule->Edit();
    FieldLinkValue(*SQLModule, QString(), QString(), unit, QString());
    Module.HpUnitName->setValue(db::Variant(fields::text(unit, "UnitName")));
    Module.HpUnitRate->setAsFloat(fields::num(unit, "UnitRate"));
    Module.D_JH->setAsFloat(fields::num(unit, "D_JH"));
    Module.D_SJ0->setAsFloat(fields::num(unit, "D_SJ0"));
    SQLModule->Post();
}

// Checks the changed field, then refreshes both amounts of the row and, where needed, the shares
// of the whole recipe. A filled group name ends after its check, as it has no bearing on the
// amounts.
void TItem_Hpdan::SQLModuleFieldChange(db::Field &Sender)
{
    const QString name = Sender.fieldName();
    // 1
    if (same(name, "HpModuGroup") && !Sender.asString().isEmpty()) {
        if (const QString error = GoodsModuleGroupError(Sender.asString()); !error.isEmpty())
            RaiseMsg(error);
        return;
    }
    // 2
    const double groupQty = fields::num(SQLModule, "HpModuQty");
    if ((same(name, "HpModuQty") || same(name, "S_Module")) && groupQty > 0
        && groupQty < fields::num(SQLModule, "S_Module"))
        RaiseMsg(QStringLiteral("数量不能大于分组数量!"));
    const double qty = fields::num(SQLModule, "S_Module");
    // Both amounts are worked out anew whichever field changed: quantity 3 at a D_JH of 2.5 gives
    // a J_JH of 7.5 before rounding. Events of the amount field are suspended so that writing it
    // does not enter this handler again.
    for (const auto &[amount, price] : {std::pair{"J_JH", "D_JH"}, std::pair{"J_SJ0", "D_SJ0"}}) {
        db::Field &f = SQLModule->FieldByName(QLatin1String(amount));
        db::FieldEventSuspend quiet(f);
        f.setAsFloat(SQLModule->RoundField(QLatin1String(amount), qty * fields::num(SQLModule, price)));
    }
    // Posted before the shares are worked out, because these rest on the sum of J_SJ0 and the
    // recalculation moves the cursor through all rows.
    SQLModule->Post();
    if (same(name, "S_Module") || same(name, "D_SJ0"))
        RecalcModuleShares();
    // The row goes back into edit state, so that a caller setting several fields in a row can
    // write the next one.
    SQLModule->Edit();
}

// Gives each member its J_SJ0 divided by the recipe's total: 50 out of 200 becomes 0.25. The total
// is taken once before the walk, and the current row's key is kept so that the cursor can return
// to it at the end.
void TItem_Hpdan::RecalcModuleShares()
{
    const double total = SQLModule->AggValue(QStringLiteral("J_SJ0"));
    const db::Variant at = Module.IdenGuid->value();
    {
        db::ControlsDisabler still(*SQLModule);
        for (SQLModule->First(); !SQLModule->Eof(); SQLModule->Next()) {
            SQLModule->Edit();
            db::Field &share = *Module.HpModuRate;
            // Without this, writing the share would call SQLModuleFieldChange for every row of the
            // walk, with its own posting and editing in the middle of the loop.
            db::FieldEventSuspend quiet(share);
            // A total of 0 or less gives every member a share of 0 and avoids the division.
            share.setAsFloat(total <= 0 ? 0 : SQLModule->RoundField(QStringLiteral("HpModuRate"),
                                                                    fields::num(SQLModule, "J_SJ0") / total));
            SQLModule->Post();
        }
        SQLModule->Locate(QStringLiteral("IdenGuid"), at);
    }
}

// Only the quantity is checked. A member of base type 3 must have exactly 1, while a 0 is refused
// for members whose HpModuType is below 2.
void TItem_Hpdan::SQLModuleFieldValidate(db::Field &Sender)
{
    if (!same(Sender.fieldName(), "S_Module"))
        return;
    // 1
    if (fields::num(SQLModule, "HpCalcTypeBase") == 3 && Sender.asFloat() != 1)
        RaiseMsg(QStringLiteral("%1组装加工货品数量只能为1").arg(Sender.displayLabel()));
    // 2 Optional members may be left at 0.
    if (Sender.asFloat() == 0 && fields::num(SQLModule, "HpModuType") < 2)
        RaiseMsgFmt(QStringLiteral("QmBillData_ValidNumeric1"), {fields::text(SQLModule, "Hpbh"), Sender.displayLabel()});
}

// Runs on every post, including those made by SQLModuleFieldChange and RecalcModuleShares, so an
// optional member without a group name is stopped there too.
void TItem_Hpdan::SQLModuleBeforePost(TDataSetQm &)
{
    if (fields::num(SQLModule, "HpModuType") == 2 && fields::text(SQLModule, "HpModuGroup").isEmpty())
        RaiseMsg(QStringLiteral("可选项目必须设定分组名称！"));
}

void TItem_Hpdan::SQLModuleBeforeApplyUpdates(TDataSetQm &)
{
    if (!SQLModule->Active())
        return;
    // Posts a row still being edited, so that its latest group and quantity take part in the check
    // below.
    SQLModule->CheckBrowseMode();
    std::vector<TGoodsModuleRow> rows;
    {
        // The rows are copied out first because the group rule compares rows with one another,
        // which a check of a single row on posting cannot do. The cursor is left on the first row.
        db::ControlsDisabler still(*SQLModule);
        for (SQLModule->First(); !SQLModule->Eof(); SQLModule->Next())
            rows.push_back({fields::text(SQLModule, "HpModuGroup"), fields::num(SQLModule, "HpModuQty")});
        SQLModule->First();
    }
    if (const int bad = GoodsModuleGroupMismatch(rows); bad >= 0)
        RaiseMsg(QStringLiteral("%1分组的分组数量必须相同！").arg(rows[size_t(bad)].group));
}

void TItem_Hpdan::QmBtnModuDelClick(QObject *)
{
    if (!SQLModule->Active() || SQLModule->IsEmpty())
        return;
    // Removing a member lowers the total, so the shares of those that remain must be worked out
    // again. An emptied recipe has no row to write to and is left alone.
    SQLModule->Delete();
    if (!SQLModule->IsEmpty())
        RecalcModuleShares();
}
