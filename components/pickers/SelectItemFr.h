#pragma once

#include "components/pickers/SelectFormFr.h"

class QCheckBox;

// The goods selection dialog: the partner and stock filters and the units
// of the current goods row below the list.
class TSelectItem : public TSelectForm
{
    Q_OBJECT
public:
    explicit TSelectItem(QWidget *owner = nullptr);

    QCheckBox *DBCheckBoxItembh1 = nullptr;
    QCheckBox *DBCheckBoxInven = nullptr;
    QCheckBox *DBCheckBoxItembh2 = nullptr;
    QCheckBox *DBCheckBoxGysMaster = nullptr;
    TDBGridQm *DBGridUnit = nullptr;
    TDataSetQm *SQLUnit = nullptr;
    TDataSourceQm *DataSourceUnit = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void SqlItemAfterRefresh(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;
};

// The class by which the lookup and SelectFormExecute create the goods dialog.
const TFormClass &SelectItemFormClass();
