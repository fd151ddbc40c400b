#pragma once

#include "queries/QmQueryFx.h"

class QLabel;
class TDBDateTimeEditQm;
class TQmSPBtnDate;

// The sales lines with the commonest conditions on the top panel: the date
// range and the customer, found by code or name.
class TQyXsmx : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    // More customers than this are matched on the server, not listed.
    static constexpr int kListedCustomers = 200;

    TQmSPBtnDate *QmSPBtnDate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditBegin = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEnd = nullptr;
    QLabel *QmLabelTo = nullptr;
    QLabel *LabelEditItemSelect = nullptr;
    TDBEditQm *DBEditItem = nullptr;
    TQmBtn *QmBtnQuery = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void QmBtnQueryClick(QObject *Sender);
    void QmBtnSearchClick(QObject *Sender) override;
    void QmQueryExpAfterExecute(QObject *Sender) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);
    virtual void DbEditItemSelectEditButtons0Click(QObject *Sender);

protected:
    void SetupUi() override;

private:
    void writeDateRow();
    void writeCustomerRow();
    void writeRow(const QString &field, const QString &text, const QString &op);
    // The customer text matched on the server ('' when the codes are listed).
    QString m_customerText;
};
