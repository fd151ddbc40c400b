/*
 * Adds two pages to the login wizard, one for managing account sets and one for backing up and
 * restoring them, and handles their buttons. Renaming, choosing the default and deleting run
 * straight from the click, while upgrade, backup and restore go through the one Job object, which
 * reports back by OnProgress and OnFinished. Account page actions work on the row chosen in the
 * login form's account box; backup and restore work on the session's database in
 * MyLocale.AccountDataBase, so a login has to come before them. SetManagerControlsEnabled locks
 * the controls before a job starts and is called again when it ends.
 */
#include "shell/SysLoginManager.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "shell/SysLoginData.h"
#include "shell/SysLoginFr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>

namespace {

// A handler's error goes to the application's exception handler.
void guarded(const std::function<void()> &handler)
{
    try {
        // Qt does not support exceptions leaving a slot, so whatever the handler throws is stopped
        // here. An EAbort ends the click without a message.
        handler();
    } catch (const ui::EAbort &) {
    } catch (...) {
        // With no application object the error text is shown in a plain message box instead.
        if (auto *app = ui::Application::instance())
            app->handleException(std::current_exception());
        else
            MsgBox(QStringLiteral("@") + ui::exceptionText(std::current_exception()), ui::MB_OK | ui::MB_ICONERROR);
    }
}

// The server's own rule: the right "acOpen" of the user manager, or an
// administrator of the account set (who holds every right).
bool UserIsManager()
{
    // The right is asked first; the query below runs only for a user without it.
    if (QmApplication->CheckUserPower(QStringLiteral("SysUserManger"), QStringLiteral("acOpen")))
        return true;
    TDataSetQm user;
    // The comparison with 0 comes first, so the fields are read only when a row was found. An
    // administrator whose IsStop is not 0 does not count as a manager.
    return OpenSQL(QStringLiteral("SELECT IsAdmin, IsStop FROM UserInfo WHERE UserID=:P1"), {MyLocale.LoginUserID}, &user) > 0
           && user.GetFieldValue(QStringLiteral("IsAdmin")).toInt() != 0
           && user.GetFieldValue(QStringLiteral("IsStop")).toInt() == 0;
}

} // namespace

// Gives one manager per login form: the search goes through the form's direct children, and a new
// manager becomes such a child through its QObject parent, so the next call finds it. The form
// owns it and deletes it.
TSysAccountManager *AccountManagerOf(TSysLogin *form)
{
    for (QObject *child : form->children())
        if (auto *m = dynamic_cast<TSysAccountManager *>(child))
            return m;
    return new TSysAccountManager(form);
}

// The order matters: the account page is built first because buildBackupPage ends with a call that
// touches its widgets, and both pages exist before the job gets callbacks that use them.
TSysAccountManager::TSysAccountManager(TSysLogin *form)
    : QObject(form)
    , Form(form)
{
    buildAccountPage();
    buildBackupPage();
    Job = new TSysAccountJob(&SysData->ROMessage, SysData->RODataSnapConnection.Channel(), SysData->ROEventReceiver, this);
    Job->OnProgress = [this](const QString &vMsg) {
        QmLabelAccUpdate->setText(vMsg);
        // The bar counts messages, not percent: each one adds 1 until the maximum of 100. At 99
        // the next message gives 100, and the one after gives min(101, 100), so the bar stays full
        // however many follow.
        ProgressBarAccUpdate->setValue(std::min(ProgressBarAccUpdate->value() + 1, ProgressBarAccUpdate->maximum()));
    };
    Job->OnFinished = [this](TSysAccountJob::TKind kind, bool ok, const QString &error) { jobFinished(kind, ok, error); };
}

void TSysAccountManager::buildAccountPage()
{
    TabSheetAccount = ui::AddPage(Form->PageControl1, "TabSheetAccount", QStringLiteral("帐套管理"));
    ui::GridBuilder g(TabSheetAccount);
    QmLabelHint1 = g.add<QLabel>("QmLabelHint1", {0, 0, 1, 3});
    QmLabelHint1->setWordWrap(true);
    QmBtnAccCreate = g.add<QPushButton>("QmBtnAccCreate", QStringLiteral("创建新帐套"), {1, 0});
    QmBtnAccDel = g.add<QPushButton>("QmBtnAccDel", QStringLiteral("删除帐套"), {2, 0});
    QmBtnEditAccName = g.add<QPushButton>("QmBtnEditAccName", QStringLiteral("修改帐套名称"), {2, 1});
    QmBtnAccDefault = g.add<QPushButton>("QmBtnAccDefault", QStringLiteral("设为默认帐套"), {2, 2});
    DBCheckBoxBackup = g.add<QCheckBox>("DBCheckBoxBackup", QStringLiteral("升级前备份数据"), {3, 0});
    DBCheckBoxReIndex = g.add<QCheckBox>("DBCheckBoxReIndex", QStringLiteral("升级时优化索引"), {3, 1});
    QmBtnAccUpdate = g.add<QPushButton>("QmBtnAccUpdate", QStringLiteral("开始升级帐套"), {3, 2});
    QmLabelAccUpdate = g.add<QLabel>("QmLabelAccUpdate", QStringLiteral("开始帐套升级,初始化..."), {4, 0, 1, 3});
    QmLabelAccUpdate->setVisible(false);
    ProgressBarAccUpdate = g.add<QProgressBar>("ProgressBarAccUpdate", {5, 0, 1, 3});
    ProgressBarAccUpdate->setRange(0, 100);
    ProgressBarAccUpdate->setVisible(false);
    QmBtnGoTable2 = g.add<QPushButton>("QmBtnGoTable2", QStringLiteral("&X返回"), {6, 2});

    // Ties a button to a member handler and runs it through guarded, so a handler may raise
    // messages freely. Passing this as the context drops the connection when the manager is
    // destroyed.
    auto bind = [this](QPushButton *b, void (TSysAccountManager::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    bind(QmBtnAccCreate, &TSysAccountManager::QmBtnAccCreateClick);
    bind(QmBtnAccDel, &TSysAccountManager::QmBtnAccDelClick);
    bind(QmBtnEditAccName, &TSysAccountManager::QmBtnEditAccNameClick);
    bind(QmBtnAccUpdate, &TSysAccountManager::QmBtnAccUpdateClick);
    bind(QmBtnAccDefault, &TSysAccountManager::QmBtnAccDefaultClick);
    bind(QmBtnGoTable2, &TSysAccountManager::QmBtnGoTable2Click);
}

void TSysAccountManager::buildBackupPage()
{
    TabSheetBackup = ui::AddPage(Form->PageControl1, "TabSheetBackup", QStringLiteral("备份\\恢复"));
    ui::GridBuilder g(TabSheetBackup);
    Label2 = g.add<QLabel>("Label2", {0, 0, 1, 3});
    RadioButtonBackup = g.add<QRadioButton>("RadioButtonBackup", QStringLiteral("备份数据"), {1, 0});
    RadioButtonRestore = g.add<QRadioButton>("RadioButtonRestore", QStringLiteral("恢复数据"), {1, 1});
    QmLabelFileName = g.add<QLabel>("QmLabelFileName", {2, 0, 1, 3});
    DBEditFileName = g.add<QLineEdit>("DBEditFileName", {3, 0, 1, 2});
    DBEditFileNameButton = g.add<QPushButton>("DBEditFileNameButton", QStringLiteral("..."), {3, 2});
    DBCheckBoxQmBackupSys =
        g.add<QCheckBox>("DBCheckBoxQmBackupSys", QStringLiteral("备份系统数据库(报表格式,附件及图片)"), {4, 0, 1, 3});
    LabelWarning = g.add<QLabel>("LabelWarning", {5, 0, 1, 3});
    LabelWarning->setWordWrap(true);
    QmBtnBackupStra = g.add<QPushButton>("QmBtnBackupStra", {6, 1});
    QmBtnExit1 = g.add<QPushButton>("QmBtnExit1", QStringLiteral("返回"), {6, 2});
    // Enabling also reaches the account page's widgets whatever page is shown, so buildAccountPage
    // must have run by now.
    SetManagerControlsEnabled(true);

    // The clicked signal comes only from the user's action, not from setChecked; code that sets a
    // radio button has to call RadioButtonBackupClick itself.
    connect(RadioButtonBackup, &QRadioButton::clicked, this, [this] { RadioButtonBackupClick(); });
    connect(RadioButtonRestore, &QRadioButton::clicked, this, [this] { RadioButtonBackupClick(); });
    connect(DBEditFileNameButton, &QPushButton::clicked, this, [this] { DBEditQm1EditButtons0Click(); });
    connect(QmBtnBackupStra, &QPushButton::clicked, this, [this] { guarded([this] { QmBtnBackupStraClick(); }); });
    connect(QmBtnExit1, &QPushButton::clicked, this, [this] { QmBtnExit1Click(); });
}

// Reads a column of the account set chosen in the box. It gives an empty text when the box's value
// matches no row, which callers such as the upgrade use as their sign that nothing is chosen.
QString TSysAccountManager::accountValue(const char *column) const
{
    const int row = Form->AccountRow(Form->DBLookupAccount->currentData().toString());
    return row < 0 ? QString() : PacketValue(Form->SQLAccount, size_t(row), QLatin1String(column)).toString();
}

// The name is passed in rather than read from the row, because right after a rename the loaded row
// still holds the old one.
void TSysAccountManager::showHint(const QString &name)
{
    QmLabelHint1->setText(GetLangTextFmt(QStringLiteral("SysLogin_Backup7"),
                                         {name, accountValue("DataName"), accountValue("BuildTime")}));
}

// Opens the account page. With account sets listed, the user is logged in and checked first; with
// an empty list both steps are skipped, since there is no set to log in to, and the page offers
// creating one.
void TSysAccountManager::QmBtnManagerClick(QObject *Sender)
{
    const bool listed = !Form->SQLAccount.rows.empty();
    if (listed) {
        // A caller passing QmBtnLogin as Sender comes from the login itself, so the login is not
        // started a second time.
        if (Sender != Form->QmBtnLogin)
            Form->QmBtnLoginClick(Sender);
        if (!MyLocale.AccountDataBase.isEmpty() && !UserIsManager()) {
            // Only a click on the manager button is told about the missing right; for other
            // senders the page just stays closed.
            if (Sender == Form->QmBtnManager)
                RaiseMsg(QStringLiteral("DeNotPower"));
            return;
        }
        showHint(accountValue("AcName"));
        // The create button takes the row of the delete button.
        auto *g = static_cast<QGridLayout *>(TabSheetAccount->layout());
        // Adding a widget that is already in the grid moves it. The builder put create in row 1
        // and delete in row 2; after these two calls they have changed places, and repeating them
        // on a later visit changes nothing. The cast needs the page's layout to be a QGridLayout.
        g->addWidget(QmBtnAccCreate, 2, 0);
        g->addWidget(QmBtnAccDel, 1, 0);
    }
    // QmBtnAccCreate and QmBtnGoTable2 are left out on purpose of this list: with no account set
    // the user can still create one or go back.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelHint1, QmBtnAccDel, QmBtnAccUpdate, QmBtnEditAccName,
                                                        QmBtnAccDefault, DBCheckBoxReIndex, DBCheckBoxBackup})
        w->setVisible(listed);
    Form->ShowPage(TabSheetAccount);
}

// The wizard is looked up by name, so this code needs no header of it. When no such class is
// registered, the click only reloads the list and returns to the login page.
void TSysAccountManager::QmBtnAccCreateClick()
{
    // The wizard belongs to the administration windows, reached by its class.
    if (const TFormClass *wizard = FindFormClass(QStringLiteral("TSysAccountCreate"))) {
        TQmForm *form = CreateFormOfClass(*wizard, Form);
        // Frees the wizard also when ShowModal throws.
        const auto free = qScopeGuard([form] { form->Free(); });
        form->ShowModal();
    }
    Form->LoadAccountList(QString());
    Form->ShowPage(Form->TabSheet2);
}

// Selection and right are checked before the question, so a user who may not delete is not asked
// to confirm. The steps rely on RaiseMsg leaving the method by an exception.
void TSysAccountManager::QmBtnAccDelClick()
{
    const QString dataName = Form->DBLookupAccount->currentData().toString();
    if (dataName.isEmpty())
        RaiseMsg(QStringLiteral("Syslogin_DeleteAcc1"));
    if (!UserIsManager())
        RaiseMsg(QStringLiteral("DeNotPower"));
    // The second button, No, is the default, so pressing Enter by habit deletes nothing.
    if (MsgBoxFmt(QStringLiteral("Syslogin_DeleteAcc2"), {Form->AccountDisplayText()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDNO)
        return;
    // The server checks the right again and removes the set and its file.
    CoQmDASrv::Create(&SysData->ROMessage, SysData->RODataSnapConnection.Channel())->DatabaseDrop(dataName);
    // The loaded list still holds the dropped set, so it is read again with no preferred entry.
    Form->LoadAccountList(QString());
    Form->ShowPage(Form->TabSheet2);
}

void TSysAccountManager::QmBtnEditAccNameClick()
{
    if (Form->SQLAccount.rows.empty())
        return;
    if (!UserIsManager())
        RaiseMsg(QStringLiteral("#DeNotPower"));
    const QString dataName = accountValue("DataName");
    const QString current = accountValue("AcName");
    // AskAccountName, when set, answers in place of the input box.
    const QString answer = AskAccountName ? AskAccountName(current)
                                          : InputBoxEx(QStringLiteral("修改帐套名称"), QString(), current);
    // An empty answer or the unchanged name writes nothing to the database.
    if (!answer.isEmpty() && answer != current) {
        ExecSQL(QStringLiteral("Update AccMaster.dbo.AccountInfo Set AcName=:P1 where dataname =:P2"), {answer, dataName});
        showHint(answer);
    }
    // Passing dataName asks for the same set again after the reload. The key is DataName, which
    // the rename does not touch.
    Form->LoadAccountList(dataName);
}

// Clears the default flag on the sets whose AcServer is MyLocale.Company, then sets it on the
// chosen one. In the reverse order the first statement could wipe the flag just set.
void TSysAccountManager::QmBtnAccDefaultClick()
{
    ExecSQL(QStringLiteral("Update AccMaster.dbo.AccountInfo Set UserCheck =0 Where UserCheck<>0 and AcServer=:P1"),
            {MyLocale.Company});
    ExecSQL(QStringLiteral("Update AccMaster.dbo.AccountInfo Set UserCheck =1  Where DataName=:P1"),
            {accountValue("DataName")});
}

// Does nothing when no set is chosen, for the database LarkData in any letter case, or while a job
// runs.
void TSysAccountManager::QmBtnAccUpdateClick()
{
    const QString dataName = accountValue("DataName");
    if (dataName.isEmpty() || dataName.compare(QLatin1String("LarkData"), Qt::CaseInsensitive) == 0 || Job->Running())
        return;
    const QString text = GetOptionStr(QStringLiteral("SysVersion"));
    // Only the first ten characters count, so "2019-12-10 08:00" is read as 2019-12-10. A shorter
    // or differently written text is an error, not a pass.
    const QDate version = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!version.isValid())
        throw ui::Exception(QStringLiteral("'%1' is not a valid date").arg(text));
    // An account set newer than the program is refused. With ProgramVersionDate at 2019-12-10, a
    // set of that same day may be upgraded and one of 2019-12-11 may not.
    if (version > ProgramVersionDate)
        RaiseMsg(QStringLiteral("Syslogin_Updata1"));
    if (MsgBox(QStringLiteral("Syslogin_Updata2"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDNO)
        return;
    if (GetOptionStr(QStringLiteral("SysVername")) != VerName)
        SetOption(QStringLiteral("SysVername"), VerName);
    // Locked before the start, so that a job ending very quickly cannot be unlocked first and
    // locked afterwards.
    SetManagerControlsEnabled(false);
    // The bar only climbs, and progress messages of an earlier job, even a backup, have moved it,
    // so it is set back here.
    ProgressBarAccUpdate->setValue(0);
    Job->StartUpgrade(dataName, VerName, DBCheckBoxBackup->isChecked(), DBCheckBoxReIndex->isChecked());
}

void TSysAccountManager::QmBtnGoTable2Click()
{
    Form->ShowPage(Form->TabSheet2);
}

void TSysAccountManager::QmBtnBackupClick()
{
    if (Form->SQLAccount.rows.empty())
        return;
    // The login comes first because the file name proposed below and the later job use
    // MyLocale.AccountDataBase rather than the box's value.
    Form->QmBtnLoginClick(Form->QmBtnBackup);
    Form->ShowPage(TabSheetBackup);
    Label2->setText(GetLangTextFmt(QStringLiteral("SysLogin_Backup1"), {Form->AccountDisplayText()}));
    RadioButtonBackup->setChecked(true);
    // setChecked does not emit clicked, so the captions and the proposed file name are filled in
    // by this call.
    RadioButtonBackupClick();
}

// Fits the page to the chosen direction. Restore empties the file name, as the user has to pick an
// existing backup, and turns the button red; backup proposes a fresh name, replacing whatever was
// typed before.
void TSysAccountManager::RadioButtonBackupClick()
{
    const bool backup = RadioButtonBackup->isChecked();
    QmBtnBackupStra->setText(GetLangText(QStringLiteral("Syslogin_Backup4")) + u' '
                             + (backup ? RadioButtonBackup : RadioButtonRestore)->text());
    DBCheckBoxQmBackupSys->setVisible(backup);
    if (!backup) {
        QmLabelFileName->setText(GetLangText(QStringLiteral("Syslogin_Backup6")));
        DBEditFileName->clear();
        QmBtnBackupStra->setStyleSheet(QStringLiteral("color: red"));
        return;
    }
    QmLabelFileName->setText(GetLangText(QStringLiteral("Syslogin_Backup5")));
    QmBtnBackupStra->setStyleSheet(QString());
    // The server writes every backup into the "Backup" folder of its data
    // folder, whatever folder is asked for: that is the folder proposed.
    const QString folder = ServerBackupFolder();
    DBEditFileName->setText(ProposedBackupFileName(folder, Form->AccountDisplayText(), MyLocale.AccountDataBase,
                                                   QDate::currentDate()));
}

// Derives the folder from where the AccMaster database file lies: "D:/Data/AccMaster.mdf" gives
// "D:/Data/Backup". The result is empty when there is no login proxy or it returns no file name.
QString TSysAccountManager::ServerBackupFolder() const
{
    const QString master = LoginSrvProxy ? LoginSrvProxy->GetDataBaseFileName(QStringLiteral("AccMaster")) : QString();
    return master.isEmpty() ? QString() : QDir(QFileInfo(master).path()).filePath(QStringLiteral("Backup"));
}

void TSysAccountManager::DBEditQm1EditButtons0Click()
{
    const bool save = RadioButtonBackup->isChecked();
    const QString proposed = DBEditFileName->text();
    const QString chosen = AskFileName ? AskFileName(proposed, save)
                           : save      ? QFileDialog::getSaveFileName(Form, QString(), proposed)
                                       : QFileDialog::getOpenFileName(Form, QString(), proposed);
    // A cancelled dialog returns an empty text, and the name already in the field is kept.
    if (!chosen.isEmpty())
        DBEditFileName->setText(chosen);
}

// Starts a backup or a restore, by the radio button. Both ask first with No as the default, and a
// click during a running job is ignored.
void TSysAccountManager::QmBtnBackupStraClick()
{
    if (Job->Running())
        return;
    const QString file = DBEditFileName->text().trimmed();
    const QString display = Form->AccountDisplayText();
    if (RadioButtonBackup->isChecked()) {
        if (MsgBoxFmt(QStringLiteral("SysLogin_BackupAsk"), {display, file},
                      ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
            return;
        SetOption(QStringLiteral("DeLastBackupDataPath"), QFileInfo(file).path());
        SetManagerControlsEnabled(false);
        // Reported where the server put it.
        m_jobFile = QDir(ServerBackupFolder()).filePath(QFileInfo(QString(file).replace(u'\\', u'/')).fileName());
        Job->StartBackup(MyLocale.AccountDataBase, file, DBCheckBoxQmBackupSys->isChecked());
        return;
    }
    // Restoring over the database LarkData is not offered; the click ends without a message.
    if (MyLocale.AccountDataBase.compare(QLatin1String("LarkData"), Qt::CaseInsensitive) == 0)
        return;
    if (MsgBoxFmt(QStringLiteral("SysLogin_Backup2"), {display, file},
                  ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    SetManagerControlsEnabled(false);
    m_jobFile = file;
    Job->StartRestore(MyLocale.AccountDataBase, file);
}

void TSysAccountManager::jobFinished(TSysAccountJob::TKind kind, bool ok, const QString &error)
{
    // Comes before the messages, so that the failure path, which returns early, unlocks the
    // controls too.
    SetManagerControlsEnabled(true);
    // Backup and restore answer an empty text when they succeeded and the
    // reason otherwise; the reason is shown instead of a success message.
    if (!ok) {
        MsgBox(QStringLiteral("@") + error, ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    switch (kind) {
    case TSysAccountJob::jkUpgrade: MsgBox(QStringLiteral("Syslogin_UpdataOk"), ui::MB_OK | ui::MB_ICONINFORMATION); break;
    case TSysAccountJob::jkBackup:
        MsgBoxFmt(QStringLiteral("SysLogin_BackupOk"), {m_jobFile}, ui::MB_OK | ui::MB_ICONINFORMATION);
        break;
    case TSysAccountJob::jkRestore:
        MsgBoxFmt(QStringLiteral("QmLoginSrv_Init04"), {Form->AccountDisplayText()},
                  ui::MB_OK | ui::MB_ICONINFORMATION);
        break;
    case TSysAccountJob::jkNone: break;
    }
}

void TSysAccountManager::QmBtnExit1Click()
{
    Form->ShowPage(Form->TabSheet2);
}

// What is touched depends on the page shown at the moment of the call. Locking from the backup
// page leaves the account page's controls alone, while locking from the account page covers both
// pages.
void TSysAccountManager::SetManagerControlsEnabled(bool enabled)
{
    QWidget *page = Form->PageControl1->currentWidget();
    if (page == TabSheetBackup || !enabled) {
        for (QWidget *w : std::initializer_list<QWidget *>{DBEditFileName, DBEditFileNameButton, DBCheckBoxQmBackupSys,
                                                            RadioButtonBackup, RadioButtonRestore, QmBtnBackupStra, QmBtnExit1})
            w->setEnabled(enabled);
        LabelWarning->setText(enabled ? QStringLiteral("注意,因为Windows系统权限的原因,备份或恢复操作不能将文件放在“桌面”或“我的文档”这类特殊目录！")
                                      : QStringLiteral("正在处理数据,请稍候..."));
    }
    if (page == TabSheetAccount || enabled) {
        for (QWidget *w : std::initializer_list<QWidget *>{QmBtnAccCreate, QmBtnAccDel, QmBtnEditAccName, QmBtnGoTable2,
                                                            QmBtnAccUpdate, DBCheckBoxReIndex, DBCheckBoxBackup})
            w->setEnabled(enabled);
        // During an upgrade the buttons are hidden as well as disabled. QmBtnAccDefault is missing
        // from the list above, so hiding is what keeps it from being clicked. With no account set
        // listed, the visibility chosen in QmBtnManagerClick stays.
        if (page == TabSheetAccount && !Form->SQLAccount.rows.empty())
            for (QWidget *w : std::initializer_list<QWidget *>{QmBtnAccCreate, QmBtnAccDel, QmBtnEditAccName,
                                                                QmBtnGoTable2, QmBtnAccUpdate, QmBtnAccDefault})
                w->setVisible(enabled);
        // Shown only while an upgrade holds the account page; progress of a backup or restore is
        // written to the same label and bar but stays out of sight.
        QmLabelAccUpdate->setVisible(!enabled && page == TabSheetAccount);
        ProgressBarAccUpdate->setVisible(!enabled && page == TabSheetAccount);
    }
}
