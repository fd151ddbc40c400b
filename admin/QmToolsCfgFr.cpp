/*
 * Edits the QmTools table, a list of programs, in a sizeable dialog. SetupUi wires table, data
 * source and grid, FormCreate sets the connection, and FormShow opens the data set, so the calls
 * have to come in that order. Adding and deleting only change SqlItem's rows; nothing is sent
 * until done(), which applies the whole batch on OK and cancels it otherwise.
 */
#include "admin/QmToolsCfgFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TQmToolsCfg::TQmToolsCfg(QWidget *owner) : TQmDialogForm(owner)
{
    BorderStyle = bsSizeable;
    setWindowTitle(QStringLiteral("常用功能配置"));
    resize(560, 340);
}

void TQmToolsCfg::SetupUi()
{
    TQmDialogForm::SetupUi();
    SqlItem = new TDataSetQm(this, QStringLiteral("SqlItem"));
    SqlItem->ProviderName = QStringLiteral("DSPDBSrv");
    SqlItem->setQmAlias(QStringLiteral("QmTools"));
    SqlItem->SetCommandText(QStringLiteral("Select * From QmTools"));
    DataSource1 = new TDataSourceQm(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(SqlItem);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSource1);
    QmBtn1 = ui::CreateNamed<QPushButton>(this, "QmBtn1", QStringLiteral("添加程序"));
    QmBtn2 = ui::CreateNamed<QPushButton>(this, "QmBtn2", QStringLiteral("删除"));
    // The dialog base keeps its buttons at the bottom right, below the list.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 44);
    layout->addWidget(DBGridQm1, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(QmBtn1);
    bar->addWidget(QmBtn2);
    bar->addStretch(1);
    layout->addLayout(bar);
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
    connect(QmBtn2, &QPushButton::clicked, this, [this] { QmBtn2Click(); });
}

void TQmToolsCfg::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    // The connection has to be set before FormShow opens SqlItem.
    if (SysData)
        SqlItem->RemoteServer = &SysData->RODataSnapConnection;
}

void TQmToolsCfg::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // A second show keeps the open data set, and with it changes that are not applied yet.
    if (!SqlItem->Active())
        SqlItem->Open();
    GridEx().InitGridColumns(DBGridQm1);
}

void TQmToolsCfg::QmBtn1Click()
{
    const QString program = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("程序 (*)"));
    if (!program.isEmpty())
        AddProgram(program);
}

void TQmToolsCfg::AddProgram(const QString &ProgramFile)
{
    // The native form is both the key searched for and the value stored, so the two always compare
    // alike: on Windows "C:/Tools/a.exe" is looked up and saved as "C:\Tools\a.exe".
    const QString path = QDir::toNativeSeparators(ProgramFile);
    if (SqlItem->Locate(QStringLiteral("ProgramFile"), {db::Variant(path)}))
        return;
    SqlItem->Append();
    SqlItem->FieldByName(QStringLiteral("ProgramFile")).setAsString(path);
    SqlItem->FieldByName(QStringLiteral("ProgramName")).setAsString(QFileInfo(ProgramFile).fileName());
    SqlItem->FieldByName(QStringLiteral("WorkingDir")).setAsString(QDir::toNativeSeparators(QFileInfo(ProgramFile).absolutePath()));
    SqlItem->Post();
}

void TQmToolsCfg::QmBtn2Click()
{
    // Deleting needs a current row, which a closed or empty data set lacks.
    if (SqlItem->Active() && !SqlItem->IsEmpty())
        SqlItem->Delete();
}

void TQmToolsCfg::done(int r)
{
    // QDialog ends accept() and reject() in done(), so this one place covers each way of closing
    // through them. If the data set was never opened there is nothing to apply or cancel.
    if (SqlItem->Active()) {
        if (r == ui::mrOk)
            SqlItem->ApplyUpdatesEx();
        else
            SqlItem->CancelUpdatesEx(true);
    }
    TQmDialogForm::done(r);
}
