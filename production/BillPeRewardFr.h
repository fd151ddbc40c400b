#pragma once

#include "documents/BillTables.h"
#include "production/StaffBillFx.h"

// Rewards and penalties entered one by one, each against one wage item (a
// wage-sheet column named in the wage-item window and marked with "*").
class TBillPeReward : public TStaffBill
{
    Q_OBJECT
public:
    explicit TBillPeReward(QWidget *owner = nullptr);

    TQmSelectBox *QmSelectBoxKhdan = nullptr;

    // The reward lines, bound when their data set opens.
    billtables::PeRewardMx Lines;

    void FormShow(QObject *Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    QString QmSelectBoxDetailGetWhereEx(QObject *Sender) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    void SqlDetailFieldChange(db::Field &Sender) override;

protected:
    void SetupUi() override;
};
