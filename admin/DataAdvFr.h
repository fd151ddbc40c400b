#pragma once

#include "core/QmFormFx.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class TDataSetQm;

// "帐套数据高级管理": closing off and clearing old documents, the number
// precision of quantities, prices and amounts, and emptying the account set.
// The server does the work, each job in one transaction after a backup this
// window names; the window collects the choices, asks, and starts them.
class TDataAdv : public TQmForm
{
    Q_OBJECT
public:
    explicit TDataAdv(QWidget *owner = nullptr);

    TDataSetQm *SQLBalance = nullptr;
    TDataSetQm *SqlNum = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QComboBox *DBLookupNDate = nullptr;
    QPushButton *QmBtnBalance = nullptr;
    // The five clearing choices, in the order of their captions.
    QComboBox *DBComboBoxJHOrder = nullptr;
    QComboBox *DBComboBoxXSOrder = nullptr;
    QComboBox *DBComboBoxPromotion = nullptr;
    QComboBox *DBComboBoxJHQuote = nullptr;
    QComboBox *DBComboBoxXSQuote = nullptr;
    QPushButton *QmBtnClear = nullptr;
    QPushButton *QmBtnSaveNum = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *QmLabelHint = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *QmBtnEmpty = nullptr;
    QCheckBox *CheckBoxBase = nullptr;
    QCheckBox *CheckBoxHpdan = nullptr;
    QCheckBox *CheckBoxBom = nullptr;
    QCheckBox *CheckBoxOrder = nullptr;
    QCheckBox *CheckBoxKc = nullptr;
    QCheckBox *CheckBoxPrice = nullptr;
    QCheckBox *CheckBoxAcc1 = nullptr;
    QCheckBox *CheckBoxAcc2 = nullptr;
    QCheckBox *CheckBoxVipCards = nullptr;
    QCheckBox *CheckBoxVipJf = nullptr;
    QCheckBox *CheckBoxVipJe = nullptr;

    // The backup taken before the last job, its file name in the server's
    // backup folder.
    QString LastBackup;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmBtnBalanceClick();
    void QmBtnClearClick();
    void QmBtnSaveNumClick();
    void QmBtnEmptyClick();
    void CheckBoxKeepClick(QCheckBox *Clicked);
    void PageChanged();

protected:
    void SetupUi() override;

private:
    QLineEdit *numEdit(const QString &option) const;
    void backup(const QString &job);
    QString startDate() const;
};
