#pragma once

#include "documents/QmItemDataFx.h"

class TDBComboBoxQm;

// The staff attributes (table RyAttr): the values the staff list offers for
// job, education, title, grade and speciality, shown one kind at a time.
class TRyAttr : public TQmItemData
{
    Q_OBJECT
public:
    explicit TRyAttr(QWidget *owner = nullptr);

    TDBComboBoxQm *DBComboBoxItemType = nullptr;

    void FormCreate(QObject *Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void QmBtnAddNewClick(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    virtual void DBComboBoxItemTypeChange(QObject *Sender);

    // The kind shown ('' for all).
    QString ItemType() const;

protected:
    void SetupUi() override;
};
