#pragma once

#include "documents/BillTables.h"
#include "documents/QmBillOrderFx.h"

class QAction;
class QLabel;
class QMenu;
class TDBCheckBoxQm;
class TDBNumberEditQm;

// The sales picking bill: goods made ready for a customer from his open
// order lines, trimmed to the warehouse's stock, and delivered later by
// deliveries that link its lines. It moves no stock.
class TBillXSPick : public TQmBillOrder
{
    Q_OBJECT
public:
    explicit TBillXSPick(QWidget *owner = nullptr);

    QLabel *QmLabelSaleType = nullptr;
    TDBComboBoxQm *DBComboBoxSaleType = nullptr;
    TQmBtn *QmBtnImportInven = nullptr;
    QLabel *QmLabelzk = nullptr;
    TDBNumberEditQm *DBNUmberEditQmzk = nullptr;
    QLabel *QmLabelNotecode = nullptr;
    TDBEditQm *DBEditNotecode = nullptr;
    TDBEditQm *DBEditDue = nullptr;
    TDBCheckBoxQm *DBCheckBoxRunCancel = nullptr;
    TQmBtn *QmBtnLinkOrder = nullptr;
    TQmBtn *QmBtnCheckPad = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn2 = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    QAction *N1 = nullptr;

    // The picking bill's tables, bound when their data sets open.
    billtables::XSPick Head;
    billtables::XSPickMx Lines;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    virtual void SqlDetailBeforePost(db::DataSet &DataSet);
    void SqlDetailFieldChange(db::Field &Sender) override;
    virtual void SqlRagBeforePost(db::DataSet &DataSet);
    virtual void QmLabelzkClick(QObject *Sender);
    virtual void DBNUmberEditQmzkUpdateData(QObject *Sender);
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnPrintClick(QObject *Sender) override;
    virtual void QmBtnLinkOrderClick(QObject *Sender);
    virtual void QmBtnImportInvenClick(QObject *Sender);
    virtual void QmBtnCheckPadClick(QObject *Sender);
    virtual void QmBtn1Click(QObject *Sender);
    virtual void QmBtn2Click(QObject *Sender);
    virtual void N1Click(QObject *Sender);

    // The open order lines the link offers.
    QString OrderLinkCondition() const;
    // The dialog's chosen order lines into lines (NoQuantity: the dialog's
    // "不导入数量"); the header takes what it lacks from the current row.
    int LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity);
    // Every line cut to what the warehouse holds (its own saved quantity
    // counted as held); lines left at 0 go.
    void LimitToStock();

protected:
    void SetupUi() override;
};
