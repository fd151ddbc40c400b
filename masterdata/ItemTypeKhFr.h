#pragma once

#include "documents/ItemTypeFr.h"

// The customer categories (table KhType) with their two price-warning switches.
class TItemTypeKh : public TItemType
{
    Q_OBJECT
public:
    explicit TItemTypeKh(QWidget *owner = nullptr);

    QCheckBox *DBCheckBoxPriceWarnLowest = nullptr;
    QCheckBox *DBCheckBoxPriceWarnCost = nullptr;

    void PageControl1Change(QObject *Sender) override;
    void QmTreeQmonDoedit(db::DataSet &DataSet) override;

protected:
    void SetupUi() override;
};
