#pragma once

#include "queries/QmQueryFx.h"

class QLabel;

// The stock per warehouse and goods with its limits, open orders, batches
// and serial numbers; the goods below their minimum go into the open
// purchase order or production plan, or become purchase orders of their own.
class TQyInventoryMx : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    QString SCkbh;
    QString SLbType_Hp;
    TDBGridQm *DBGridScpc = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    TDBEditQm *DBEditHpType = nullptr;
    TDBEditQm *DBEditScpc = nullptr;
    QLabel *QmLabelScpc = nullptr;
    TQmBtn *QmBtnJHOrder = nullptr;
    TQmBtn *QmBtnCSMachProject = nullptr;
    TQmBtn *QmBtnJHOrderGen = nullptr;
    TDataSetQm *SqlSil = nullptr;
    TDataSetQm *SQLScpc = nullptr;

    void FormCreate(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual QString QmQueryExpGetHaving(QObject *Sender);
    void DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    void SqlQmQueryAfterScroll(TDataSetQm &DataSet) override;
    virtual void DBEditCkbhButtonClick(QObject *Sender);
    virtual void DBEditHpTypeEditButtons0Click(QObject *Sender);
    virtual void DBEditScpcEditButtons0Click(QObject *Sender);
    virtual void QmBtnJHOrderClick(QObject *Sender);
    virtual void QmBtnCSMachProjectClick(QObject *Sender);
    virtual void QmBtnJHOrderGenClick(QObject *Sender);

protected:
    void SetupUi() override;

private:
    // Adds the goods below their minimum to the open bill window FormName.
    void addShortages(const QString &formName, bool purchase);
    QObject *m_runner = nullptr;  // the edit that started the run, if any
};

// The HAVING text of a batch search ('' for none).
QString InventoryBatchHaving(const QString &batch);
