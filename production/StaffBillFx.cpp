/*
 * Adapts the stock bill window to lines that name people: the header fields that do not apply are
 * hidden after the base setup, and helpers point the line lookup at employees and narrow its
 * condition.
 */
#include "production/StaffBillFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"

#include <QLabel>

TStaffBill::TStaffBill(QWidget *owner) : TQmBillStock(owner) {}

void TStaffBill::SetupUi()
{
    TQmBillStock::SetupUi();
    // The list type is written out because the pointers have different classes. The widgets are
    // hidden, not deleted, so the base class's pointers stay valid.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelCkmc, DBEditCkbh,
                                                      QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType, QmLabelYwbh, DBEditYwbh})
        w->hide();
}

void TStaffBill::UseStaffLookup(const char *source, const char *keyField)
{
    QmSelectBoxDetail->SourceDb = QLatin1String(source);
    QmSelectBoxDetail->QmAlias = QStringLiteral("RydanSelect");
    QmSelectBoxDetail->KeyField = QLatin1String(keyField);
    QmSelectBoxDetail->SourceKeys = QStringLiteral("Rybh");
    QmSelectBoxDetail->SourceKeys2 = QStringLiteral("Rymc");
}

QString TStaffBill::InService(const QString &where) const
{
    return JoinConditions(where, QStringLiteral("RydanMx") + QStringLiteral(".") + QStringLiteral("StopUse") + QStringLiteral("=0"));
}
