#pragma once

#include "core/QmDialogFormFx.h"

class QPlainTextEdit;
class TDataSetQm;
class TDBGridQm;
class TQmBillData;

// What the dialogs that import whole bills into a bill window share: the
// bill window's header, line and colour/size datasets, taken over while the
// dialog is shown; a list of the window's bills in which the imported ones,
// not yet saved, show blue; a log of what was passed over; and the imported
// bills dropped when the dialog closes without saving them.
class TQmBillImportDialog : public TQmDialogForm
{
    Q_OBJECT
public:
    using TQmDialogForm::TQmDialogForm;

    TQmBillData *BillForm = nullptr;
    TDataSetQm *SQLMaster = nullptr;
    TDataSetQm *SQLDetail = nullptr;
    TDataSetQm *SQLRag = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    QPlainTextEdit *MemoLog = nullptr;

    void FormShow(QObject *Sender) override;

protected:
    // The list and the log under Parent's layout.
    void AddBillList(QWidget *parent);
    // The number the server gives the next bill of the window's kind, for
    // the first bill an import makes.
    QString FirstBillNo(const QString &ckbh) const;
    // The number of the next imported bill: the last five digits of the one
    // before plus one, when the window holds unsaved bills already.
    QString NextBillNo(const QString &number) const;
    // Saves every imported bill in one call and says so.
    void SaveImported();
    void done(int r) override;
};
