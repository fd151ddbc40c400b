#pragma once

#include "core/QmFormFx.h"

class QComboBox;
class TDataSetQm;
class TDBGridQm;
class TQmBtn;
class TSysDBStru;

// "选择服务器表": one of the server's tables with its first rows and its
// column description; "确认引用" catalogues it in the window that opened the
// picker, with one column row per server column.
class TSYSSelectTable : public TQmForm
{
    Q_OBJECT
public:
    explicit TSYSSelectTable(QWidget *owner = nullptr);

    TSysDBStru *linkform = nullptr;
    QComboBox *DBLookupComboboxEh1 = nullptr;
    TDBGridQm *DBGridPreview = nullptr;
    TDBGridQm *DBGridColumns = nullptr;
    TDataSetQm *SQLPreview = nullptr;
    TDataSetQm *SQLColumns = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn2 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void DBLookupComboboxEh1Change();
    virtual void QmBtn1Click();
    virtual void QmBtn2Click();

protected:
    void SetupUi() override;

private:
    void fillTables();
};
