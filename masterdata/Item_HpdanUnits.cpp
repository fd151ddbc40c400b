// The goods list's unit rows: the detail dataset of the units page and the
// base unit row, which is kept equal to the goods record in both directions.
#include "masterdata/Item_HpdanFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "masterdata/Item_HpdanRules.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/Field.h"

bool TItem_Hpdan::same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool TItem_Hpdan::editing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

void TItem_Hpdan::setupUnits()
{
    SQLUnit = new TDataSetQm(this, QStringLiteral("SQLUnit"));
    SQLUnit->ProviderName = QStringLiteral("DSPDBSrv");
    SQLUnit->setQmAlias(QStringLiteral("HpdanUnit"));
    DatUnit = new TDataSourceQm(this);
    DatUnit->setObjectName(QStringLiteral("DatUnit"));
    DatUnit->setDataSet(SQLUnit);
    DBGridQM3->setDataSource(DatUnit);
    SQLUnit->AfterOpenEx = [this](TDataSetQm &ds) { SQLUnitAfterOpen(ds); };
    SQLUnit->BeforeInsert = [this](db::DataSet &) { SQLUnitBeforeInsert(*SQLUnit); };
    SQLUnit->OnNewRecord = [this](db::DataSet &) { SQLUnitNewRecord(*SQLUnit); };
    SQLUnit->BeforePost = [this](db::DataSet &) { SQLUnitBeforePost(*SQLUnit); };
    SQLUnit->OnFieldChange = [this](db::Field &f) { SQLUnitFieldChange(f); };
}

void TItem_Hpdan::SQLUnitAfterOpen(TDataSetQm &)
{
    for (const char *name : {"UnitName", "UnitBarcode", "UnitRate", "UnitStaple", "D_JH", "D_SJ0", "D_SJ1", "D_SJ2",
                             "D_SJ3", "D_SJ4", "D_SJ5", "D_SJMember", "D_CXDJ", "D_SJCsMach", "D_SJDN", "D_SJUP",
                             "D_Reba", "JFJEWhen"})
        SQLUnit->SetFieldDefaultEvent(QLatin1String(name), false);
    GridEx().InitGridColumns(DBGridQM3);
    SQLUnit->setSort(QStringLiteral("UnitRate"));
}

void TItem_Hpdan::SQLUnitBeforeInsert(TDataSetQm &)
{
    m_firstUnit = SQLUnit->IsEmpty();
}

void TItem_Hpdan::SQLUnitNewRecord(TDataSetQm &)
{
    SQLUnit->FieldByName(QStringLiteral("UnitRate")).setValue(db::Variant(1));
    if (db::Field *guid = SQLUnit->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    if (db::Field *goods = SQLUnit->FindField(QStringLiteral("HPIdenGuid")); goods && goods->isNull())
        goods->setValue(SqlItem->FieldByName(QStringLiteral("IdenGuid")).value());
    if (!m_firstUnit)
        return;
    SQLUnit->FieldByName(QStringLiteral("UnitBasic")).setValue(db::Variant(true));
    db::Field &name = SQLUnit->FieldByName(QStringLiteral("UnitName"));
    db::FieldEventSuspend quiet(name);
    name.setValue(SqlItem->FieldByName(QStringLiteral("HpUnit")).value());
}

void TItem_Hpdan::SQLUnitBeforePost(TDataSetQm &)
{
    StampUserTime(SQLUnit, QmServerTime());
}

void TItem_Hpdan::SQLUnitFieldChange(db::Field &Sender)
{
    const db::Field *basic = SQLUnit->FindField(QStringLiteral("UnitBasic"));
    const bool base = basic && basic->asBoolean();
    if (same(Sender.fieldName(), "UnitRate")) {
        if (base && Sender.asFloat() != 1.0)
            Sender.setValue(db::Variant(1));
        return;
    }
    if (base)
        MirrorBaseUnitField(Sender);
}

bool TItem_Hpdan::locateBaseUnit()
{
    if (!SQLUnit->Active() || SQLUnit->IsEmpty())
        return false;
    const db::Variant goods = SqlItem->FieldByName(QStringLiteral("IdenGuid")).value();
    auto isBase = [this, &goods] {
        return SQLUnit->FieldByName(QStringLiteral("UnitBasic")).asBoolean()
               && SQLUnit->FieldByName(QStringLiteral("HPIdenGuid")).asString() == goods.toString();
    };
    if (editing(*SQLUnit)) {
        if (isBase())
            return true;
        SQLUnit->Post();
    }
    return SQLUnit->Locate(QStringLiteral("HpIdenGuid;UnitBasic"),
                           {goods, db::Variant(true)});
}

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
    db::Field *to = target->FindField(name);
    if (!to || to->readOnly())
        return;
    db::FieldEventSuspend quiet(*to);
    if (!editing(*target))
        target->Edit();
    to->setValue(Sender.value());
}

void TItem_Hpdan::EnsureBaseUnitRow()
{
    const QString unit = SqlItem->FieldByName(QStringLiteral("HpUnit")).asString();
    if (unit.isEmpty() || !SQLUnit->Active() || locateBaseUnit())
        return;
    m_firstUnit = true;
    SQLUnit->Append();
    const QStringList except{QStringLiteral("TimeInsert"), QStringLiteral("TimeUpdate"), QStringLiteral("TimeSend"),
                             QStringLiteral("IdenGuid"),   QStringLiteral("IdenCol"),    QStringLiteral("UnitBasic"),
                             QStringLiteral("UnitRate"),   QStringLiteral("HPIdenGuid")};
    for (int i = 0; i < SQLUnit->FieldCount(); ++i) {
        db::Field &to = SQLUnit->fieldAt(i);
        const db::Field *from = SqlItem->FindField(to.fieldName());
        if (!from || from->readOnly() || to.readOnly() || except.contains(to.fieldName(), Qt::CaseInsensitive))
            continue;
        db::FieldEventSuspend quiet(to);
        to.setValue(from->value());
    }
    SQLUnit->FieldByName(QStringLiteral("UnitBasic")).setValue(db::Variant(true));
    db::Field &name = SQLUnit->FieldByName(QStringLiteral("UnitName"));
    db::FieldEventSuspend quiet(name);
    name.setAsString(unit);
    SQLUnit->Post();
}

void TItem_Hpdan::SqlItemUnitPackValidate(db::Field &)
{
    const db::Field *sizes = SqlItem->FindField(QStringLiteral("Ggxh"));
    const db::Field *pack = SqlItem->FindField(QStringLiteral("UnitPack"));
    if (!sizes || !pack)
        return;
    if (const QString error = GoodsPackSizesError(sizes->asString(), pack->asString()); !error.isEmpty())
        RaiseMsg(error);
}
