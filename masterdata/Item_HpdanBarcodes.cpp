// The goods list's barcode rules: typed text, duplicates over goods and
// units, the next free barcode of new goods and the search by any barcode.
#include "masterdata/GoodsBarcodes.h"
#include "masterdata/Item_HpdanFr.h"
#include "masterdata/Item_HpdanBarcodeFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "masterdata/Item_HpdanRules.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>

// Asks the further barcodes first and the unit rows only when that gives no row, so a barcode held
// in both places is reported from the first. The strict form raises, which ends the calling
// validation. With warnOnly it shows the same text and returns, so the duplicate stays in the
// field.
void CheckGoodsBarcodeUnique(const QString &key, const QString &text, bool warnOnly)
{
    TDataSetQm found(nullptr, QStringLiteral("SQLBarcodeFound"));
    int rows = OpenSQL(GoodsBarcodeInBarcodesSQL(), {db::Variant(key), db::Variant(text)}, &found);
    if (rows == 0) {
        found.Close();
        rows = OpenSQL(GoodsBarcodeInUnitsSQL(), {db::Variant(key), db::Variant(text)}, &found);
    }
    if (rows == 0)
        return;
    found.First();
    // Both queries name the goods and the unit that hold the barcode.
    fields::Text goods{"Hpbh"}, unit{"HpUnitName"};
    goods.bind(found);
    unit.bind(found);
    const QString arg = goods.text() + u',' + unit.text() + u',' + text;
    // The message text is built before this Close because both handles read found's current row.
    // Goods A01, unit 箱 and barcode 690 give "A01,箱,690".
    found.Close();
    if (!warnOnly)
        RaiseMsgFmt(QStringLiteral("TxItemData_Exist"), {arg});
    MsgBoxFmt(QStringLiteral("TxItemData_Exist"), {arg}, ui::MB_ICONINFORMATION);
}

void TItem_Hpdan::SqlItemFieldSetText(db::Field &Sender, const QString &Text)
{
    const bool unit = same(Sender.fieldName(), "UnitBarcode");
    if (unit || same(Sender.fieldName(), "UF_HP02")) {
        // UF_HP02 goes through the same text rule as UnitBarcode, but the check-sum setting is
        // passed on for UnitBarcode alone.
        Sender.setAsString(GoodsBarcodeText(Text, unit, unit && PiDEBarcodeCheckSUM));
        return;
    }
    TQmItemData::SqlItemFieldSetText(Sender, Text);
}

void TItem_Hpdan::SQLUnitFieldSetText(db::Field &Sender, const QString &Text)
{
    Sender.setAsString(GoodsBarcodeText(Text, same(Sender.fieldName(), "UnitBarcode"), PiDEBarcodeCheckSUM));
}

// Serves the goods record and its unit rows alike: SqlItemFieldValidate passes the record's
// UnitBarcode on to here. A filled barcode is tested for duplicates, an emptied one for further
// barcodes that still depend on it.
void TItem_Hpdan::SQLUnitFieldValidate(db::Field &Sender)
{
    if (!same(Sender.fieldName(), "UnitBarcode"))
        return;
    // 1
    const bool goodsField = &Sender.dataSet() == SqlItem;
    // For the goods record's field this also moves SQLUnit to the base unit row, whose key is read
    // next. For a unit row's field the cursor must stay, as the current row is the one being
    // checked.
    const bool found = goodsField && locateBaseUnit();
    // 2
    const QString text = Sender.asString().trimmed();
    const db::Field *unitGuid = SQLUnit->Active() && (found || !goodsField) ? SQLUnit->FindField(QStringLiteral("IdenGuid")) : nullptr;
    // 3
    if (!text.isEmpty()) {
        // Without a usable unit row the goods record's own key is passed instead.
        const QString key = unitGuid && !unitGuid->isNull() ? unitGuid->asString()
                                                            : Row.IdenGuid->asString();
        CheckGoodsBarcodeUnique(key, text, PiDeBarcodeRepeat);
        return;
    }
    // 4 A unit with further barcodes keeps its own.
    const bool newRow = SqlItem->State() == db::DataSetState::Insert || SqlItem->UpdateStatus() == db::UpdateStatus::Inserted;
    if (newRow || !found || Row.BarcodeType->asInteger() != 9)
        return;
    // Counts the barcodes of this goods and unit besides the unit's own row. Only the goods
    // record's field gets this far, since found stays false for a unit row.
    const db::Variant count = GetSQLValue(
        QStringLiteral("SELECT COUNT(*) FROM HpdanBarcode Where Hpbh=:P1 and HpUnitName=:P2 and IdenGuid<>:P3"),
        {Row.Hpbh->value(), Row.HpUnit->value(),
         unitGuid ? unitGuid->value() : db::Variant(QString())},
        QString());
    if (!count.isNull() && count.toInt() > 0)
        RaiseMsg(QStringLiteral("货品存在多条码，请先删除其他条码！"));
}

QString TItem_Hpdan::NextFreeBarcode()
{
    // Each maximum may be null, as when nothing is stored yet, and is then handed on as an empty
    // text.
    const db::Variant units = GetSQLValue(GoodsMaxUnitBarcodeSQL(), {}, QString());
    const db::Variant further = GetSQLValue(GoodsMaxFurtherBarcodeSQL(), {}, QString());
    return GoodsNextBarcode(units.isNull() ? QString() : units.toString(), further.isNull() ? QString() : further.toString());
}

QString TItem_Hpdan::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &)
{
    if (!StruFilter || !same(fields::text(StruFilter, "Col_Field"), "Hpdan.UnitBarcode"))
        return {};
    return GoodsBarcodeRowExp(QmQueryExp->GetQueryRowExp(false), fields::text(StruFilter, "Col_Text"));
}

void TItem_Hpdan::openBarcodeDialog()
{
    DBGridQM3->viewport()->update();
    // Right type 0: whoever edits the goods keeps their barcodes.
    TItem_HpdanBarcode::PendingGoods = this;
    // Clears the static pointer on every way out, an exception included, so that a dialog opened
    // later cannot pick up this list.
    const auto done = qScopeGuard([] { TItem_HpdanBarcode::PendingGoods = nullptr; });
    if (const TFormClass *cls = FindFormClass(QStringLiteral("TItem_HpdanBarcode")); cls)
        OpenAppForm(*cls, QString(), 0, true);
}

void TItem_Hpdan::DBGridQM3DblClick(QObject *)
{
    const QModelIndex at = DBGridQM3->currentIndex();
    if (!at.isValid() || !same(DBGridQM3->column(at.column()).fieldName, "UnitBarcode"))
        return;
    SqlItem->PostAll(SqlItem);
    const db::Field &barcode = *Unit.UnitBarcode;
    if (barcode.asString().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_InputFirst"), {barcode.displayLabel()});
    // Pending changes are sent first, so the dialog works on a goods and unit that the database
    // already holds.
    if (SqlItem->ModifiEx())
        SqlItem->ApplyUpdatesEx(false, false);
    openBarcodeDialog();
}
