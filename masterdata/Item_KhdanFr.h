/*
 * Declares the form for customers and members on top of the general item list. Overridden handlers
 * add the customer rules to the base behaviour, while the new virtual handlers serve the extra
 * pages and buttons and are connected in SetupUi. Options read in FormCreate are kept as members
 * and used later by new records, filters and locks. The edit dialog shares the column set-up
 * through ColumnPanel.
 */
#pragma once

#include "documents/QmItemDataFx.h"

class QComboBox;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TQmSelectBox;
namespace db {
class ClientDataSet;
class Variant;
}
namespace grid {
struct CellParams;
struct GridColumn;
}

// The customers and members (table Khdan). Under its own name "Item_Khdan"
// it lists the customers (members too with "UseKhdanUnionVIP"); as
// "KhVIPInfo" the members (ItemType 8). Pages of contacts, delivery
// addresses and follow-up visits follow the current customer.
class TItem_Khdan : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Khdan(QWidget *owner = nullptr);

    QLabel *QmLabelPriceType = nullptr;
    // Its selected key is the PriceTypeXS of new records, and its entries are the pick list of
    // that column.
    TDBComboBoxQm *DBComboBoxPriceType = nullptr;
    QLabel *QmLabelPriceTrace = nullptr;
    TDBComboBoxQm *DBComboBoxPriceTrace = nullptr;
    QWidget *TabSheetCont = nullptr;
    TDataSetQm *SQLCont = nullptr;
    TDBGridQm *DBGridCont = nullptr;
    QWidget *TabSheetAddr = nullptr;
    TDataSetQm *SqlAddr = nullptr;
    TDBGridQm *DBGridAddr = nullptr;
    QWidget *TabSheetCare = nullptr;
    QWidget *QmPanel3 = nullptr;
    TQmLabel *QmLabel1 = nullptr;
    TDBDateTimeEditQm *DBDateTimeCareBegin = nullptr;
    TQmLabel *QmLabel3 = nullptr;
    QComboBox *DBComboBoxSearch1 = nullptr;
    TQmLabel *QmLabel2 = nullptr;
    QComboBox *DBComboBoxSearch2 = nullptr;
    TQmBtn *QmBtnCareDel = nullptr;
    TDataSetQm *SQLCare = nullptr;
    TDBGridQm *DBGridCare = nullptr;
    // Null after FormCreate when the user lacks the required power; test before use.
    TQmBtn *QmBtnJFClea = nullptr;
    TQmBtn *QmBtnSMS = nullptr;
    // Null after FormCreate unless batch creation of members is allowed.
    TQmBtn *QmBtnBat = nullptr;
    TQmSelectBox *QmSelectBoxYwbh = nullptr;

    // Card type given to new members; empty until InitVIPType finds a default that is not stopped.
    QString DefaultVIPType;
    // When true, customers and members share one list: the ItemType 8 filter is dropped and new
    // customers get a card type.
    bool PiUseKhdanUnionVIP = false;
    int FDeKhCheckOutType = 0;
    // Goes to CheckOutDay when FDeKhCheckOutType is 1, otherwise to CheckoutDate.
    int FDeKhCheckOutDay = 0;
    // False keeps the four checkout fields read-only, even while the rest of the record can be
    // edited.
    bool acEditCheckout = false;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemAfterScroll(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    void SqlItemFieldSetText(db::Field &Sender, const QString &Text) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    virtual void DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params);
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    virtual void Panel1Click(QObject *Sender);
    virtual void QmBtnJFCleaClick(QObject *Sender);
    virtual void QmBtnBatClick(QObject *Sender);
    virtual void QmBtnSMSClick(QObject *Sender);
    // Copies linked fields from the chosen lookup row into the current record.
    virtual void QmSelectBoxYwbhSetTextAfter(db::Field *Sender, const QString &Text);
    virtual void SqlAddrAfterOpen(TDataSetQm &DataSet);
    virtual void SQLContAfterOpen(TDataSetQm &DataSet);
    // The follow-up visits page (Item_KhdanCare.cpp).
    virtual void SQLCareAfterOpen(TDataSetQm &DataSet);
    virtual void SQLCareNewRecord(TDataSetQm &DataSet);
    virtual void SQLCareBeforePost(TDataSetQm &DataSet);
    virtual bool SQLCareFilterRecord(const db::ClientDataSet &DataSet, const std::vector<db::Variant> &Row);
    virtual void DBComboBoxSearch2Change(QObject *Sender);
    virtual void QmLabel1Click(QObject *Sender);
    virtual void QmBtnCareDelClick(QObject *Sender);
    virtual void DBGridCareGetCellParams(int Column, db::Field *Field, grid::CellParams &Params);

    // Fills the member card type lists of a column and a combo (either may be
    // null) and sets DefaultVIPType.
    void InitVIPType(grid::GridColumn *FColumn, QComboBox *FControl, bool AddEmpty, bool ActiveOnly);
    // The panel whose pick lists the column set-up fills (the list's or the edit dialog's).
    QWidget *ColumnPanel = nullptr;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The grid must exist first, as it is bound to the new dataset here.
    TDataSetQm *pageDataSet(const char *name, const char *alias, TDBGridQm *grid);
    TDBGridQm *pageGrid(QWidget *page, const char *name);
    void setupCare();
    void createCare();
    QString iniSection() const;
    // Decided by the form's name, not by the dataset alias.
    bool isMemberList() const;
    QString userBillNoType() const;
};
