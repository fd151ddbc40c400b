#pragma once

#include "core/QmDialogFormFx.h"

class QCheckBox;
class TDBGridQm;
class TDataSourceQm;

// The remark phrases of one grid column: added, changed and deleted in a
// grid, with the switch that lets the column take several phrases.
class TItem_Memo : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TItem_Memo(QWidget *owner = nullptr);

    TDBGridQm *DBGridQm1 = nullptr;
    QCheckBox *DBCheckBoxMultiSelect = nullptr;
    TDataSourceQm *DataSourceMemo = nullptr;
    // form.dataset.field of the column the phrases belong to.
    QString SObjectName;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void QmBtnOkClick();
    void QmBtnCancelClick();

protected:
    void SetupUi() override;
    // OK saves the phrases and the switch before the dialog ends; anything
    // else drops the pending phrase changes.
    void done(int r) override;
};

// The phrase list of Column of Grid; true on OK, the data module's phrase
// rows then saved and filtered to the column.
bool ItemMemoExecute(TDBGridQm *Grid, int Column);
