#pragma once

#include "documents/QmItemDataFx.h"
#include "masterdata/GoodsFields.h"

// The goods by unit (list "HpdanEx"): a row per unit of a goods, read from
// a view that takes no typing. A new goods, and a change of the goods of a
// row, go to the goods window's dialog; the list reads its rows again after
// it and stands on that goods.
class TItem_HpdanEx : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_HpdanEx(QWidget *owner = nullptr);

    goodsfields::GoodsByUnit Row;

    void FormCreate(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    void QmBtnAddNewClick(QObject *Sender) override;
    void QmBtnBrowClick(QObject *Sender) override;

private:
    // The goods window's dialog on the goods of Code (a new goods when
    // empty); back in this list, on the goods the dialog left.
    void editInGoodsWindow(const QString &code);
};
