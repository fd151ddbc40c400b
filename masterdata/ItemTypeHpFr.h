#pragma once

#include "documents/ItemTypeFr.h"

class TDBDateTimeEditQm;
class TDBNumberEditQm;

// The goods categories (table HpType): return deadline, delivery flag and
// category discount, and the import of the template categories.
class TItemTypeHp : public TItemType
{
    Q_OBJECT
public:
    explicit TItemTypeHp(QWidget *owner = nullptr);

    TDBEditQm *DBEditBackDate = nullptr;
    QCheckBox *DBCheckBoxIsDeliver = nullptr;
    TDBEditQm *DBEditDiscountHpType = nullptr;
    TQmBtn *QmBtnIMP = nullptr;

    void PageControl1Change(QObject *Sender) override;
    void QmTreeQmonDoedit(db::DataSet &DataSet) override;
    virtual void QmBtnIMPClick(QObject *Sender);

protected:
    void SetupUi() override;
};
