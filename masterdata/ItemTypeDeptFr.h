#pragma once

#include "documents/ItemTypeFr.h"

class TDBComboBoxQm;

// The departments (table Item_Dept) with their type: a workshop has no
// workshop above it and none below it.
class TItemTypeDept : public TItemType
{
    Q_OBJECT
public:
    explicit TItemTypeDept(QWidget *owner = nullptr);

    TDBComboBoxQm *DBComboBoxDeptType = nullptr;

    void PageControl1Change(QObject *Sender) override;
    void QmTreeQmonDoedit(db::DataSet &DataSet) override;
    void QmBtn2Click(QObject *Sender) override;

protected:
    void SetupUi() override;
};
