#pragma once

#include "core/QmFormFx.h"

class QWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmLabelSearch;
class TQmQueryExp;

// Where a serial number went: the serial movements of the bills whose
// serial matches the quick search; a double-click on a bill number opens it.
class TQyHpSerial : public TQmForm
{
    Q_OBJECT
public:
    explicit TQyHpSerial(QWidget *owner = nullptr);

    QWidget *QMPanel1 = nullptr;
    TQmLabelSearch *QmLabelSearch1 = nullptr;
    TDBEditQm *DBEditSearch = nullptr;
    QWidget *QMPanel2 = nullptr;
    TDBGridQm *DBGridQM1 = nullptr;
    TDataSetQm *SqlQuery = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TQmQueryExp *QmQueryExp1 = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void SqlQueryAfterOpen(TDataSetQm &DataSet);
    virtual void DBGridQM1DblClick(QObject *Sender);

protected:
    void SetupUi() override;
};
