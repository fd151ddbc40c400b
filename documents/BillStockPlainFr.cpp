#include "documents/BillStockPlainFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"

#include <QScopedValueRollback>

TBillStockPlain::TBillStockPlain(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJH"));
    setWindowTitle(QStringLiteral("采购进货单"));
    SqlMaster->setQmAlias(QStringLiteral("JH"));
    SqlDetail->setQmAlias(QStringLiteral("JHMx"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("Hpbh");
}

// The supplier's name follows its code, until the partner lookup copies the
// supplier's fields.
void TBillStockPlain::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    if (Sender.fieldName().compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) != 0)
        return;
    if (db::Field *name = SqlMaster->FindField(QStringLiteral("Itemmc")))
        name->setValue(GetSQLValue(QStringLiteral("SELECT Itemmc FROM Gysdan WHERE ItemBh=:P1"), {Sender.value()},
                                   QStringLiteral("Itemmc")));
}

void TBillStockPlain::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    if (db::Field *code = SqlDetail->FindField(QStringLiteral("Hpbh")))
        code->OnChange = [this](db::Field &f) { SqlDetailFieldChange(f); };
}

// A goods code or barcode typed into a line fills the line from the goods'
// unit row, until the goods lookup does it with every rule of the bills.
void TBillStockPlain::SqlDetailFieldChange(db::Field &Sender)
{
    if (m_resolving || Sender.fieldName().compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) != 0) {
        TQmBillStock::SqlDetailFieldChange(Sender);
        return;
    }
    const QString typed = Sender.asString().trimmed();
    if (typed.isEmpty())
        return;
    const QScopedValueRollback<bool> resolving(m_resolving, true);
    TDataSetQm *goods = Engine().CurrentGoods;
    int found = OpenSQL(QStringLiteral("SELECT * FROM HpdanEx WHERE Hpbh=:P1 and UnitRate=1"), {typed}, goods);
    if (found == 0)
        found = OpenSQL(QStringLiteral("SELECT * FROM HpdanEx WHERE UnitBarcode=:P1"), {typed}, goods);
    if (found == 0)
        found = OpenSQL(QStringLiteral("SELECT e.* FROM HpdanEx e JOIN HpdanBarcode b ON b.Hpbh=e.Hpbh and b.HpUnitName=e.UnitName "
                                       "WHERE b.Barcode=:P1"),
                        {typed}, goods);
    if (found == 0)
        RaiseMsgFmt(QStringLiteral("QmBillData_HpbhNotFound"), {typed});
    goods->First();
    auto copy = [this, goods](const char *to, const char *from) {
        if (db::Field *f = SqlDetail->FindField(QLatin1String(to)))
            if (goods->FindField(QLatin1String(from)))
                f->setValue(goods->FieldByName(QLatin1String(from)).value());
    };
    copy("Hpbh", "Hpbh");
    copy("Hpmc", "Hpmc");
    copy("Ggxh", "Ggxh");
    copy("HpUnit", "HpUnit");
    copy("UnitPack", "UnitPack");
    copy("IsScpc", "IsScpc");
    copy("HpCalcTypeBase", "HpCalcTypeBase");
    copy("BarcodeType", "BarcodeType");
    copy("HpUnitName", "UnitName");
    copy("HpUnitRate", "UnitRate");
    if (db::Field *qty = SqlDetail->FindField(QStringLiteral("S_SLUnit")); qty && qty->asFloat() == 0)
        qty->setValue(1.0);
    if (db::Field *price = SqlDetail->FindField(QStringLiteral("D_DJ")))
        price->setValue(goods->FieldByName(QStringLiteral("D_JH")).value());
    QmSelectBoxDetailSetTextAfter(Sender, typed);
}
