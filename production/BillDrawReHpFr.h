#pragma once

#include "documents/BillTables.h"
#include "production/MaterialBillFx.h"

class QAction;
class QMenu;
class TDBEditQm;
class TQmSelectBox;

// The material return: materials a work group or an outside processor brings
// back, taken from material lines drawn and not yet returned. With the option
// to pick batches, an article entered on a line takes the oldest stock record
// of its warehouse that no other line of the bill uses, with all its stock.
class TBillDrawReHp : public TMaterialBill
{
    Q_OBJECT
public:
    explicit TBillDrawReHp(QWidget *owner = nullptr);

    TDBEditQm *DBEditQmWorkGroupBh = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    TQmBtn *QmBtnlinkBill = nullptr;
    TQmBtn *QmBtn2 = nullptr;
    TQmBtn *QmBtnLinkBOM = nullptr;
    QMenu *PopupMenuBillOperation = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *objectLabelEditQryProjectBillNoTLabelEdit1 = nullptr;
    TDataSetQm *SQLScpc = nullptr;
    bool PiUseScpcAutoSelect = false;

    // The material return's tables, bound when their data sets open.
    billtables::DrawReHp Head;
    billtables::DrawReHpMx Lines;

    void FormCreate(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text) override;
    virtual void QmBtnlinkBillClick(QObject *Sender);
    virtual void N2Click(QObject *Sender);
    virtual void objectLabelEditQryProjectBillNoTLabelEdit1Click(QObject *Sender);

    // Drawn task lines not on the bill yet, each with quantity 0.
    void TakeDrawnTaskLines(TDataSetQm &rows, const Chosen &chosen);
    // Drawn outsourcing lines: one already on the bill is filled again.
    void TakeDrawnOutsourcedLines(TDataSetQm &rows, const Chosen &chosen);
    // Plan lines with what is neither outsourced nor taken yet.
    // The automatic batch of the current line.
    void PickBatch();

protected:
    void SetupUi() override;
};
