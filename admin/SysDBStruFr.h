#pragma once

#include "admin/SysDictionaryFr.h"
#include "platform/db/Variant.h"

class TDBGridQm;

// "数据字典维护": the catalogue of the account set's tables and views
// (QmDBInfo) with their columns, types and captions (QmDBStruInfo), checked
// against the server's own description of a table, with captions taken over
// from another catalogued table.
class TSysDBStru : public TSysDictionary
{
    Q_OBJECT
public:
    explicit TSysDBStru(QWidget *owner = nullptr);

    TDataSetQm *SQLDBStru = nullptr;
    TDataSetQm *SQLDBNames = nullptr;
    // The server's tables for the picker.
    TDataSetQm *SQLTables = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    QComboBox *DBLookupComboboxQm1 = nullptr;
    TQmBtn *QmBtnSave = nullptr;
    TQmBtn *QmBtnImport = nullptr;
    TQmBtn *QmBtnCheck = nullptr;
    TQmBtn *QmBtn7 = nullptr;
    TQmBtn *QmBtnType = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmBtnCancelClick() override;
    virtual void QmBtnImportClick();
    virtual void QmBtnCheckClick();
    virtual void QmBtn7Click();
    // Reads the server's list of tables (or of views) into SQLTables.
    void ReadServerTables();

protected:
    QString DesignSQL() const override;
    QStringList Categories() const override;
    std::vector<TDataSetQm *> Details() const override { return {SQLDBStru}; }
    void SetupUi() override;

private:
    // Sets Field of the current column row to Value where it differs.
    void setWhereDiffers(const QString &field, const db::Variant &value);
};
