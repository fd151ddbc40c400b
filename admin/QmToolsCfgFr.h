#pragma once

#include "core/QmDialogFormFx.h"

class QPushButton;
class TDBGridQm;
class TDataSetQm;
class TDataSourceQm;

// "常用功能配置": the programs the main window's tools menu starts.
class TQmToolsCfg : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmToolsCfg(QWidget *owner = nullptr);

    TDataSetQm *SqlItem = nullptr;
    TDataSourceQm *DataSource1 = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QPushButton *QmBtn1 = nullptr;
    QPushButton *QmBtn2 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmBtn1Click();
    void QmBtn2Click();
    // Lists ProgramFile unless it is listed already.
    void AddProgram(const QString &ProgramFile);

protected:
    void SetupUi() override;
    // OK sends the list's changes; anything else drops them.
    void done(int r) override;
};
