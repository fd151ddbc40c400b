#pragma once

#include "masterdata/QmItemGoodsPriceFx.h"

class QCheckBox;

// The goods' stock limits and sale prices per warehouse or store (table
// HpPrice): the warehouse first, then its goods; the settings of another
// warehouse can be copied into the chosen one.
class TItem_PriceHp : public TQmItemGoodsPrice
{
    Q_OBJECT
public:
    explicit TItem_PriceHp(QWidget *owner = nullptr);

    QLabel *QmLabelCkbh = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    TQmSelectBox *QmSelectBoxCkType = nullptr;
    TDataSetQm *SqlTmp = nullptr;
    TQmBtn *QmBtnIMP1 = nullptr;
    QWidget *QmPanelIMP1 = nullptr;
    TQmLabel *QmLabelCkmc = nullptr;
    TDBEditQm *DBEditIMPCkbh = nullptr;
    QCheckBox *DBCheckBoxCKSX = nullptr, *DBCheckBoxCKXX = nullptr, *DBCheckBoxD_SJ0 = nullptr,
              *DBCheckBoxD_SJ1 = nullptr, *DBCheckBoxD_SJ2 = nullptr, *DBCheckBoxD_SJ3 = nullptr,
              *DBCheckBoxD_SJMember = nullptr, *DBCheckBoxD_SJ4 = nullptr, *DBCheckBoxD_SJUP = nullptr,
              *DBCheckBoxD_SJDN = nullptr;
    TQmBtn *QmBtnImport = nullptr;
    TQmBtn *QmBtnExit2 = nullptr;

    QString SCurrenItemBh;
    QString SImportCkbh;

    void FormShow(QObject *Sender) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly) override;
    void DBCheckBoxEditStateClick(QObject *Sender) override;
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void DBEditIMPCkbhEditButtons0Click(QObject *Sender);
    virtual void QmSelectBoxCkTypeSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmBtnIMP1Click(QObject *Sender);
    virtual void QmBtnImportClick(QObject *Sender);

    // Makes Key the chosen warehouse and lists its rows.
    void ChooseWarehouse(const QString &Key);

protected:
    void SetupUi() override;
    void GoodsPicked(TDataSetQm &Goods) override;
    QString UnitPickListSQL(TVarArray &Params) const override;

private:
    // The prices of the row's goods unit.
    void unitPrices();
};
