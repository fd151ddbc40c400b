#pragma once

#include "core/QmDialogFormFx.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;
class TQmBtn;

// "消息任务": the SMS rules of a window (which template goes to whom on which
// action), a message sent at once to the numbers of the current record, or
// one sent to every record of the window's dataset in batches.
class TQmSMSSend : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmSMSSend(QWidget *owner = nullptr);

    QLabel *QmLabel2 = nullptr;
    QComboBox *DBComboBoxField = nullptr;
    QStringList FieldKeys;
    QPlainTextEdit *DBMemoMsg = nullptr;
    QLabel *QmLabelLen = nullptr;
    QLabel *QmLabelRemain = nullptr;
    QLabel *QmLabel3 = nullptr;
    QComboBox *DBComboBoxMobile = nullptr;
    TQmBtn *QmBtnSend = nullptr;
    TQmBtn *QmBtnDel = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSourceQm *DataSourceItem = nullptr;
    TDataSourceQm *DataSourceEdit = nullptr;
    TDataSetQm *SQLEdit = nullptr;
    QWidget *SenderForm = nullptr;
    // The pause between two sends of a batch, in ms.
    int SendPause = 100;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void DBComboBoxFieldChange();
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void DBMemoMsgChange();
    virtual void QmBtnSendClick(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnDelClick(QObject *Sender);
    virtual void QmLabelRemainClick();
    virtual void SQLEditNewRecord(TDataSetQm &DataSet);

    void Bind(TDataSetQm *DataSet, TDataSetQm *EditDataSet, bool ShowOK);
    void RefreshRemain();
    // "[label]" of SJ, Tel and Fax, for those the dataset has.
    QStringList MobileFields() const;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDataSetQm *rules() const;
    void loadMemo();
    bool m_loading = false;
};

void ShowSMSSend(TDataSetQm *DataSet, TDataSetQm *EditDataSet, bool ShowOK);
