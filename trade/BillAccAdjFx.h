#pragma once

#include "documents/QmBillStockFr.h"
#include "platform/db/FieldHandle.h"

class QLabel;
class TDBEditQm;

// The receivable and payable adjustments: each line an adjustment kind and
// an amount, positive or negative, that changes what the partner owes
// without goods. The header totals them and shows how much of the total
// receipts or payments have settled since; the server keeps the open item.
// The header columns the adjustments' tables (XSAdj, JHAdj) have alike.
struct TAccAdjHead
{
    fields::Num J_JESUM{"J_JESUM"};
    fields::Num J_JEWF{"J_JEWF"};
    fields::Num J_JELosSUM{"J_JELosSUM"};
    fields::Num J_JEFK{"J_JEFK"};

    auto all() { return std::tie(J_JESUM, J_JEWF, J_JELosSUM, J_JEFK); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

class TBillAccAdjFx : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillAccAdjFx(QWidget *owner = nullptr);

    struct TAdjSide
    {
        const char *alias;          // the header table
        Partner partner;
        const char *partnerCaption; // nullptr: the base's
        const char *kinds;          // the item types of the adjustment kinds offered
    };

    TDataSetQm *SqlAdjType;
    TAccAdjHead Head;
    // The adjustment's line amount.
    fields::Num LineAmount{"J_JE"};
    TDBEditQm *DBEditDueSum = nullptr;
    TDBEditQm *DBEditJESUM = nullptr;
    TDBEditQm *DBEditJEFK = nullptr;
    TDBEditQm *DBEditJELosSUM = nullptr;
    TDBEditQm *DBEditJEWF = nullptr;
    QLabel *QmLabelStateEx = nullptr;

    void FormCreate(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void BillEventBillMasterSum(QObject *Sender) override;

protected:
    void SetupUi() override;
    virtual const TAdjSide &Side() const = 0;
};
