#pragma once

#include "documents/QmItemDataFx.h"
#include "masterdata/GoodsFields.h"

class QCheckBox;
class TDBComboBoxQm;
class TDBNumberEditQm;
class TQmSelectBox;
namespace db {
class DataSet;
}
namespace grid {
struct CellParams;
}

// The goods master list (table Hpdan). Under its own name "Item_Hpdan" it
// keeps its designed alias "HpdanItemEdit"; opened as "HpdanItemEdit5", "6",
// "7" or "3" it lists raw materials, semi-finished goods, auxiliary
// materials or package goods, each kind from a data set of that name.
class TItem_Hpdan : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Hpdan(QWidget *owner = nullptr);
    ~TItem_Hpdan() override;

    // Components added to the list.
    TDataSetQm *SqlInven = nullptr;
    TDataSourceQm *DataInventory = nullptr;
    TDBGridQm *DBGridInven = nullptr;
    QWidget *TabSheet3 = nullptr;
    TDataSetQm *SQLUnit = nullptr;
    TDataSourceQm *DatUnit = nullptr;
    TDBGridQm *DBGridQM3 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *QMPanel4 = nullptr;
    TQmBtn *QmBtnUnitCopy = nullptr;
    TQmBtn *QmBtnUnitDele = nullptr;
    TQmBtn *QmBtnUnitStaple = nullptr;
    TQmBtn *QmBtnUnitBasic = nullptr;
    QWidget *TabSheetModule = nullptr;
    TDataSetQm *SQLModule = nullptr;
    TDataSourceQm *DataSourceModule = nullptr;
    TDBGridQm *DBGridModule = nullptr;
    TQmSelectBox *QmSelectHPModule = nullptr;
    TQmBtn *QmBtnModuDel = nullptr;
    QWidget *TabSheetAdjustPrice = nullptr;
    TDBComboBoxQm *DBComboBoxQmPrice1 = nullptr;
    TDBComboBoxQm *DBComboBoxQmPrice2 = nullptr;
    TDBComboBoxQm *DBComboBoxChangeType = nullptr;
    TDBNumberEditQm *DBNUmberEditChangeValue = nullptr;
    TDBNumberEditQm *DBNumEditScale = nullptr;
    TDBNumberEditQm *DBNumEditDiscount = nullptr;
    TQmBtn *QmBtnAdjustPrice = nullptr;
    TQmBtn *QmBtnAdjustDiscount = nullptr;
    TQmSelectBox *QmSelectGysMaster = nullptr;
    QCheckBox *DBCheckBoxHpTemp = nullptr;
    TQmBtn *QmBtnImport = nullptr;

    // The columns of the goods record, its unit rows and its package
    // members, each bound when its data set opens.
    goodsfields::Goods Row;
    goodsfields::GoodsUnit Unit;
    goodsfields::GoodsModule Module;

    // Private fields of the list, by their names.
    QString DefaultHpUnit;
    int PiDeHpCostType = 0;
    bool PiDeBarcodeAutoGenMax = false;
    bool PiDeBarcodeRepeat = false;
    bool PiDEBarcodeCheckSUM = false;
    bool PiQmItemEditCheckGgxh = false;
    int PiHpdanHpbhSerialType = 0;
    int PiHpdanHpbhSerialLen = 0;
    QString vHintUnitBasic;
    int FStopUse = 0;

    // Published handlers.
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    virtual void FormDeactivate(QObject *Sender);
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemAfterScroll(TDataSetQm &DataSet) override;
    void SqlItemBeforePost(TDataSetQm &DataSet) override;
    void SqlItemBeforeScroll(TDataSetQm &DataSet) override;
    virtual void SqlItemBeforeApplyUpdates(TDataSetQm &DataSet);
    virtual void SqlItemAfterApplyUpdates(TDataSetQm &DataSet);
    void SqlItemFieldChange(db::Field &Sender) override;
    void SqlItemFieldSetText(db::Field &Sender, const QString &Text) override;
    virtual void SqlItemFieldValidate(db::Field &Sender);
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    virtual void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params);
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &Exp);
    void QmEventUpdateState(QObject *Sender) override;
    virtual void QmEventReportLoadAfter(QObject *Sender);
    void QmBtnDeleteClick(QObject *Sender) override;
    virtual void DBPanelEdit1HsCreateControl(QObject *Sender);
    virtual void Panel1Click(QObject *Sender);
    virtual void TabSheet3Show(QObject *Sender);
    virtual void QmSelectGysMasterSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void QmBtnImportClick(QObject *Sender);

    // The units of the goods record (Item_HpdanUnits.cpp).
    virtual void SQLUnitAfterOpen(TDataSetQm &DataSet);
    virtual void SQLUnitBeforeInsert(TDataSetQm &DataSet);
    virtual void SQLUnitNewRecord(TDataSetQm &DataSet);
    virtual void SQLUnitBeforePost(TDataSetQm &DataSet);
    virtual void SQLUnitFieldChange(db::Field &Sender);
    virtual void SQLUnitAfterScroll(TDataSetQm &DataSet);
    virtual void SQLUnitFieldValidate(db::Field &Sender);
    virtual void SQLUnitFieldSetText(db::Field &Sender, const QString &Text);
    virtual void UnitNameSetText(db::Field &Sender, const QString &Text);
    virtual void UnitNameGetText(db::Field &Sender, QString &Text, bool DisplayText);
    virtual void BaseUnitSetText(db::Field &Sender, const QString &Text);
    virtual void QmBtnUnitCopyClick(QObject *Sender);
    virtual void QmBtnUnitDeleClick(QObject *Sender);
    virtual void QmBtnUnitStapleClick(QObject *Sender);
    virtual void QmBtnUnitBasicClick(QObject *Sender);
    virtual void DBGridQM3DblClick(QObject *Sender);
    // The batch price page (Item_HpdanAdjust.cpp).
    virtual void TabSheetAdjustPriceShow(QObject *Sender);
    virtual void QmBtnAdjustPriceClick(QObject *Sender);
    virtual void QmBtnAdjustDiscountClick(QObject *Sender);
    // The package recipe (Item_HpdanModule.cpp).
    virtual void SQLModuleAfterOpen(TDataSetQm &DataSet);
    virtual void SQLModuleNewRecord(TDataSetQm &DataSet);
    virtual void SQLModuleBeforePost(TDataSetQm &DataSet);
    virtual void SQLModuleBeforeApplyUpdates(TDataSetQm &DataSet);
    virtual void SQLModuleFieldChange(db::Field &Sender);
    virtual void SQLModuleFieldValidate(db::Field &Sender);
    virtual void DBGridModuleQmSetColumnEvent(QObject *Sender);
    virtual void QmBtnModuDelClick(QObject *Sender);
    virtual QString QmSelectHPModuleGetWhereEx();
    virtual void QmSelectHPModuleSetTextBefore(db::Field *Sender, const QString &Text);
    virtual void QmSelectHPModuleSetTextAfter(db::Field *Sender, const QString &Text);
    void PickModuleUnit();
    void RecalcModuleShares();
    // Copies a changed field between the goods record and its base unit row.
    void MirrorBaseUnitField(db::Field &Sender);
    // Refuses pack sizes that do not fit their pack units.
    void SqlItemUnitPackValidate(db::Field &Sender);
    // Appends the base unit row when the goods record has a unit but no row.
    void EnsureBaseUnitRow();

    // The code after the highest one of the record's category.
    QString NextGoodsCodeInCategory();
    // The barcode after the highest numeric one of units and further barcodes.
    QString NextFreeBarcode();
    // The goods' stock page shows the stock of the current record.
    void RefreshGoodsStock();
    // The goods dialog for a list that shows goods another way (the goods
    // by unit): on a new goods when Code is empty, else on the goods of
    // Code; Editing starts the window's editing first. Gives the code of the
    // goods the dialog left, empty when it opened on none.
    QString EditInDialog(const QString &Code, bool Editing);

protected:
    void SetupUi() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A dataset of the server's provider shown in Grid through a data source of its own.
    TDataSetQm *gridDataSet(const char *name, const char *alias, const char *sourceName, TDataSourceQm *&source,
                            TDBGridQm *grid);
    void setupUnits();
    void setupModule();
    void setupAdjustPrice();
    void adjustPriceDefaults();
    int priceDecimals() const;
    // The keys of every goods record the list shows, its pending changes stored first.
    QString listedGoods();
    void afterBatch();
    void createModule();
    bool locateBaseUnit();
    void FillGoodsPickLists();
    void auditMark();
    void sendToSalesOrder();
    void openBarcodes();
    void openBarcodeDialog();
    bool isList(const char *formName) const;
    static bool same(const QString &a, const char *b);
    static bool editing(const db::DataSet &ds);

    bool m_firstUnit = false;
    QString m_shopSync;  // the code of the row being applied, when the shop hears of it
};
