/*
 * Lists the file rows of one LinkGuid in a read-only grid and moves file bodies between that list
 * and the local disk. OpenFilesOf has to run first, because it binds the parameter and opens
 * SQLFiles; the button handlers then act on the dataset's current row. Opening and saving both go
 * through FetchCurrent, which yields a local path or offers to delete a row whose file is gone.
 * The save, add and update buttons ask for a path and pass it to SaveAs, AddFiles and ReplaceFile,
 * which work without a file dialog.
 */
#include "admin/SysFilesManFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmAttachedFiles.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kOpenFilter = QStringLiteral("All Files (*);;Office Files (*.Doc *.Xls *.PPT *.TXT *.CVS *.MDB *.Htm *.PDF)");
const QString kSaveFilter = QStringLiteral("All Files (*);;Office Files (*.Doc *.xls *.PPT *.TXT *.CVS *.MDB *.Htm)");

// One row of the button table in SetupUi; a null click marks a button that SetupUi connects by
// hand.
struct Button
{
    QPushButton *TSysFilesMan::*member;
    const char *name;
    const char *caption;
    // QmBtnOpenClick returns bool and does not fit this type, so its table entry stays null.
    void (TSysFilesMan::*click)();
};

}  // namespace

TSysFilesMan::TSysFilesMan(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("文件管理"));
    resize(640, 360);
}

void TSysFilesMan::SetupUi()
{
    SQLFiles = new TDataSetQm(this, QStringLiteral("SQLFiles"));
    SQLFiles->ProviderName = QStringLiteral("DSPDBSrv");
    SQLFiles->setQmAlias(QStringLiteral("QmFileEx"));
    SQLFiles->SetCommandText(QStringLiteral("SELECT * FROM QmFileEx Where LinkGuid=:LinkGuid"));
    DataSourceFiles = new TDataSourceQm(this);
    DataSourceFiles->setObjectName(QStringLiteral("DataSourceFiles"));
    DataSourceFiles->setDataSet(SQLFiles);

    auto *layout = new QVBoxLayout(this);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSourceFiles);
    DBGridQm1->setReadOnly(true);
    layout->addWidget(DBGridQm1, 1);
    auto *bar = new QHBoxLayout;
    const Button buttons[] = {
        {&TSysFilesMan::QmBtnOpen, "QmBtnOpen", "打开", nullptr},
        {&TSysFilesMan::QmBtnSave, "QmBtnSave", "另存为...", &TSysFilesMan::QmBtnSaveClick},
        {&TSysFilesMan::QmBtnAdd, "QmBtnAdd", "加入文件", &TSysFilesMan::QmBtnAddClick},
        {&TSysFilesMan::QmBtnEdit, "QmBtnEdit", "更新文件", &TSysFilesMan::QmBtnEditClick},
        {&TSysFilesMan::QmBtnDele, "QmBtnDele", "删除", &TSysFilesMan::QmBtnDeleClick},
        {&TSysFilesMan::QmBtnMdi, "QmBtnMdi", "关闭", nullptr},
    };
    bar->addStretch(1);
    for (const Button &b : buttons) {
        QPushButton *button = ui::CreateNamed<QPushButton>(this, b.name, QString::fromUtf8(b.caption));
        this->*b.member = button;
        bar->addWidget(button);
        // The lambda copies click, since the table is local to SetupUi and gone when the button is
        // pressed.
        if (b.click)
            connect(button, &QPushButton::clicked, this, [this, click = b.click] { (this->*click)(); });
    }
    layout->addLayout(bar);
    connect(QmBtnOpen, &QPushButton::clicked, this, [this] { QmBtnOpenClick(); });
    connect(QmBtnMdi, &QPushButton::clicked, this, [this] { close(); });
    DBGridQm1->OnDblClick = [this](QObject *) { QmBtnOpenClick(); };

    // A new row takes its LinkGuid from the query parameter, so it belongs to the list now open
    // and is found by the same SELECT later.
    SQLFiles->OnNewRecord = [this](db::DataSet &) {
        if (const db::Param *link = SQLFiles->FindParam(QStringLiteral("LinkGuid")))
            SQLFiles->FieldByName(QStringLiteral("LinkGuid")).setValue(link->value);
        SQLFiles->FieldByName(QStringLiteral("IdenGuid")).setAsString(NewGuid());
    };
    // Hooked to the post rather than to the buttons, so a row is stamped whichever path writes it.
    SQLFiles->BeforePost = [](db::DataSet &ds) { StampUserTime(&ds, QmServerTime()); };
    // Needed on each open, since OpenFilesOf closes and reopens the dataset; FileType is hidden
    // last so that the column setup does not follow it.
    SQLFiles->AfterOpenEx = [this](TDataSetQm &) {
        GridEx().InitGridColumns(DBGridQm1);
        DBGridQm1->ColumnVisible(QStringLiteral("FileType"), false);
    };
}

void TSysFilesMan::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    if (SysData)
        SQLFiles->RemoteServer = &SysData->RODataSnapConnection;
}

// Closing first drops the rows of the previous record, so the new parameter value takes effect
// with the Open.
void TSysFilesMan::OpenFilesOf(const QString &LinkGuid)
{
    SQLFiles->Close();
    SQLFiles->FindParam(QStringLiteral("LinkGuid"))->value = db::Variant(LinkGuid);
    SQLFiles->Open();
}

// Empty in two cases: no current row, or no file behind it. In the second, a yes deletes the row,
// and the result is still empty, so callers just stop.
std::optional<QString> TSysFilesMan::FetchCurrent(bool Open)
{
    if (!SQLFiles->Active() || SQLFiles->IsEmpty())
        return std::nullopt;
    const std::optional<QString> cached = AttachedFileFetchRow(*SQLFiles);
    if (!cached) {
        const QString fileName = fields::text(*SQLFiles, "FileName");
        if (MsgBoxFmt(QStringLiteral("TxItemData_PicInvalidLink"), {fileName}, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
            SQLFiles->Delete();
            SQLFiles->ApplyUpdatesEx();
        }
        return std::nullopt;
    }
    if (Open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(*cached));
    return cached;
}

bool TSysFilesMan::QmBtnOpenClick()
{
    return FetchCurrent(true).has_value();
}

void TSysFilesMan::QmBtnSaveClick()
{
    if (!SQLFiles->Active() || SQLFiles->IsEmpty())
        return;
    const QString target = QFileDialog::getSaveFileName(this, QString(), fields::text(*SQLFiles, "FileName"), kSaveFilter);
    if (!target.isEmpty())
        SaveAs(target);
}

void TSysFilesMan::SaveAs(QString Target)
{
    const std::optional<QString> cached = FetchCurrent(false);
    if (!cached)
        return;
    // A target without an extension takes the stored one: for "report.xls", "D:/copy" becomes
    // "D:/copy.xls", while "D:/copy.txt" stays as it is.
    const QString suffix = QFileInfo(fields::text(*SQLFiles, "FileName")).suffix();
    if (QFileInfo(Target).suffix().isEmpty() && !suffix.isEmpty())
        Target += u'.' + suffix;
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    if (QFile::exists(Target))
        QFile::remove(Target);
    if (!QFile::copy(*cached, Target))
        RaiseMsg(QStringLiteral("@") + Target);
    MsgBoxFmt(QStringLiteral("SysFilesMan3"), {Target}, ui::MB_ICONINFORMATION);
}

void TSysFilesMan::QmBtnAddClick()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(), kOpenFilter);
    if (!files.isEmpty())
        AddFiles(files);
}

void TSysFilesMan::QmBtnEditClick()
{
    if (!SQLFiles->Active() || SQLFiles->IsEmpty())
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), kOpenFilter);
    if (!file.isEmpty())
        ReplaceFile(file);
}

void TSysFilesMan::AddFiles(const QStringList &Files)
{
    // The flag true adds a row for each file; ReplaceFile passes false to write into the current
    // row.
    for (const QString &file : Files)
        AttachedFileStore(*SQLFiles, file, true);
}

void TSysFilesMan::ReplaceFile(const QString &File)
{
    // Checked again because this can be called without QmBtnEditClick.
    if (SQLFiles->Active() && !SQLFiles->IsEmpty())
        AttachedFileStore(*SQLFiles, File, false);
}

void TSysFilesMan::QmBtnDeleClick()
{
    if (!SQLFiles->Active() || SQLFiles->IsEmpty())
        return;
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The path is read while the row still exists. The file goes last, so an exception from
    // ApplyUpdatesEx leaves it in place.
    const QString relative = AttachedFileOfRow(*SQLFiles);
    SQLFiles->Delete();
    SQLFiles->ApplyUpdatesEx();
    AttachedFileRemove(relative);
}
