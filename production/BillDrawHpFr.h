#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

class QMenu;
class TDBCheckBoxQm;
class TDBEditQm;
class TQmSelectBox;

// The material requisition: materials issued from a warehouse to a work group
// or an outside processor, typed or taken from the open material lines of
// production tasks and outsourcing orders, or from one bill of materials
// times a quantity. The database counts what each line drew on its source.
class TBillDrawHp : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillDrawHp(QWidget *owner = nullptr);

    TDBEditQm *DBEditQmWorkGroupBh = nullptr;
    TDBCheckBoxQm *DBCheckBoxIsAddition = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TQmBtn *QmBtnLinkPDMach = nullptr;
    TQmBtn *QmBtnLinkCSMach = nullptr;
    TQmBtn *QmBtnLinkXSOrder = nullptr;
    TQmBtn *QmBtnLinkBOM = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    bool PiUseScpcAutoSelect = false;

    // The requisition's tables, bound when their data sets open.
    billtables::DrawHp Head;
    billtables::DrawHpMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void QmEventUpdateState(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillCheckDetail(QObject *Sender) override;
    virtual void BillEventBillCheckRag(QObject *Sender);
    void BillEventBillGetPrice(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    virtual void QmBtnLinkPDMachClick(QObject *Sender);
    virtual void QmBtnLinkCSMachClick(QObject *Sender);
    virtual void QmBtnLinkXSOrderClick(QObject *Sender);
    virtual void QmBtnLinkBOMClick(QObject *Sender);

    // The chosen rows of the tasks' (outsourcing orders') material lines as
    // lines: the open quantity of each, none on a supplementary requisition.
    void TakeTaskLines(TDataSetQm &rows, const Chosen &chosen);
    void TakeOutsourcedLines(TDataSetQm &rows, const Chosen &chosen);
    // The default bills of materials of the chosen sales-order lines, each
    // line's material for what the order still has to have made.
    void TakeOrderBoms(TDataSetQm &rows, const Chosen &chosen);

protected:
    void SetupUi() override;

private:
    void takeMaterialLines(TDataSetQm &rows, const Chosen &chosen, const char *order, const char *source);
    void markAddition(TDataSetQm &rows);
};
