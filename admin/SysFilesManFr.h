#pragma once

#include "core/QmFormFx.h"

class QPushButton;
class TDBGridQm;
class TDataSetQm;
class TDataSourceQm;

// "文件管理" of one record: the files attached to it (QmFileEx rows whose
// LinkGuid is the record's IdenGuid), added, replaced, opened with the
// desktop's handler, saved elsewhere and deleted. The bodies live on the
// server; opening goes through the workstation's cache.
class TSysFilesMan : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysFilesMan(QWidget *owner = nullptr);

    TDataSetQm *SQLFiles = nullptr;
    TDataSourceQm *DataSourceFiles = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QPushButton *QmBtnOpen = nullptr;
    QPushButton *QmBtnSave = nullptr;
    QPushButton *QmBtnAdd = nullptr;
    QPushButton *QmBtnEdit = nullptr;
    QPushButton *QmBtnDele = nullptr;
    QPushButton *QmBtnMdi = nullptr;

    // The record whose files the window lists; opens the list.
    Q_INVOKABLE void OpenFilesOf(const QString &LinkGuid);
    // "打开" on the current file; false when there was nothing to open.
    Q_INVOKABLE bool QmBtnOpenClick();
    void QmBtnSaveClick();
    void QmBtnAddClick();
    void QmBtnEditClick();
    void QmBtnDeleClick();

    // The steps behind the dialogs of the buttons.
    void AddFiles(const QStringList &Files);
    void ReplaceFile(const QString &File);
    void SaveAs(QString Target);
    // The cache copy of the current file, fetched when needed; "打开"
    // opens it too. Nothing when the file is gone (after the question).
    std::optional<QString> FetchCurrent(bool Open);

    void FormCreate(QObject *Sender) override;

protected:
    void SetupUi() override;
};
