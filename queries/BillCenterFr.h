#pragma once

#include "queries/QmQueryFx.h"

class QLabel;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TQmSPBtnDate;

// Every business document in one list, narrowed by date, warehouse,
// partner, kind and state, coloured by state; the chosen one is audited
// here and opened by a double click on its number.
class TBillCenter : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    QString SCkbh;
    TQmSPBtnDate *QmSPBtnDate = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditBegin = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditEnd = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    TDBEditQm *DBEditItembh = nullptr;
    TDBComboBoxQm *DBComboBoxBillNAID = nullptr;
    TDBComboBoxQm *DBComboBoxAuditing = nullptr;
    TQmBtn *QmBtnQuery = nullptr;
    TQmBtn *QmBtnAuditing = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    virtual void QmBtnQueryClick(QObject *Sender);
    virtual void QmBtnAuditingClick(QObject *Sender);
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void DbEditItembhEditButtons0Click(QObject *Sender);
    virtual void DbEditItembhEditButtons1Click(QObject *Sender);

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pickPartner(const char *alias);
};

// The tables an audit of a bill of Table touches, ";"-joined: the header,
// its colour/size rows (none for receipts and payments), lines, serial rows
// when the account set has them, and the sales' account lines.
QString BillCenterAuditTables(const QString &table, bool hasSerials);
