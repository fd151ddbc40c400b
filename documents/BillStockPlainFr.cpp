#include "documents/BillStockPlainFr.h"

#include "components/QmSelectBox.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"


TBillStockPlain::TBillStockPlain(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJH"));
    setWindowTitle(QStringLiteral("采购进货单"));
    SqlMaster->setQmAlias(QStringLiteral("JH"));
    SqlDetail->setQmAlias(QStringLiteral("JHMx"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    SqlRag->setQmAlias(QStringLiteral("JHRag"));
    QmDeltailPickField = QStringLiteral("Hpbh");
    QmSelectBoxMaster->SourceDb = QStringLiteral("GysdanEx");
    QmSelectBoxMaster->QmAlias = QStringLiteral("Gysdan");
    QmSelectBoxMaster->KeyField = QStringLiteral("ItemBh");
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
