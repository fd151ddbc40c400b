#pragma once

#include "core/QmDialogFormFx.h"

#include <memory>

class TDataSourceQm;
class TDBCheckBoxQm;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;

// "发货确认": the ticket number, remark, ship time and shipping state of one
// sales delivery, edited on the bill's own header through DataSourceShip,
// which the caller binds.
class TBillXSShipment : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TBillXSShipment(QWidget *owner = nullptr);
    ~TBillXSShipment() override;

    std::unique_ptr<TDataSourceQm> DataSourceShip;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBEditQm *DBEditBz = nullptr;
    TDBDateTimeEditQm *DBDateTimeEditShipTime = nullptr;
    TDBComboBoxQm *DBComboBoxBillType = nullptr;
    TDBCheckBoxQm *DBCheckBoxShipped = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void DBComboBoxBillTypeChange(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnCancelClick(QObject *Sender);

protected:
    void SetupUi() override;
};
