#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

class QLabel;
class TDBDateTimeEditQm;


// The process outsourcing order: single processes of production tasks sent to
// an outside processor and settled per piece, with the deductions for
// rejects and unfinished pieces beyond their allowed rates.
class TBillPEMachining : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillPEMachining(QWidget *owner = nullptr);

    TQmBtn *QmBtnLinkPDMach = nullptr;
    QLabel *QmLabelEndDate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEndDate = nullptr;
    QLabel *QmLabelStateEx = nullptr;

    // The order's tables, bound when their data sets open.
    billtables::PEMachining Head;
    billtables::PEMachiningMx Lines;

    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void QmBtnLinkPDMachClick(QObject *Sender);
    // The header's delivery date to every line.
    virtual void QmLabelEndDateClick(QObject *Sender);

    // The outsourced processes of tasks, with what each has not yet done.
    void TakeProcesses(TDataSetQm &rows, const Chosen &chosen);

protected:
    void SetupUi() override;

private:
    bool m_figuring = false;
};
