// The goods list's unit rows: the detail dataset of the units page and the
// base unit row, which is kept equal to the goods record in both directions.
#include "masterdata/Item_HpdanFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "masterdata/Item_HpdanRules.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmPubUtils.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/MessageBox.h"


// Field names are compared without regard to case, since this unit itself spells the same field
// both "HPIdenGuid" and "HpIdenGuid". The second operand must be Latin-1 text.
bool TItem_Hpdan::same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Tells whether a record is already open for editing or insertion. Callers test it before Edit()
// so that an edit in progress, and what was typed into it, is continued.
bool TItem_Hpdan::editing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// Wires the unit rows to their handlers once. BeforeInsert and OnNewRecord work as a pair through
// m_firstUnit, and OnFieldChange carries the base unit's values over to the goods record.
void TItem_Hpdan::setupUnits()
{
    SQLUnit = gridDataSet("SQLUnit", "HpdanUnit", "DatUnit", DatUnit, DBGridQM3);
    SQLUnit->AfterOpenEx = [this](TDataSetQm &ds) { SQLUnitAfterOpen(ds); };
    SQLUnit->BeforeInsert = [this](db::DataSet &) { SQLUnitBeforeInsert(*SQLUnit); };
    SQLUnit->OnNewRecord = [this](db::DataSet &) { SQLUnitNewRecord(*SQLUnit); };
    SQLUnit->BeforePost = [this](db::DataSet &) { SQLUnitBeforePost(*SQLUnit); };
    SQLUnit->OnFieldChange = [this](db::Field &f) { SQLUnitFieldChange(f); };
    SQLUnit->OnFieldValidate = [this](db::Field &f) { SQLUnitFieldValidate(f); };
    SQLUnit->OnFieldSetText = [this](db::Field &f, const QString &t) { SQLUnitFieldSetText(f, t); };
    SQLUnit->AfterScroll = [this](db::DataSet &) { SQLUnitAfterScroll(*SQLUnit); };
    QmBtnUnitCopy->OnClick = [this](QObject *s) { QmBtnUnitCopyClick(s); };
    QmBtnUnitDele->OnClick = [this](QObject *s) { QmBtnUnitDeleClick(s); };
    QmBtnUnitStaple->OnClick = [this](QObject *s) { QmBtnUnitStapleClick(s); };
    QmBtnUnitBasic->OnClick = [this](QObject *s) { QmBtnUnitBasicClick(s); };
    DBGridQM3->OnDblClick = [this](QObject *) { DBGridQM3DblClick(DBGridQM3); };
}

void TItem_Hpdan::SQLUnitAfterOpen(TDataSetQm &)
{
    Unit.Bind(*SQLUnit);
    if (db::Field *name = SQLUnit->SetFieldDefaultEvent(QStringLiteral("UnitName"), false)) {
        name->OnSetText = [this](db::Field &f, const QString &t) { UnitNameSetText(f, t); };
        name->OnGetText = [this](db::Field &f, QString &t, bool display) { UnitNameGetText(f, t, display); };
    }
    // UnitBarcode is routed back to the data set's own OnFieldSetText, so text typed there reaches
    // SQLUnitFieldSetText, while UnitName has its own pair of handlers above.
    if (db::Field *barcode = SQLUnit->SetFieldDefaultEvent(QStringLiteral("UnitBarcode"), true))
        barcode->OnSetText = SQLUnit->OnFieldSetText;
    for (const char *name : {"UnitRate", "UnitStaple", "D_JH", "D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJ4", "D_SJ5",
                             "D_SJMember", "D_CXDJ", "D_SJCsMach", "D_SJDN", "D_SJUP", "D_Reba", "JFJEWhen", "TimeUpdate"})
        SQLUnit->SetFieldDefaultEvent(QLatin1String(name), false);
    GridEx().InitGridColumns(DBGridQM3);
    SQLUnit->setSort(QStringLiteral("UnitRate"));
}

// A unit needs a goods code to belong to, so a blank Hpbh stops the insert. Emptiness is recorded
// here, before the new row exists, because SQLUnitNewRecord can no longer tell the first row from
// a later one.
void TItem_Hpdan::SQLUnitBeforeInsert(TDataSetQm &)
{
    if (Row.Hpbh->asString().trimmed().isEmpty())
        RaiseMsg(QStringLiteral("Item_Hpdan4"));
    m_firstUnit = SQLUnit->IsEmpty();
}

// Each new unit starts at rate 1 and gets its own key and the goods' key where these are still
// null. Only the first unit of an empty set also becomes the base unit and takes over the goods'
// unit name.
void TItem_Hpdan::SQLUnitNewRecord(TDataSetQm &)
{
    Unit.UnitRate->setValue(db::Variant(1));
    if (db::Field *guid = SQLUnit->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    if (db::Field *goods = SQLUnit->FindField(QStringLiteral("HPIdenGuid")); goods && goods->isNull())
        goods->setValue(Row.IdenGuid->value());
    if (!m_firstUnit)
        return;
    Unit.UnitBasic->setValue(db::Variant(true));
    db::Field &name = *Unit.UnitName;
    // With the field's events suspended, the name copied from the goods does not pass through the
    // change handler, which would mirror it straight back into the goods record.
    db::FieldEventSuspend quiet(name);
    name.setValue(Row.HpUnit->value());
}

void TItem_Hpdan::SQLUnitBeforePost(TDataSetQm &)
{
    StampUserTime(SQLUnit, QmServerTime());
}

// The base mark is read before the branches because it decides two things: whether the rate is
// forced to 1 and whether the changed value goes on to the goods record. Stamp, rate and a newly
// set common mark each have a branch of their own and return; other fields fall through to the
// mirroring.
void TItem_Hpdan::SQLUnitFieldChange(db::Field &Sender)
{
    const bool base = fields::flag(SQLUnit, "UnitBasic");
    if (same(Sender.fieldName(), "TimeUpdate")) {
        // A new stamp on any unit row, not just the base one, is carried to the goods record,
        // which is opened for editing if need be. The values are compared first so that an equal
        // stamp causes no write here.
        if (SqlItem->Active() && !SqlItem->IsEmpty())
            if (db::Field *stamp = SqlItem->FindField(QStringLiteral("TimeUpdate")); stamp && stamp->value() != Sender.value()) {
                if (!editing(*SqlItem))
                    SqlItem->Edit();
                db::FieldEventSuspend quiet(*stamp);
                stamp->setValue(Sender.value());
            }
        if (base)
            MirrorBaseUnitField(Sender);
        return;
    }
    if (same(Sender.fieldName(), "UnitRate")) {
        // The base unit is the measure for the others, so its rate stays 1: entering 12 there puts
        // 1 back. If that assignment raises the change event again, the test against 1 ends the
        // recursion.
        if (base && Sender.asFloat() != 1.0)
            Sender.setValue(db::Variant(1));
        return;
    }
    if (same(Sender.fieldName(), "UnitStaple") && Sender.asBoolean()) {
        // The common unit is one row: the mark leaves the others.
        const QString own = Unit.IdenGuid->asString();
        // This row is posted before the walk moves the cursor off it, and its key is kept to find
        // it again afterwards. The mark's events stay suspended, so clearing it on the other rows
        // does not re-enter this handler.
        db::FieldEventSuspend quiet(Sender);
        SQLUnit->Post();
        {
            db::ControlsDisabler still(*SQLUnit);
            for (SQLUnit->First(); !SQLUnit->Eof(); SQLUnit->Next())
                if (Unit.IdenGuid->asString() != own
                    && fields::flag(SQLUnit, "UnitStaple")) {
                    SQLUnit->Edit();
                    Unit.UnitStaple->setValue(db::Variant(false));
                    SQLUnit->Post();
                }
            SQLUnit->Locate(QStringLiteral("IdenGuid"), db::Variant(own));
        }
        return;
    }
    if (base)
        MirrorBaseUnitField(Sender);
}

// The lock is set on grid columns but depends on the current row, so it has to be worked out again
// after each move. Name and rate are closed on the base unit, and on every unit once the goods are
// flagged IsSend.
void TItem_Hpdan::SQLUnitAfterScroll(TDataSetQm &)
{
    if (DBGridQm1->readOnly() || !SQLUnit->Active() || SQLUnit->IsEmpty())
        return;
    const bool locked = fields::flag(SQLUnit, "UnitBasic") || fields::flag(SqlItem, "IsSend");
    DBGridQM3->ColumnReadOnly(QStringLiteral("UnitName;UnitRate"), locked);
}

// Both refusals raise before the assignment, so the field keeps its old name. The base unit is not
// renamed here, and another unit may not take its name even in different case: with base unit
// "Box", typing "BOX" is refused.
void TItem_Hpdan::UnitNameSetText(db::Field &Sender, const QString &Text)
{
    if (fields::flag(SQLUnit, "UnitBasic"))
        RaiseMsg(QStringLiteral("Item_Hpdan19"));
    if (Text.compare(Row.HpUnit->asString(), Qt::CaseInsensitive) == 0)
        RaiseMsgFmt(QStringLiteral("Item_Hpdan18"), {Text});
    Sender.setAsString(Text);
}

// The hint is added to the text only; the stored name stays without it. Printed reports get the
// bare name.
void TItem_Hpdan::UnitNameGetText(db::Field &Sender, QString &Text, bool)
{
    if (Sender.isNull()) {
        Text.clear();
        return;
    }
    Text = Sender.asString();
    if (!IsReportPrinting && fields::flag(SQLUnit, "UnitBasic"))
        Text += vHintUnitBasic;
}

// Runs for a base unit name typed into the goods record. With units PCS (base) and BOX, typing BOX
// shows a message and keeps PCS. Empty text is ignored too, so the name cannot be cleared this
// way.
void TItem_Hpdan::BaseUnitSetText(db::Field &Sender, const QString &Text)
{
    // Another unit of the goods cannot become its base unit by its name.
    if (SQLUnit->Active()
        && !SQLUnit->FindRecord(QStringLiteral("HPIdenGuid;UnitBasic;UnitName"),
                                {Row.IdenGuid->value(), db::Variant(false), db::Variant(Text)})
                .isNull()) {
        MsgBoxFmt(QStringLiteral("Item_Hpdan17"), {Text}, ui::MB_ICONERROR);
        return;
    }
    if (!Text.isEmpty())
        Sender.setAsString(Text);
}

// ---- the unit buttons ----

void TItem_Hpdan::QmBtnUnitCopyClick(QObject *)
{
    // A pending goods edit is completed first. The goods must then have a base unit name, and with
    // any BarcodeType other than 9 the click adds no row.
    SqlItem->CheckBrowseMode();
    if (Row.HpUnit->asString().isEmpty())
        RaiseMsg(QStringLiteral("Item_Hpdan16"));
    if (Row.BarcodeType->asInteger() == 9)
        SQLUnit->Append();
}

// The cheap local refusals come first: sent units and the base unit stay. A row that was never
// stored cannot be in use, so it is deleted without asking the server.
void TItem_Hpdan::QmBtnUnitDeleClick(QObject *)
{
    if (!SQLUnit->Active() || SQLUnit->IsEmpty())
        return;
    if (fields::flag(SQLUnit, "IsSend")) {
        MsgBox(QStringLiteral("#ValidSend1"), ui::MB_ICONERROR);
        return;
    }
    if (fields::flag(SQLUnit, "UnitBasic")) {
        MsgBox(QStringLiteral("Item_Hpdan3"), ui::MB_ICONERROR);
        return;
    }
    if (SQLUnit->State() == db::DataSetState::Insert || SQLUnit->UpdateStatus() == db::UpdateStatus::Inserted) {
        SQLUnit->Delete();
        return;
    }
    // The stored names decide: a unit renamed and not yet saved is still used by its old name.
    const db::Variant used = GetSQLValue(
        QStringLiteral("SELECT dbo.QmCheckUseState_HpUnit(") + SQLQuote(Row.Hpbh->oldValue().toString())
            + QStringLiteral(",") + SQLQuote(Unit.UnitName->oldValue().toString())
            + QStringLiteral(") as ErrMsg"),
        {}, QString());
    // A null or empty answer means the unit is free; any other text is the reason for keeping it
    // and is shown as it is.
    if (!used.isNull() && !used.toString().isEmpty()) {
        MsgError(used.toString());
        return;
    }
    SQLUnit->Delete();
}

void TItem_Hpdan::QmBtnUnitStapleClick(QObject *)
{
    if (!SQLUnit->Active() || SQLUnit->IsEmpty())
        return;
    if (!editing(*SQLUnit))
        SQLUnit->Edit();
    // Setting the mark runs SQLUnitFieldChange, which posts this row and takes the mark off the
    // other units.
    Unit.UnitStaple->setValue(db::Variant(true));
    SQLUnit->Post();
}

// Moves the base mark to the current unit in a fixed order: open edits are completed, the old mark
// is cleared and posted, then the new one is set. Two rows are thus not marked at once in between.
// The key is kept because both completing edits and walking the rows can move the cursor.
void TItem_Hpdan::QmBtnUnitBasicClick(QObject *)
{
    if (!SQLUnit->Active() || SQLUnit->IsEmpty())
        return;
    const db::Variant row = Unit.IdenGuid->value();
    SqlItem->CheckBrowseMode();
    SQLUnit->CheckBrowseMode();
    if (!SQLUnit->Locate(QStringLiteral("IdenGuid"), row) || fields::flag(SQLUnit, "UnitBasic"))
        return;
    {
        db::ControlsDisabler still(*SQLUnit);
        for (SQLUnit->First(); !SQLUnit->Eof(); SQLUnit->Next())
            if (fields::flag(SQLUnit, "UnitBasic")) {
                SQLUnit->Edit();
                Unit.UnitBasic->setValue(db::Variant(false));
                SQLUnit->Post();
            }
        SQLUnit->Locate(QStringLiteral("IdenGuid"), row);
    }
    SQLUnit->Edit();
    Unit.UnitBasic->setValue(db::Variant(true));
    Unit.UnitRate->setValue(db::Variant(1));
    // Each value again: the mirroring takes them into the goods record.
    for (const char *name : {"UnitName", "UnitBarcode", "D_JH", "D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJ4", "D_SJ5",
                             "D_SJDN", "D_SJUP", "D_Reba"})
        if (db::Field *f = SQLUnit->FindField(QLatin1String(name)))
            MirrorBaseUnitField(*f);
    SQLUnit->Post();
}

// Puts SQLUnit on the base row of the current goods and returns false if there is none. An edit
// already open on that row is left open; an edit on another row is posted before the cursor moves.
bool TItem_Hpdan::locateBaseUnit()
{
    if (!SQLUnit->Active() || SQLUnit->IsEmpty())
        return false;
    const db::Variant goods = Row.IdenGuid->value();
    auto isBase = [this, &goods] {
        return Unit.UnitBasic->asBoolean()
               && Unit.HPIdenGuid->asString() == goods.toString();
    };
    if (editing(*SQLUnit)) {
        if (isBase())
            return true;
        SQLUnit->Post();
    }
    return SQLUnit->Locate(QStringLiteral("HpIdenGuid;UnitBasic"),
                           {goods, db::Variant(true)});
}

// Copies one value between the goods record and the base unit row; the data set the field belongs
// to gives the direction. Coming from the goods, the value lands in whatever unit row is current,
// so the base row must be current first. The target is left in edit state for its own later post.
void TItem_Hpdan::MirrorBaseUnitField(db::Field &Sender)
{
    const bool fromGoods = &Sender.dataSet() == SqlItem;
    TDataSetQm *target = fromGoods ? SQLUnit : SqlItem;
    QString name = Sender.fieldName();
    if (fromGoods && same(name, "HpUnit"))
        name = QStringLiteral("UnitName");
    else if (!fromGoods && same(name, "UnitName"))
        name = QStringLiteral("HpUnit");
    // Keys and stamps are each row's own.
    for (const char *own : {"IdenGuid", "IdenCol", "HPIdenGuid", "UnitBasic", "UnitRate", "TimeInsert", "UserInsert"})
        if (same(name, own))
            return;
    // Stored goods take a new purchase price to every unit of theirs on the
    // server, each by its rate, as the goods row is written: the base unit's
    // row, changed here as well, would no longer hold the price it was read
    // with, and the save would be refused as changed by another user. The
    // unit rows show the server's prices when they are read again.
    if (fromGoods && same(name, "D_JH") && SqlItem->State() != db::DataSetState::Insert
        && SqlItem->UpdateStatus() != db::UpdateStatus::Inserted)
        return;
    db::Field *to = target->FindField(name);
    if (!to || to->readOnly())
        return;
    // Without the suspension the target's change handler would mirror the value back, and the two
    // records would keep calling each other.
    db::FieldEventSuspend quiet(*to);
    if (!editing(*target))
        target->Edit();
    to->setValue(Sender.value());
}

// Adds the base row for goods that have a unit name but no row marked as base; otherwise it does
// nothing, so repeated calls are harmless.
void TItem_Hpdan::EnsureBaseUnitRow()
{
    const QString unit = Row.HpUnit->asString();
    // Found without moving: the unit grid stays on the row the user is on.
    if (unit.isEmpty() || !SQLUnit->Active()
        || !SQLUnit->FindRecord(QStringLiteral("HPIdenGuid;UnitBasic"),
                                {Row.IdenGuid->value(), db::Variant(true)})
                .isNull())
        return;
    SQLUnit->CheckBrowseMode();
    m_firstUnit = true;
    SQLUnit->Append();
    const QStringList except{QStringLiteral("TimeInsert"), QStringLiteral("TimeUpdate"), QStringLiteral("TimeSend"),
                             QStringLiteral("IdenGuid"),   QStringLiteral("IdenCol"),    QStringLiteral("UnitBasic"),
                             QStringLiteral("UnitRate"),   QStringLiteral("HPIdenGuid")};
    // Fields of the same name are copied from the goods, quietly, so nothing is mirrored back.
    // Keys, stamps, the mark and the rate are left out because the new row has its own.
    for (int i = 0; i < SQLUnit->FieldCount(); ++i) {
        db::Field &to = SQLUnit->fieldAt(i);
        const db::Field *from = SqlItem->FindField(to.fieldName());
        if (!from || from->readOnly() || to.readOnly() || except.contains(to.fieldName(), Qt::CaseInsensitive))
            continue;
        db::FieldEventSuspend quiet(to);
        to.setValue(from->value());
    }
    Unit.UnitBasic->setValue(db::Variant(true));
    // The unit's name is set separately because the two records name the field differently, HpUnit
    // and UnitName, so the loop above does not match them.
    db::Field &name = *Unit.UnitName;
    db::FieldEventSuspend quiet(name);
    name.setAsString(unit);
    SQLUnit->Post();
}

// Both fields are read from the record, so the same check serves whichever of the two was changed.
// Raising the error refuses the input.
void TItem_Hpdan::SqlItemUnitPackValidate(db::Field &)
{
    const db::Field *sizes = SqlItem->FindField(QStringLiteral("Ggxh"));
    const db::Field *pack = SqlItem->FindField(QStringLiteral("UnitPack"));
    if (!sizes || !pack)
        return;
    if (const QString error = GoodsPackSizesError(sizes->asString(), pack->asString()); !error.isEmpty())
        RaiseMsg(error);
}
