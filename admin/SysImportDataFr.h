#pragma once

#include "admin/SysImportDataRules.h"
#include "core/QmFormFx.h"
#include "core/QmJet.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

// "数据导入": goods, partners, staff, opening stock, members, colours and
// sizes from a workbook, a text file or an Access file. Four pages: the kind
// and the file, the sheet, the matching of fields to columns, the staged
// rows with their log; the last "next" applies them in one call.
class TSysImportData : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysImportData(QWidget *owner = nullptr);

    QString SDataType, SDataKeyField, SSourceKeyField;
    QString DefaultCkbh, DefaultLbtype_Hp, DefaultLbtype_Kh, DefaultLbtype_Gys;
    QString vHint1;
    // Upper-case database field = source column, in matching order.
    QStringList LinkFieldList;

    TQmFileConnection ADOConnectionLocal;
    // The rows of the chosen sheet.
    db::DataPacket SqlFrom;
    TDataSetQm *SQLUP = nullptr;
    TDataSetQm *SQLUP2 = nullptr;
    TDataSourceQm *DataSourceUP = nullptr;
    // The last staging: its problems and log stay for the apply question.
    std::unique_ptr<TImportStaging> Staging;

    QStackedWidget *PageControl1 = nullptr;
    QStackedWidget *PageControlOption = nullptr;
    QComboBox *DBComboBoxDataType = nullptr;
    QLineEdit *DBEditFileName = nullptr;
    QPushButton *QmBtnFileName = nullptr;
    QCheckBox *DBCheckBoxUpdate = nullptr;
    QComboBox *DBComboBoxCkbh = nullptr;
    QComboBox *DBComboBoxQmHpCalcType = nullptr;
    QComboBox *DBComboBoxQmHpCostType = nullptr;
    QComboBox *DBComboBoxLbType_Hp = nullptr;
    QComboBox *DBComboBoxLbType_Gys = nullptr;
    QComboBox *DBComboBoxLbType_Kh = nullptr;
    QLineEdit *DBEditBarcode = nullptr;
    QCheckBox *DBCheckBoxBarcode1 = nullptr;
    QListWidget *ListBoxSourceSheet = nullptr;
    QListWidget *ListBoxDataField = nullptr;
    QListWidget *ListBoxSourceField = nullptr;
    QListWidget *ListBoxDestLog = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QPlainTextEdit *MemoLog = nullptr;
    QPushButton *QmBtnBack = nullptr;
    QPushButton *QmBtnNext = nullptr;
    QPushButton *QmBtnExit = nullptr;
    QPushButton *QmBtnReload = nullptr;
    QPushButton *QmBtn1 = nullptr;
    QPushButton *QmBtnPre = nullptr;
    QPushButton *QmBtnMatching = nullptr;
    QPushButton *QmBtnMatchingAuto = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void QmBtnNextClick();
    virtual void QmBtnBackClick();
    virtual void QmBtnMatchingClick();
    virtual void QmBtnMatchingAutoClick();
    virtual void QmBtnReloadClick();
    virtual void QmBtnPreClick();
    virtual void QmBtn1Click();
    virtual void DBComboBoxDataTypeChange();

protected:
    void SetupUi() override;

private:
    void showPage(int index);
    void buildConnection();
    void openSource();
    // The kind's staging datasets and the fields it offers for matching.
    void matchPointColumns();
    void prepareKind();
    void stage();
    void apply();
    TImportSettings settings() const;
    const TImportKind &kind() const;
};
