#pragma once

#include "components/pickers/SelectFormFr.h"

class QDateEdit;
class QCheckBox;
class QToolButton;

// The selection dialog over lines of earlier bills: a date range (three
// months back to twelve ahead) and a button that marks every line of the
// current bill.
class TSelectData : public TSelectForm
{
    Q_OBJECT
public:
    explicit TSelectData(QWidget *owner = nullptr);

    QDateEdit *DBDATETimeEditBegin = nullptr;
    QDateEdit *DBDATETimeEditEnd = nullptr;
    QLabel *LabelTo = nullptr;
    QToolButton *QmSPBtnDate = nullptr;
    TQmBtn *QmBtnSelectBill = nullptr;
    TQmBtn *QmBtnSelectAll = nullptr;
    QCheckBox *DBCheckBoxQtyNot = nullptr;
    TDataSetQm *SQLItemMx = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void QmBtnSelectBillClick();
    void QmBtnSelectAllClick();
    // Begin and end joined by "=", as the date-range button gives them.
    QString DateRangeText() const;

protected:
    void SetupUi() override;
};

const TFormClass &SelectDataFormClass();
TSelectForm *SelectDataExecute(QObject *FocusControl, const QString &Alias, const QString &WhereEx, bool Multi,
                               TQmSelectBox *SelectBox = nullptr);
// The dialog of an alias as a button that takes rows from it opens it (a
// visible one reused): null when it was neither left open nor ended with OK.
TSelectForm *SelectDataChosen(QObject *Button, const QString &Alias, const QString &WhereEx, bool Multi);
