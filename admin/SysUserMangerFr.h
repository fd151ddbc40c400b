#pragma once

#include "core/QmFormFx.h"

class QComboBox;
class QLabel;
class QTabWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBCheckBoxQm;
class TDBComboBoxQm;
class TDBEditQm;
class TDBGridQm;
class TQmTreeView;

namespace db {
class DataSet;
}

// "操作员权限管理": the operators of the account set, their rights per
// module and power, and their restrictions. The database makes the rights
// rows; this window only ticks them, and the server lets a manager alone do
// that.
class TSysUserManger : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysUserManger(QWidget *owner = nullptr);

    TDataSetQm *SQLUserInfo = nullptr;
    TDataSetQm *SQLUserPower = nullptr;
    TDataSetQm *SQLQmModule = nullptr;
    TDataSetQm *SQLUserInfoCopy = nullptr;
    // The settlement accounts, with an empty one first, for RgAccName.
    TDataSetQm *SQLAccount = nullptr;
    TDataSourceQm *DataSourceUser = nullptr;
    TDataSourceQm *DataSourcePower = nullptr;
    TDataSourceQm *DataSourceModule = nullptr;

    QLabel *QMPanel1 = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDBGridQm *DBGridQm3 = nullptr;
    TQmTreeView *QmTreeView1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QPushButton *QmBtnAdd = nullptr;
    QPushButton *QmBtnDele = nullptr;
    QPushButton *QmBtn1 = nullptr;
    QPushButton *QmBtn2 = nullptr;
    QPushButton *QmBtn3 = nullptr;
    QPushButton *QmBtn4 = nullptr;
    QPushButton *QmBtn5 = nullptr;
    QComboBox *DBLookupBoxUserInfo = nullptr;

    // The restrictions (first and second advanced page).
    TDBEditQm *DBEditRgCkbh1 = nullptr;
    TDBEditQm *DBEditRgCkbh2 = nullptr;
    TDBEditQm *DBEditRgLbtype_Kh = nullptr;
    TDBEditQm *DBEditRgAreaType_Kh = nullptr;
    TDBEditQm *DBEditRgLbtype_Gys = nullptr;
    TDBEditQm *DBEditRgAreaType_Gys = nullptr;
    TDBEditQm *DBEditRgLbType_HpEdit = nullptr;
    TDBEditQm *DBEditRgLbType_KhLimit = nullptr;
    TDBEditQm *DBEditRgAccName = nullptr;
    TDBComboBoxQm *DBComboBoxRgHpcalctype = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewAllKhdan = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewAllKHVIP = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgUseAllKHVIP = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewAllXSOrder = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewAllInven = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgDistTheLevel = nullptr;
    TDBEditQm *DBEditRgBillPrintQty = nullptr;
    TDBEditQm *DBEditRgViewBillDays = nullptr;
    TDBComboBoxQm *DBComboBoxRgTaxType = nullptr;
    TDBComboBoxQm *DBComboBoxRgViewBillAuditing = nullptr;
    TDBEditQm *DBEditBillXSPayEditDays = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewPayBillXs = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgViewOtherBill = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgEditPayBillXs = nullptr;
    TDBCheckBoxQm *DBCheckBoxRgAuditReSelf = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void FilterUserPower();
    virtual void QmBtnAddClick();
    virtual void QmBtnDeleClick();
    virtual void QmBtn1Click();
    virtual void QmBtn2Click();
    virtual void QmBtn3Click();
    virtual void QmBtn4Click();
    virtual void QmBtn5Click();
    // The line-column restriction of an "acReadOnlyMx" power: the columns
    // that stay read-only; the right is ticked exactly when there are some.
    virtual void SetReadOnlyMx(const QStringList &Columns);
    virtual void DBGridQm3DblClick();
    // The further warehouses, picked in the warehouse list.
    virtual void DBEditRgCkbh2ButtonClick();
    // The settlement accounts, checked and put in order.
    virtual void DBEditRgAccNameButtonClick();

    // The grant of "本项全部授权" for one right: every power but the
    // restricting ones and the two cash-desk modules.
    static bool GrantedByItemAll(const QString &ModuleKey, const QString &PowerID);

protected:
    void SetupUi() override;

private:
    void buildRestrictions(QWidget *page1, QWidget *page2);
    void pickCategory(TDBEditQm *edit, const QString &field, const QString &alias);
    QString currentUser() const;
    void applyRights();
    // Puts the user row in edit state when it is not, and sets Field.
    void setUserValue(const QString &field, const QString &value);
    void stampTime(db::DataSet &DataSet);
};
