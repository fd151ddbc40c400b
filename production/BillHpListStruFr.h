#pragma once

#include "documents/BillTables.h"
#include "production/ProductBillFx.h"

#include <array>
#include <functional>

class QComboBox;
class QTreeWidget;
class TQmImageViewFram;
class QTreeWidgetItem;
class TDBCheckBoxQm;
class TDBGridQm;
class TDBNumberEditQm;

// The bill of materials of a product: its materials with wastage and price,
// the costs rolled up from them, the routing to follow and the structure of
// the product through the default bills of its semi-finished materials. The
// computed cost can be pushed back into the goods record.
class TBillHpListStru : public TProductBill
{
    Q_OBJECT
public:
    explicit TBillHpListStru(QWidget *owner = nullptr);

    TDBCheckBoxQm *DBCheckBoxDefaId = nullptr;
    TDBEditQm *DBEditUnit = nullptr;
    TDBNumberEditQm *DBEditQty = nullptr;
    TDBEditQm *DBEditWorkLine = nullptr;
    TDBEditQm *DBEditLinkOrderBillNo = nullptr;
    TDBEditQm *DBEditLinkOrderUseNo = nullptr;
    TDBEditQm *DBEditKhOrderBillNo = nullptr;
    TDBNumberEditQm *DBEditCostRate1 = nullptr;
    TDBNumberEditQm *DBEditJ_JeCostWorker = nullptr;
    TDBNumberEditQm *DBEditCostOther1 = nullptr, *DBEditCostOther2 = nullptr, *DBEditCostOther3 = nullptr,
                    *DBEditCostOther4 = nullptr;
    TDBNumberEditQm *DBEditJ_JeCostSum2 = nullptr;
    TDBEditQm *DBEditFVersion = nullptr;
    TDBNumberEditQm *DBEditEligibleRate = nullptr, *DBEditManhour = nullptr;
    TQmBtn *QmBtnXSOrder = nullptr;
    TQmBtn *QmBtnRefreTree = nullptr;
    TQmBtn *QmBtnPushCost = nullptr;
    TQmBtn *QmBtnPushWorker = nullptr;
    TQmSelectBox *QmSelectBoxWorkLine = nullptr;
    QTreeWidget *QmTreeView1 = nullptr;
    TDataSetQm *SQLProc = nullptr;
    TDBGridQm *DBGridProc = nullptr;
    // The colour of the product the lines shown apply to ('' every line);
    // a new line takes it.
    QComboBox *DBComboBoxColorbh = nullptr;
    // The browse page's product box (code or name).
    TDBEditQm *DBEditQryProduct = nullptr;
    // The size table of the product (page "项目尺寸"), kept with the bill.
    TQmBtn *QmBtnIMPLis = nullptr;
    TDataSetQm *SqlRag3 = nullptr;
    TDBGridQm *DBGridSize = nullptr;
    // The size table's file, asked of the clerk ('' none).
    std::function<QString()> ChooseSizeFile;

    bool PiBillHpListStruQtyBySing = false;
    bool acBillEditMater = true;

    // The bill's tables, bound when their data sets open.
    billtables::HpListStru Head;
    billtables::HpListStruMx Lines;

    void FormCreate(QObject *Sender) override;
    void SqlMasterNewRecord(db::DataSet &DataSet) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void SqlMasterFieldChange(db::Field &Sender) override;
    void SqlDetailNewRecord(db::DataSet &DataSet) override;
    void SqlDetailAfterOpen(db::DataSet &DataSet) override;
    void SqlDetailFieldChange(db::Field &Sender) override;
    void BillEventBillGetPrice(QObject *Sender) override;
    void BillEventBillMasterSum(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    // A condition on a material finds the bills that use it.
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter);
    virtual void DBComboBoxColorbhChange(QObject *Sender);
    QString OwnLineFilter() const override;
    virtual void QmBtnIMPLisClick(QObject *Sender);
    // Reads the size table exported by the ET garment-CAD system from Path
    // into the size rows; a file of another kind leaves them alone.
    void ImportSizeTable(const QString &path);
    virtual void SqlRag3NewRecord(db::DataSet &DataSet);
    virtual void QmBtnXSOrderClick(QObject *Sender);
    virtual void QmBtnRefreTreeClick(QObject *Sender);
    virtual QString QmSelectBoxWorkLineGetWhereEx(QObject *Sender);
    virtual void QmSelectBoxWorkLineSetTextAfter(db::Field *Sender, const QString &Text);
    // The double-clicks of the total-cost and the labour-cost edits.
    virtual void DBEditJ_JeCostSum2DblClick(QObject *Sender);
    virtual void DBEditJ_JeCostWorkerDblClick(QObject *Sender);

    // The header takes the chosen sales-order line of Rows.
    void TakeOrderLine(db::DataSet &rows);
    // The routing chosen by its number ('' clears it); its processes are shown.
    void ChooseWorkLine(const QString &billNo, const QString &guid);
    // Rebuilds the structure tree of the product (Algorithms of the tree).
    void RefreshTree();
    QString ProcessPicturesKey() const override;

protected:
    void SetupUi() override;

private:
    // The line's rules after a change of Changed, one of its columns.
    void lineRules(const db::Field &changed);
    // The other costs the header adds to its materials'.
    std::array<const fields::Num *, 7> costs() const;
    void addTreeNodes(QTreeWidgetItem *parent, const QString &product, QStringList &path);
    bool m_rules = false;
};
