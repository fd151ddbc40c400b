#pragma once

#include "documents/QmBillStockFr.h"
#include "platform/db/FieldHandle.h"

// The line columns the cash books' tables (WasteBookMx, WasteBookGysMx) have
// alike: the amount is what came in less what went out and the fees.
struct TWasteBookLines
{
    fields::Num J_JE{"J_JE"};
    fields::Num J_JE1{"J_JE1"};
    fields::Num J_JE2{"J_JE2"};
    fields::Num J_JE3{"J_JE3"};
    // The picture a line links to, where the book keeps one.
    fields::Text LinkPic{"LinkPic"};

    auto all() { return std::tie(J_JE, J_JE1, J_JE2, J_JE3, LinkPic); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The running accounts kept with one customer or one supplier: each line
// goods and three amounts, its net amount the first less the other two; the
// header totals the three. They open on the browse page with every bill
// since 1900-01-01, so the account reads as one journal.
class TBillWasteBookFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillWasteBookFx(QWidget *owner = nullptr);

    TWasteBookLines Lines;

    void FormCreate(QObject *Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;

protected:
    void SetupUi() override;
};
