#pragma once

#include "core/QmDialogFormFx.h"
#include "retail/RetailTables.h"

class QPlainTextEdit;
class TDataSetQm;
class TDataSourceQm;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;

// "客户回访": the care visit planned or made for one sales bill; opening it
// again for the bill edits the same visit.
class TItem_KhdanCare : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TItem_KhdanCare(QWidget *owner = nullptr);

    // The sales bill's header, set by the opener before it shows the dialog.
    TDataSetQm *SQLParent = nullptr;
    TDataSetQm *SQLCare = nullptr;
    // The bill's header (SQLParent) and its visit (SQLCare).
    retailtables::VisitedBill Bill;
    retailtables::CustomerVisit Visit;
    TDataSourceQm *DataSourceCare = nullptr;
    TDBEditQm *DBEditItemmc = nullptr;
    TDBEditQm *DBEditCareTitle = nullptr;
    TDBDateTimeEditQm *DBDateTimeCare = nullptr;
    TDBComboBoxQm *DBComboBoxCareState = nullptr;
    QPlainTextEdit *DBMemoCare = nullptr;

    void FormShow(QObject *Sender) override;
    virtual void SQLCareNewRecord(TDataSetQm &DataSet);
    virtual void QmBtnOkClick();

protected:
    void SetupUi() override;
};

// The statement of a bill's visits: the dictionary's SELECT of the visits
// with the customer joined in, for the bill BillGuid.
QString KhdanCareOfBillSql(const QString &DictionarySql, const QString &BillGuid);

// Opens the care visit of the bill whose header is BillHeader, modally.
void ShowKhdanCare(QWidget *Owner, TDataSetQm *BillHeader);
