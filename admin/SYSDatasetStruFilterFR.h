#pragma once

#include "core/QmFormFx.h"

class QComboBox;
class TDataSetQm;
class TDBGridQm;
class TQmBtn;

// "添加查询条件": the captioned catalogue columns of a source table that are
// not yet conditions of the data set being designed; the selected ones become
// condition rows of the designer that owns the picker.
class TSYSDatasetStruFilter : public TQmForm
{
    Q_OBJECT
public:
    explicit TSYSDatasetStruFilter(QWidget *owner = nullptr);

    QString DBName;
    QString vFieldQuick;
    QComboBox *DBComboBoxDBName = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSetQm *SQLQuery = nullptr;
    TQmBtn *QmBtnAddFilter = nullptr;
    TQmBtn *QmBtnSelect = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void DBComboBoxDBNameChange();
    // "自动选择".
    virtual void QmBtnSelectClick();
    // "添加查询".
    virtual void QmBtnAddFilterClick();

protected:
    void SetupUi() override;
};
