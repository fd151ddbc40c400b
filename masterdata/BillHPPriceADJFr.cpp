/*
 * Ties the price columns of a detail line together by field name alone, so the same code serves
 * every price whose columns follow the naming pattern. Opening the detail set hooks the new price
 * and ratio fields to the set's change handler. The get-price event then fills the D_ fields with
 * handlers off, and SqlDetailFieldChange works out the other half of a pair after an edit. The
 * base bill's partner controls are hidden, and deleting is meant for lines not yet saved.
 */
#include "masterdata/BillHPPriceADJFr.h"

#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillEngine.h"

#include <QLabel>

namespace {

bool isNewPrice(const QString &name)
{
    return name.endsWith(QStringLiteral("NEW"), Qt::CaseInsensitive);
}

bool isRatio(const QString &name)
{
    return name.startsWith(QStringLiteral("ZK"), Qt::CaseInsensitive);
}

}  // namespace

TBillHPPriceADJ::TBillHPPriceADJ(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillHPPriceADJ"));
    setWindowTitle(QStringLiteral("货品价格调整"));
    SqlMaster->setQmAlias(QStringLiteral("HPPriceADJ"));
    SqlDetail->setQmAlias(QStringLiteral("HPPriceADJMx"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("Hpbh");
}

void TBillHPPriceADJ::SetupUi()
{
    TQmBillStock::SetupUi();
    // No partner: its caption and edits go, and the lookup has no edit.
    for (QWidget *w : {static_cast<QWidget *>(QmLabelItembh), static_cast<QWidget *>(DBEditItembh),
                       static_cast<QWidget *>(DBEditItemmc)})
        w->hide();
    DBEditItembh->setDataField(QString());
    DBEditItemmc->setDataField(QString());
    QmSelectBoxMaster->setFocusControl(nullptr);
}

void TBillHPPriceADJ::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        db::Field &f = SqlDetail->fieldAt(i);
        // Current prices get no handler here, as SqlDetailFieldChange derives nothing from a
        // change to them.
        if (isNewPrice(f.fieldName()) || isRatio(f.fieldName()))
            f.OnChange = SqlDetail->OnFieldChange;
    }
}

// The line starts with its new prices equal to the goods' current ones.
void TBillHPPriceADJ::BillEventBillGetPrice(QObject *)
{
    TDataSetQm *goods = Engine().CurrentGoods;
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        db::Field &f = SqlDetail->fieldAt(i);
        const QString name = f.fieldName();
        if (!name.startsWith(QStringLiteral("D_"), Qt::CaseInsensitive))
            continue;
        // D_SJNew reads the goods' D_SJ and D_SJ reads itself, so both columns of a pair start
        // from the same price.
        const QString source = name.endsWith(QStringLiteral("New"), Qt::CaseInsensitive) ? name.left(name.size() - 3) : name;
        // With the handler left on, a new price could be compared with a current price not yet
        // filled in, giving a false ratio.
        const db::FieldNotify kept = f.OnChange;
        f.OnChange = nullptr;
        f.setValue(goods && goods->Active() && goods->FindField(source) ? goods->GetFieldValue(source) : db::Variant(0));
        if (isNewPrice(name))
            f.OnChange = kept;
    }
}

void TBillHPPriceADJ::SqlDetailFieldChange(db::Field &Sender)
{
    const QString name = Sender.fieldName();
    if (SameText(name, QStringLiteral("Ckbh"))) {
        TQmBillStock::SqlDetailFieldChange(Sender);
        return;
    }
    if (isNewPrice(name)) {
        // D_SJNEW leads to D_SJ and ZKD_SJ. With a current price of 80, a new price of 60 gives
        // the ratio 75; an unchanged price gives 0, not 100.
        const QString price = name.left(name.size() - 3), ratio = QStringLiteral("ZK") + price;
        db::Field *current = SqlDetail->FindField(price), *zk = SqlDetail->FindField(ratio);
        if (!current || !zk)
            return;
        const double now = current->asFloat(), wanted = Sender.asFloat();
        // Otherwise writing the ratio would set off the branch below, which would replace the
        // typed price by one computed from the rounded ratio.
        db::FieldEventSuspend quiet(*zk);
        // A new price on a price of 0 has no ratio: it stays 0.
        zk->setValue(db::Variant(wanted == now || now == 0 ? 0.0 : SqlDetail->RoundField(ratio, wanted / now * 100)));
    } else if (isRatio(name)) {
        const QString price = name.mid(2), newPrice = price + QStringLiteral("NEW");
        db::Field *current = SqlDetail->FindField(price), *target = SqlDetail->FindField(newPrice);
        if (!current || !target)
            return;
        db::FieldEventSuspend quiet(*target);
        // The reverse way: 80 at a ratio of 75 gives 60, rounded as the new price field requires.
        target->setValue(db::Variant(SqlDetail->RoundField(newPrice, current->asFloat() * Sender.asFloat() / 100)));
    }
}

void TBillHPPriceADJ::QmBillDeleLine()
{
    if (SqlDetail->Active() && !SqlDetail->IsEmpty() && SqlDetail->UpdateStatus() != db::UpdateStatus::Inserted)
        RaiseMsg(QStringLiteral("@保存的数据不能删除！"));
    TQmBillStock::QmBillDeleLine();
}
