#pragma once

#include "documents/QmBillImportDialog.h"

namespace db {
class Field;
}
class QCheckBox;
class QPlainTextEdit;
class TDataSetQm;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;
class TDBGridQm;
class TQmBillData;
class TQmBtn;
class TQmFileConnection;
class TQmFileDataSet;

// "Velan数据导入": one sheet or text file split into several unsaved bills of
// the bill form that opened it, one per value of a chosen column (customer
// code, customer name or own bill number); each gets its header fields from
// the file's matching columns and its lines from the group's rows. "&S保存"
// saves them together; closing otherwise drops them.
class TQmBillImportVN : public TQmBillImportDialog
{
    Q_OBJECT
public:
    explicit TQmBillImportVN(QWidget *owner = nullptr);

    QString SCkbh;

    TDBDateTimeEditQm *DBDateTimeEditNDate = nullptr;
    TDBEditQm *DBEditCkmc = nullptr;
    TDBEditQm *DBEditFileName = nullptr;
    TDBComboBoxQm *DBComboBoxGroup = nullptr;
    QCheckBox *DBCheckBoxUseNo = nullptr;
    TQmBtn *QmBtnIMPPay = nullptr;
    TQmBtn *QmBtnImport = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn2 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void DBEditCkmcButtonClick(QObject *Sender);
    virtual void DBEditFileNameButtonClick(QObject *Sender);
    virtual void QmBtnImportClick(QObject *Sender);
    virtual void QmBtnIMPPayClick(QObject *Sender);
    virtual void QmBtn1Click(QObject *Sender);
    // The file chosen as the file button chooses it; asked for when empty.
    void ChooseFile(const QString &fileName);

protected:
    void SetupUi() override;
    void done(int r) override;

private:
    // The header field a file column stands for, by name or caption; null when none.
    QString columnOf(const TQmFileDataSet &file, const QStringList &fields) const;
    // A header field's caption: its own, else the bill list's title of it.
    QString captionOf(const db::Field &f) const;
    void copyHeaderFields(TQmFileDataSet &file, const QStringList &excluded);
    // The file named in the file box, open; asked for when there is none.
    void openFile(TQmFileConnection &connection, TQmFileDataSet &file);
    // The column of the bill's partner, by code (ItemBh) or else by name;
    // refused when the header has a partner and the file no such column.
    QString partnerColumn(const TQmFileDataSet &file, bool &byCode) const;
    // The partner a cell names; logged and empty when none.
    QString partnerOf(const QString &cell, bool byCode);
    // A bill of this own number is stored already (and the user asked to skip those).
    bool ownNumberTaken(const QString &column, const QString &splitColumn, const QString &value) const;
};

void ShowBillImportVN(TQmBillData *Form);
