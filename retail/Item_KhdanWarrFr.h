#pragma once

#include "documents/QmItemDataFx.h"
#include "platform/db/DataSet.h"
#include "retail/RetailTables.h"

#include <vector>

namespace grid {
struct CellParams;
}

class TQmSelectBox;

// "客户售后管理": the after-sales service of sold goods, one row per goods
// sold, usually taken from delivery lines; its state and the customer's
// satisfaction step on by a double click.
class TItem_KhdanWarr : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_KhdanWarr(QWidget *owner = nullptr);

    // The warranty row the list stands on.
    retailtables::Warranty Row;

    TQmSelectBox *QmSelectBoxItemBh = nullptr;
    TQmSelectBox *QmSelectBoxHpbh = nullptr;
    TQmSelectBox *QmSelectBoxYwbh = nullptr;
    TQmBtn *QmBtnLinkBill = nullptr;

    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    virtual void DBGridQm1GetCellParams(db::Field *Field, grid::CellParams &Params);
    virtual void QmBtnLinkBillClick();
    virtual void QmSelectBoxItemBhSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmSelectBoxHpbhSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmSelectBoxYwbhSetTextAfter(db::Field *Sender, const QString &Text);

    // Appends one record per marked line of Lines (rows of the delivery-line
    // selection): what a linked sale brings.
    void AppendFromLines(db::DataSet &Lines, const std::vector<db::Bookmark> &Marked);

protected:
    void SetupUi() override;
};

// The value after Current in a column whose keys are Keys: the next one, and
// from the last back to the first.
int NextKeyOf(const QStringList &Keys, int Current);
