#pragma once

#include "documents/QmBillImportDialog.h"

class QPlainTextEdit;
class TDataSetQm;
class TDBGridQm;
class TQmBillData;
class TQmBtn;

// "数据导入": one distribution sheet into one unsaved sales bill per customer.
// The sheet's rows are goods named in its column "货品"; each column A01 to
// A99 is the customer of that code with his quantities; "日期" dates the
// bills. The bills stay in the calling bill form until OK saves them together.
class TQmBillImportUser01 : public TQmBillImportDialog
{
    Q_OBJECT
public:
    explicit TQmBillImportUser01(QWidget *owner = nullptr);

    TQmBtn *QmBtnIMP1 = nullptr;

    virtual void QmBtnIMP1Click(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnCancelClick(QObject *Sender);
    // The import of one sheet; the file is asked for when empty.
    void Import(const QString &fileName);

protected:
    void SetupUi() override;
};

// The dialog over a sales bill form, modal; freed when it closes.
void ShowBillImportUser01(TQmBillData *Form);
