#pragma once

#include "documents/QmItemDataFx.h"

// "文件管理" of the main menu: the files that belong to no record, as a
// master-data list. A double click opens the current file; on the file name
// of a list in edit state it chooses the file to store instead.
class TQmFileEx : public TQmItemData
{
    Q_OBJECT
public:
    explicit TQmFileEx(QWidget *owner = nullptr);

    void FormCreate(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void DBGridQm1DblClick(QObject *Sender) override;

    // Stores File as the current row's file (the row posted and applied).
    void AttachFile(const QString &File);
    // The cache copy of the current row's file, opened with the desktop's handler.
    std::optional<QString> OpenCurrentFile();

protected:
    void SetupUi() override;
};
