#pragma once

#include "documents/BillTables.h"
#include "production/StaffBillFx.h"

#include <functional>

class TDBNumberEditQm;

// The wage sheet of one month, for one department or for all: one line per
// employee with the basic wage pro-rated by the days attended, the month's
// rewards and penalties and piece and time pay taken from the server, and
// every paid and deducted column summed into gross, deductions and net.
class TBillPeWage : public TStaffBill
{
    Q_OBJECT
public:
    explicit TBillPeWage(QWidget *owner = nullptr);

    TDBEditQm *DBEditDeptbh = nullptr;
    TDBNumberEditQm *DBEditOnDuty = nullptr;
    TDBNumberEditQm *DBEditAllDayBonus = nullptr;
    TDBNumberEditQm *DBEditSubsidy = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn2 = nullptr;
    TQmBtn *QmBtn3 = nullptr;

    // The sheet's tables, bound when their data sets open.
    billtables::PeWage Head;
    billtables::PeWageMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    QString QmSelectBoxDetailGetWhereEx(QObject *Sender) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    void QmBtnSaveClick(QObject *Sender) override;
    virtual void DBEditHpTypeEditButtons0Click(QObject *Sender);
    virtual void QmBtn1Click(QObject *Sender);
    virtual void QmBtn2Click(QObject *Sender);
    virtual void QmBtn3Click(QObject *Sender);

    // The OK path of the department tree: the sheet's department and its name.
    void ChooseDepartment(const QString &key);

protected:
    void SetupUi() override;

private:
    int year() const;
    int month() const;
    void TellMonthTaken() const;
    // Whether a sheet of the sheet's month stands already: with Any, one for
    // all departments counts too (generation); else only the department's.
    bool monthTaken(bool any) const;
    // The line of employee Rybh made current, in edit; false when none.
    bool editLineOf(const QString &rybh);
    // Runs the month's Procedure and hands each of its rows whose employee
    // has a line to Take, with that line in edit.
    void TakeMonthRows(const char *procedure, const std::function<void(db::DataSet &row)> &take);
    bool m_frozen = false;
};
