#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillStockFr.h"

class QMenu;
class TDBCheckBoxQm;

// The production plan: product lines taken from open sales-order lines (what
// is not planned yet), the demand that production tasks and outsourcing take
// up. The database keeps on each line what went to tasks, outsourcing and
// assembly; the plan is arranged once all of it went.
class TBillCsMachProject : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillCsMachProject(QWidget *owner = nullptr);

    TQmBtn *QmBtnXSOrder = nullptr;
    TDBCheckBoxQm *DBCheckBoxMerge = nullptr;
    QLabel *QmLabelStateEx = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;

    // The plan's tables, bound when their data sets open.
    billtables::CsMachProject Head;
    billtables::CsMachProjectMx Lines;
    billtables::CsMachProjectRag Rag;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlRagAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlRagNewRecord(db::DataSet &DataSet) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    void BillEventBillMasterSum(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    virtual void QmBtnXSOrderClick(QObject *Sender);
    virtual void DBCheckBoxMergeClick(QObject *Sender);

    // One plan line per chosen sales-order line of Rows that is not planned
    // yet; returns the lines added.
    int TakeOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen);

protected:
    void SetupUi() override;
};
