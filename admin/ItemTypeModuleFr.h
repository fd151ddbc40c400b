#pragma once

#include "documents/ItemTypeFr.h"

class TDBComboBoxQm;

// "系统模块管理": the module tree (table QmModule, which is also the form
// name) in the category editor, with each module's report group and version,
// and the powers the module offers (QmModulePower), picked from the power
// catalogue (QmPower). The users' rights rows for those powers are made by
// the database.
class TItemTypeModule : public TItemType
{
    Q_OBJECT
public:
    explicit TItemTypeModule(QWidget *owner = nullptr);

    TDBComboBoxQm *DBComboBoxQm1 = nullptr;
    TDBComboBoxQm *DBComboBoxVerName = nullptr;
    TDataSetQm *SqlQmModulePower = nullptr;
    TDataSourceQm *DataSourceModulePower = nullptr;
    TDBGridQm *DBGridQm3 = nullptr;
    TDataSetQm *SqlQmPower = nullptr;
    TDataSourceQm *DataSourcePower = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    TQmBtn *QmBtnDelePower = nullptr;
    TQmBtn *QmBtnReportMode = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmTreeChange() override;
    void PageControl1Change(QObject *Sender) override;
    void QmTreeQmonDoedit(db::DataSet &DataSet) override;
    void QmBtn3Click(QObject *Sender) override;
    virtual void QmBtnDelePowerClick(QObject *Sender);
    virtual void QmBtnReportModeClick(QObject *Sender);
    // Gives the selected module the catalogue's current power (switched on
    // again when the module has it already).
    virtual void DBGridQm2DblClick();

protected:
    void SetupUi() override;

private:
    void applyPowers();
};
