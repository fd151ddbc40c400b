#pragma once

#include "queries/QmQueryFx.h"

class TDBDateTimeEditQm;
class TQmSPBtnDate;

// The query window as a modal pop-up over a document: the recent sales or
// purchases of a customer, supplier or goods item, the stock of an item,
// with a date range in its top bar ("ViewHistory…" look-ups).
class TQmQueryModal : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQmQueryModal(QWidget *owner = nullptr);

    TQmBtn *QmBtnExit = nullptr;
    TQmSPBtnDate *QmSPBtnDate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditBegin = nullptr;
    QLabel *QMLabel5 = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEnd = nullptr;
    QString ParentCkbh;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    virtual void QmSPBtnDateExecute(QObject *Sender);
    virtual void DBDATETimeEditBeginUpdateData(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isHistory() const;
    void dropDateRange();
};
