#pragma once

#include "core/QmDialogFormFx.h"

#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QLineEdit;
class QTabWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

// "帐套选项": the company data, the account options of the catalogue (one
// control "Pi" + option name each, laid out from the catalogue's rows), the
// highlight colour, the SMS password and the bill numbering of the open
// account set. Saving reloads the options, so that they act at once.
class TAccountOption : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TAccountOption(QWidget *owner = nullptr);

    TDataSetQm *SqlAccountInfo = nullptr;
    TDataSetQm *SqlCatalogue = nullptr;
    TDataSetQm *SqlOption = nullptr;
    TDataSetQm *SqlFkfs = nullptr;
    TDataSetQm *SqlBillID = nullptr;
    TDataSourceQm *DataSourceInfo = nullptr;
    TDataSourceQm *DataSourceBillID = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *DBEditQmAccountGuid = nullptr;
    QComboBox *ColorBox1 = nullptr;
    QFrame *Shape1 = nullptr;
    QPushButton *QmBtnBillNo = nullptr;
    QPushButton *QmBtnSMSPassword = nullptr;
    QPushButton *QmBtnBackDateLimit = nullptr;
    QPushButton *QmBtnSyncData = nullptr;
    QPushButton *QmBtnBarcode = nullptr;
    // The bill-numbering panel, shown in its own modal window.
    QWidget *PanelBillNo = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QPushButton *QmBtnBillNoSave = nullptr;
    QPushButton *QmBtnBillNoAll = nullptr;
    QPushButton *QmBtnBillNoReturn = nullptr;

    // One option control of the catalogue.
    struct TOptionControl
    {
        QString Name;
        QString Kind;
        QStringList Keys;
        QWidget *Control = nullptr;
    };
    const std::vector<TOptionControl> &OptionControls() const { return m_controls; }
    // The value a control stands for, as it is stored.
    static QString ControlValue(const TOptionControl &c);

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    // OK, and "立即同步数据" without its messages (ShowMessages false).
    virtual void QmBtnOkClick(bool ShowMessages = true);
    void QmBtnBillNoClick();
    // Opens the numbering rows into the panel's grid (before its window shows).
    void OpenBillNo();
    void QmBtnBillNoSaveClick();
    void QmBtnBillNoAllClick();
    void QmBtnSMSPasswordClick();
    void QmBtnBackDateLimitClick();
    void QmBtnBarcodeClick();
    void ColorBox1Change();

protected:
    void SetupUi() override;

private:
    void buildPages();
    void loadControls();
    void fillCheckOutDays(const QString &typeOption, const QString &dayOption);
    void unitExRule();
    TOptionControl *control(const QString &name);
    void writeOptionRow(const QString &name, const QString &value);
    QString storedValue(const QString &name) const;
    void bindBillNoFields();

    std::vector<TOptionControl> m_controls;
    QDialog *m_billNoWindow = nullptr;
};
