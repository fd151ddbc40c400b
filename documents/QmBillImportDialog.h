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
    // The number of the next bill an import makes, taken from the server's
    // numbering of the window's kind as the bill is made: the list shows the
    // number the bill is saved with, though other bills are saved meanwhile.
    QString TakeBillNo(const QString &ckbh) const;
    // The header totals of the bill just imported, from its own lines: the
    // bill window adds up every line it holds, and while an import runs it
    // holds the lines of every bill made so far.
    void SumImportedBill();
    // Once the import is over, the window adds up all its lines again.
    void EndImportSums();
    // Saves every imported bill in one call and says so.
    void SaveImported();
    void done(int r) override;
};
