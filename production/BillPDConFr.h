#pragma once

#include "core/QmFormFx.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;

// "库存盘点控制台": starts a count of one warehouse (the server records its
// book stock at the count's time), recalculates that record, ends the count
// (the stock moves by the count bills' gains and losses) or cancels it with
// all its bills. Only the user who started a count ends or cancels it.
class TBillPDCon : public TQmForm
{
    Q_OBJECT
public:
    explicit TBillPDCon(QWidget *owner = nullptr);

    TDataSetQm *SQLPD = nullptr;
    TDataSourceQm *DataSourcePd = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QLabel *QmLabel1 = nullptr;
    QLabel *QmLabel2 = nullptr;
    QLabel *QmLabel3 = nullptr;
    QLabel *QmLabel4 = nullptr;
    QLabel *QmLabel6 = nullptr;
    TQmBtn *QmBtnPdBegin = nullptr;
    TQmBtn *QmBtnPDSet = nullptr;
    TQmBtn *QmBtnPdEnd = nullptr;
    TQmBtn *QmBtnPDCancel = nullptr;
    TQmBtn *QmBtnExit = nullptr;
    // The content of the start and recalculation dialog.
    QWidget *QMPanel1 = nullptr;
    QLabel *LabelEdit1 = nullptr;
    QDateTimeEdit *DBDATETimeEditQm1 = nullptr;
    QLabel *QmLabel5 = nullptr;
    QLabel *QmLabelCkmc = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    QCheckBox *DBCheckBoxAll = nullptr;
    TQmBtn *QmBtnPD = nullptr;
    TQmBtn *QmBtnExit2 = nullptr;
    // The warehouse chosen in the dialog.
    QString SCkbh;

    void FormCreate(QObject *Sender) override;
    virtual void SQLPDAfterOpen(TDataSetQm &DataSet);
    virtual void QmBtnPdBeginClick(QObject *Sender);
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void QmBtnPDClick(QObject *Sender);
    virtual void QmBtnExit2Click(QObject *Sender);
    virtual void QmBtnPdEndClick(QObject *Sender);
    virtual void QmBtnPDCancelClick(QObject *Sender);
    virtual void QmBtnExitClick(QObject *Sender);
    void RefreshPD();

    // The dialog as the buttons show it: its window while it is open
    // (tests drive it through this), else nullptr.
    QDialog *PDDialog() const { return m_dialog; }

protected:
    void SetupUi() override;

private:
    QString selectedCount() const;
    QDialog *m_dialog = nullptr;
};
