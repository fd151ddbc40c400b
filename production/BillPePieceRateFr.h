#pragma once

#include "documents/BillTables.h"
#include "production/StaffBillFx.h"

class TDBNumberEditQm;

// The process report: what each worker made of one process of a production
// task (good, lost and rejected pieces, hours) and the piece, time and other
// pay that follow. The wage sheet takes the month's pay of these reports.
class TBillPePieceRate : public TStaffBill
{
    Q_OBJECT
public:
    explicit TBillPePieceRate(QWidget *owner = nullptr);

    TDataSetQm *SqlPeWorkProcedure = nullptr;
    TDataSetQm *SqlPeWorkType = nullptr;
    TDBEditQm *DbEditMachBillNo = nullptr;
    TDBEditQm *DBEditWorkCenter = nullptr;
    TDBEditQm *DBEditWorkProc = nullptr;
    TDBNumberEditQm *DBEditWorkPiece = nullptr;
    TDBNumberEditQm *DBEditWorkTime = nullptr;
    QLabel *LabelEdit10 = nullptr;
    TQmBtn *ButtonLinkMachProc = nullptr;
    TQmSelectBox *QmSelectBoxWorkCenter = nullptr;
    TQmSelectBox *QmSelectWorkProc = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TQmSelectBox *QmSelectBoxWorkerbh = nullptr;

    // The report's tables, bound when their data sets open.
    billtables::PePiecerate Head;
    billtables::PePiecerateMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void FormShow(QObject *Sender) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void QmBtnCancelClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text) override;
    virtual void QmSelectBoxWorkerbhSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void ButtonLinkMachProcClick(QObject *Sender);
    virtual void LabelEdit10Click(QObject *Sender);
    virtual void QmSelectWorkProcSetTextAfter(db::Field *Sender, const QString &Text);

    // The header from a process row of a production task (a row of the
    // selection "PDMachiningProcSelect"), and every line with its rates.
    void TakeTaskProcess(db::DataSet &row);

protected:
    void SetupUi() override;
};
