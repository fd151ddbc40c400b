#pragma once

#include "core/QmDialogPageFx.h"

namespace db {
class DataSet;
}
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

// "设定工资项目": the names of the wage sheet's free items, the columns
// AddField… (paid) and DecField… (deducted), as their user captions in the
// data dictionary, so that a renamed item shows with its name wherever the
// wage lines do. An item without a name is out of use.
class TSysSetWageItem : public TQmDialogPage
{
    Q_OBJECT
public:
    explicit TSysSetWageItem(QWidget *owner = nullptr);

    TDataSetQm *SqlAdd = nullptr;
    TDataSetQm *SqlDec = nullptr;
    TDBGridQm *DBGridAdd = nullptr;
    TDBGridQm *DBGridDec = nullptr;

    void FormShow(QObject *Sender) override;
    virtual void SqlAddBeforePost(db::DataSet &DataSet);
    virtual void QmBtnOkClick(QObject *Sender);

protected:
    void SetupUi() override;

private:
    QString itemsSql(const char *prefix) const;
};
