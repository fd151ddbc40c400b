// The login wizard against the real larksrv on loopback: a data folder made
// by --init, the wizard driven offscreen.

#include "support/TestPaths.h"
#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/SysPublicFx.h"
#include "core/SysDataFx.h"
#include "core/QmVCLUtils.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "shell/QmClientSetFr.h"
#include "shell/QmServerFile.h"
#include "shell/SysLoginData.h"
#include "shell/SysLoginFr.h"
#include "shell/SysWelcomeFr.h"
#include "support/LarkServerProcess.h"
#include "support/ServerSuite.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Created on the first call and kept until the process ends, so all suites share one application.
// argc and argv are static because the application object needs them for as long as it lives.
ui::Application *testApp()
{
    static int argc = 1;
    static char name[] = "test_shell";
    static char *argv[] = {name, nullptr};
    static ui::Application *app = new ui::Application(argc, argv);
    return app;
}

// Polls about every 20 ms while running the event loop, so timers and queued calls make progress.
// The condition is evaluated once more at the end, so one that came true during the last wait
// still counts; it may be called many times and must not have side effects.
bool waitUntil(const std::function<bool()> &condition, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

// True when Text is the message of Key, whether or not the message table is
// loaded (after a first login it comes from the server).
bool isMessage(const QString &text, const char *key)
{
    // Only the wording before the first % placeholder is compared, since the rest is filled in at
    // run time: a pattern such as "Version %s is too new" would be matched by its first word. A
    // key whose text began with % would match anything, so the keys used here need fixed wording
    // in front.
    const QString pattern = GetLangText(QString::fromLatin1(key)).trimmed();
    return text.trimmed().startsWith(pattern.section(QStringLiteral("%"), 0, 0));
}

} // namespace

// The server, the public state and the data module are shared by the whole suite, while each test
// gets its own program folder, ini file, server file and form. Changes to database rows therefore
// outlive a test: a test must put back what others rely on, or delete its own rows before it
// inserts them.
class SysLoginTest : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The application comes first because what follows may need its event loop, and the data
        // module is created once the public state is initialised.
        testApp();
        startSuiteServer();
        QmApplicationInitialize();
        SysPublicInitialize();
        sysData = new TSysData;
    }

    static void TearDownTestSuite()
    {
        SysPublicFinalize();
        delete sysData;
        sysData = nullptr;
        // The server stops last, after the data module that talks to it is gone.
        stopSuiteServer();
    }

    void SetUp() override
    {
        // A port of 0 means there is no server. The fatal assertion in SetUp keeps the test body
        // from running at all.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        prog = std::make_unique<QTemporaryDir>();
        MyLocale.AppPath = prog->path() + u'/';
        MyLocale.TempPath = prog->filePath(QStringLiteral("Temp")) + u'/';
        LocalIni = std::make_unique<io::IniFile>(prog->filePath(QStringLiteral("lark.Ini")));
        boxes.clear();
        // The terminated flag belongs to the process, and the tests with three wrong passwords set
        // it. Without this reset they would affect whichever test comes next.
        ui::clearTerminated();
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes.append(r.text.trimmed());
            return (r.flags & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
        // The file's base name is what the server list shows and what becomes MyLocale.HostAlias,
        // so the Chinese name runs through both. The stored entries are host, channel name, port
        // and a fourth one left empty here.
        serverFile = prog->filePath(QStringLiteral("本机.cfg"));
        SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                    QString::number(port), QString()});
        form = CreateForm(new TSysLogin);
    }

    void TearDown() override
    {
        // Tests may replace the form or set it to null; whatever the pointer holds now belongs to
        // the fixture. The form is deleted while the ini file and message handler are still in
        // place.
        delete form;
        ui::setMessageBoxHandler(previousBox);
        LocalIni.reset();
    }

    // Connects through the server file and lands on the account page.
    void connect()
    {
        // The list is loaded again on each call, so a test can rewrite the server file and then
        // simply connect. The item is found by the file's absolute path, held as its data.
        form->LoadServerList();
        form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findData(QFileInfo(serverFile).absoluteFilePath()));
        form->QmBtnConnectClick(form->QmBtnConnect);
        // This assertion leaves only the helper: the calling test goes on after the failure has
        // been recorded.
        ASSERT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    }

    // Calls the button's handler directly, so an exception reaches the test instead of the event
    // loop. The form's result is not reset here: a test that logs in twice must call setResult(0)
    // in between, or it would read the earlier Accepted.
    void login(const QString &user, const QString &password)
    {
        form->DBLookupUserID->setEditText(user);
        form->DBEditKey->setText(password);
        form->QmBtnLoginClick(form->QmBtnLogin);
    }

    // Account options and rows changed through the data service of a SYSTEM session.
    void exec(const QString &sql)
    {
        ExecSQL(sql);
    }

    void setOption(const QString &name, const QString &value)
    {
        // Both texts are pasted in without escaping, so they must not contain quotes. The table
        // name carries no database, so the session's own account set is changed, and a login must
        // have come first. An option without a row stays absent, as this is an UPDATE.
        exec(QStringLiteral("UPDATE QmAccountOption SET OptionValue='%1' WHERE OptionName='%2' AND zdrbh=''").arg(value, name));
    }

    // One data module for the suite; a test that replaces its hooks has to put the old ones back.
    static inline TSysData *sysData = nullptr;
    std::unique_ptr<QTemporaryDir> prog;
    QString serverFile;
    TSysLogin *form = nullptr;
    // Collects the texts of all boxes of a test in order. Tests that count boxes per step clear it
    // before the step.
    QStringList boxes;
    ui::MessageBoxHandler previousBox;
};

TEST_F(SysLoginTest, ConnectsListsAndLogsInWithTheSessionFilled)
{
    connect();
    // Reads as an implication: if IsServer is set, the backup button must be shown. With IsServer
    // false, nothing is demanded of the button.
    EXPECT_FALSE(form->IsServer && !form->QmBtnBackup->isVisibleTo(form));
    EXPECT_EQ(form->DBLookupAccount->currentData().toString(), QStringLiteral("LarkData"));
    // Before login the user list names the users only.
    QStringList fields;
    for (const db::FieldDef &f : form->SqlUserInfo.fields)
        fields << f.name;
    // The comparison is exact, so an additional column, such as one holding a password, would fail
    // it.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("IsStop")}));
    EXPECT_EQ(form->DBLookupUserID->currentText(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(MyLocale.HostName, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(MyLocale.HostAlias, QStringLiteral("本机"));

    // Lower case and blanks are deliberate: the user is found regardless of case, and a password
    // of spaces is accepted for the user who has an empty one. The session then carries the
    // server's spelling, SYSTEM, while the ini file keeps the name as typed.
    login(QStringLiteral("system"), QStringLiteral("  "));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(MyLocale.AccountDataBase, QStringLiteral("LarkData"));
    EXPECT_EQ(MyLocale.LoginUserID, QStringLiteral("SYSTEM"));
    EXPECT_EQ(MyLocale.LoginUserName, QStringLiteral("系统管理员"));
    EXPECT_EQ(MyLocale.AccountName, QStringLiteral("演示帐套"));
    EXPECT_EQ(MyLocale.AccountVersion, QStringLiteral("2019-12-10"));
    EXPECT_EQ(QmApplication->SysBaseCkbh, QStringLiteral("CK01"));
    EXPECT_TRUE(QDir(MyLocale.AccountCachePath + QStringLiteral("ReportStyle")).exists());
    EXPECT_TRUE(QDir(MyLocale.TempPath + QStringLiteral("AccMaster")).exists());
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("LarkData.LoginUser")), QStringLiteral("system"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

TEST_F(SysLoginTest, ThirdWrongPasswordEndsTheProgram)
{
    connect();
    // The first two failures are ordinary errors for the caller to show, without a box and without
    // ending the program.
    EXPECT_ANY_THROW(login(QStringLiteral("SYSTEM"), QStringLiteral("wrong1")));
    EXPECT_ANY_THROW(login(QStringLiteral("SYSTEM"), QStringLiteral("wrong2")));
    EXPECT_FALSE(ui::terminated());
    EXPECT_TRUE(boxes.isEmpty());
    // The third failure shows its own box, so it leaves by EAbort, the exception that is not
    // reported a second time.
    EXPECT_THROW(login(QStringLiteral("SYSTEM"), QStringLiteral("wrong3")), ui::EAbort);
    EXPECT_EQ(form->LoginErrorCount, 3);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(isMessage(boxes[0], "SysLogin_ValidPassword2")) << boxes[0].toStdString();
    EXPECT_TRUE(ui::terminated());
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // The password is never kept on disk.
    QFile ini(LocalIni->fileName());
    // The ini file may not exist if nothing has been written, and then there is nothing to search.
    if (ini.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(ini.readAll().contains("wrong"));
    }
}

// In the modal run the program has: a wrong password is told in the
// session's language, and the third one ends the run at once.
TEST_F(SysLoginTest, ThirdWrongPasswordEndsTheModalRun)
{
    // Loads the message table of the build, so that the error text can be compared with a Chinese
    // word below.
    ASSERT_TRUE(LoadMessageCache((larktest::binaryDir() + QStringLiteral("/app/Resource/QmMessages.cds"))));
    QStringList errors;
    bool stillOpen = false;
    // Queued before ShowModal, so it runs inside the modal loop as a user's actions would. Called
    // directly, the logins would take place before the modal run had begun.
    QTimer::singleShot(0, form, [&] {
        connect();
        for (const char *password : {"wrong1", "wrong2", "wrong3"}) {
            // The exceptions are caught here because they must not pass through the Qt event loop
            // that called this function.
            try {
                login(QStringLiteral("SYSTEM"), QString::fromLatin1(password));
            } catch (const std::exception &e) {
                errors << QString::fromUtf8(e.what());
            }
        }
        // Only a window that stayed open is still there to be closed.
        QTimer::singleShot(500, form, [&] {
            // Keeps the test from hanging: a window still open half a second later is closed with
            // Accepted, which makes the checks below fail. If the run has already ended, this
            // timer is still pending with references to local variables; TearDown deletes the
            // form, its context, before events are processed again, which cancels it.
            stillOpen = form->isVisible();
            form->done(QDialog::Accepted);
        });
    });
    const int result = form->ShowModal();
    EXPECT_FALSE(stillOpen);
    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_TRUE(ui::terminated());
    ASSERT_GE(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("密码"))) << errors[0].toStdString();
}

TEST_F(SysLoginTest, UnknownUserAndMissingAccountSet)
{
    connect();
    // The server refuses a user it does not know, before the user row is read.
    EXPECT_ANY_THROW(login(QStringLiteral("NOBODY"), QString()));
    // Index -1 means that no account set is chosen. The login must then return without an
    // exception and without being accepted.
    form->DBLookupAccount->setCurrentIndex(-1);
    login(QStringLiteral("SYSTEM"), QString());
    EXPECT_NE(form->result(), QDialog::Accepted);
    // MyLocale is shared by the tests, so the empty name also means that no database from an
    // earlier test's login is left in the session.
    EXPECT_EQ(MyLocale.AccountDataBase, QString());
}

TEST_F(SysLoginTest, GuestLoginByRightClick)
{
    connect();
    form->DBEditKey->setText(QString());
    // The click below is delivered as an event, so an exception does not come back to the test.
    // The handler stores its text in boxes, which the failure message prints.
    ui::Application::instance()->setExceptionHandler([this](const std::exception_ptr &e) {
        boxes.append(ui::exceptionText(e));
    });
    QTest::mouseClick(form->QmBtnLogin, Qt::RightButton);
    EXPECT_TRUE(MyLocale.ComputerName.endsWith(QStringLiteral(".Guest"))) << MyLocale.ComputerName.toStdString();
    EXPECT_EQ(form->result(), QDialog::Accepted) << boxes.join(u'|').toStdString();
    // An ordinary login in the same form must take the suffix away again, or a guest login would
    // mark every later session.
    login(QStringLiteral("SYSTEM"), QString());
    EXPECT_FALSE(MyLocale.ComputerName.endsWith(QStringLiteral(".Guest")));
}

TEST_F(SysLoginTest, AccountVersionAndUpgradeState)
{
    connect();
    login(QStringLiteral("SYSTEM"), QString());
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // Each row sets the version and the upgrade state and names the expected message. Against the
    // program's 2019-12-10, the set from 2030 is too new and raises; the one from 2018 is too old
    // and gets a box; "abc" is treated like an old version; an equal version with state 1 is
    // refused for the state alone.
    const struct
    {
        const char *option;
        const char *state;
        const char *message;
        bool raises;
    } rows[] = {
        {"2030-01-01", "0", "Syslogin_ValidVer01", true},
        {"2018-06-01", "0", "Syslogin_ValidVer02", false},
        {"abc", "0", "Syslogin_ValidVer02", false},
        {"2019-12-10", "1", "SysLogin04", false},
    };
    for (const auto &r : rows) {
        // The options are written through the data service, so a refused login in the previous
        // round must leave a session that can still write.
        setOption(QStringLiteral("SysVersion"), QString::fromLatin1(r.option));
        setOption(QStringLiteral("QmDatabaseUpdateState"), QString::fromLatin1(r.state));
        // The form still holds the result of an earlier login; without the reset, the check at the
        // end of the round would see that Accepted.
        form->setResult(0);
        boxes.clear();
        if (r.raises) {
            try {
                login(QStringLiteral("SYSTEM"), QString());
                // Reached only if the login did not raise, which is itself the failure.
                ADD_FAILURE() << r.option;
            } catch (const ui::Exception &e) {
                EXPECT_TRUE(isMessage(e.message(), r.message)) << r.option << e.message().toStdString();
            }
        } else {
            login(QStringLiteral("SYSTEM"), QString());
            ASSERT_EQ(boxes.size(), 1) << r.option;
            EXPECT_TRUE(isMessage(boxes[0], r.message)) << r.option << boxes[0].toStdString();
        }
        EXPECT_NE(form->result(), QDialog::Accepted) << r.option;
    }
    // Puts the values back, as the following tests log in to the same set, and shows that the
    // login is accepted again once both are right.
    setOption(QStringLiteral("SysVersion"), QStringLiteral("2019-12-10"));
    setOption(QStringLiteral("QmDatabaseUpdateState"), QStringLiteral("0"));
    login(QStringLiteral("SYSTEM"), QString());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SysLoginTest, RestrictionsAndOrganisationAreCopied)
{
    connect();
    login(QStringLiteral("SYSTEM"), QString());
    // Rows from an earlier run would make the inserts fail or mix with the new values, so they are
    // removed first.
    exec(QStringLiteral("DELETE FROM UserInfo WHERE UserID='U1'"));
    exec(QStringLiteral("DELETE FROM CkType WHERE Key_ IN ('CK02','CK03')"));
    // Builds a small tree: CK03, of type 13, is the parent of CK02, of type 11. The parent values
    // checked at the end come from this link.
    exec(QStringLiteral("INSERT INTO CkType (Key_, Text, Parent, CkType, BillNoType) VALUES ('CK03', N'华东', 'O_', 13, '')"));
    exec(QStringLiteral("INSERT INTO CkType (Key_, Text, Parent, CkType, BillNoType) VALUES ('CK02', N'一店', 'CK03', 11, '7')"));
    exec(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord, J_FkLos, RgCkbh1, RgCkbh2, RgViewAllInven, "
                        "RgAreaType_Kh, RgLbtype_Gys, RgTaxType, RgDiscountMin) VALUES ('U1', N'店员', "
                        "'D41D8CD98F00B204E9800998ECF8427E', 0.5, 'CK02;CK01', 'CK02;CK01', 0, 'A1', 'G1', 2, 80)"));
    exec(QStringLiteral("DELETE FROM QmMessages WHERE ObjID='ItemTypeCk_Type'"));
    exec(QStringLiteral("INSERT INTO QmMessages (ObjID, ObjC2052) VALUES ('ItemTypeCk_Type', N'仓库;门店;分部')"));
    // A change of user: the main window's caption names the organisation.
    QWidget mainWindow;
    SetApplicationMainForm(&mainWindow);
    SetApplicationTitle(QStringLiteral("Lark"));
    // The list of users was fetched before U1 was inserted, so it is loaded again before U1 logs
    // in.
    form->LoadAccountList(QStringLiteral("LarkData"));
    form->setResult(0);
    login(QStringLiteral("U1"), QString());
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // With the list CK02;CK01 the caption has the word for the type but no name. Once RgCkbh1 is
    // the single CK02, it names the organisation 一店.
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Lark [门店:]"));
    QmApplication->RgCkbh1.clear();
    // Only a manager changes a user's rights.
    login(QStringLiteral("SYSTEM"), QString());
    exec(QStringLiteral("UPDATE UserInfo SET RgCkbh1='CK02' WHERE UserID='U1'"));
    form->setResult(0);
    login(QStringLiteral("U1"), QString());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Lark [门店:一店]"));
    EXPECT_EQ(QmApplication->RgCkbh2, QStringLiteral("CK02;CK01"));
    form->setResult(0);
    login(QStringLiteral("SYSTEM"), QString());
    exec(QStringLiteral("UPDATE UserInfo SET RgCkbh1='CK02;CK01' WHERE UserID='U1'"));
    form->setResult(0);
    login(QStringLiteral("U1"), QString());
    // mainWindow is a local variable, so the program must forget it before the test returns.
    SetApplicationMainForm(nullptr);
    const TQmApplication &app = *QmApplication;
    // Here RgCkbh2 repeats RgCkbh1 and comes out empty. In the login before, with RgCkbh1 cut down
    // to CK02, the two differed and RgCkbh2 kept its list.
    EXPECT_EQ(QmApplication->RgCkbh1, QStringLiteral("CK02;CK01"));
    EXPECT_EQ(QmApplication->RgCkbh2, QString());
    EXPECT_DOUBLE_EQ(app.RgJ_fkLos, 0.5);
    EXPECT_FALSE(app.RgViewAllInven);
    EXPECT_EQ(app.RgAreaType_Kh, QStringLiteral("A1"));
    EXPECT_EQ(app.RgLbtype_Gys, QStringLiteral("G1"));
    EXPECT_EQ(app.RgTaxType, 2);
    EXPECT_EQ(app.RgDiscountMin, 80);
    // The insert gave no value for this column, and -1 is what the program holds for it.
    EXPECT_EQ(app.RgHpCalcType, -1);
    // RgCkbh1 lists two organisations, and the first one supplies these values: CK02 has type 11,
    // number type 7 and parent CK03, whose type is 13.
    EXPECT_EQ(app.RgCkType, 11);
    EXPECT_EQ(app.RgCkBillNoType, 7);
    EXPECT_EQ(LoginRgTexts.RgCkParent, QStringLiteral("CK03"));
    EXPECT_EQ(app.RgCkParentType, 13);
    EXPECT_EQ(MyLocale.LoginUserName, QStringLiteral("店员"));
}

TEST_F(SysLoginTest, BadServersLeaveTheWizardUsable)
{
    // A corrupt file, a file with a bad port and a port nobody listens on.
    const QString bad = prog->filePath(QStringLiteral("坏.cfg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text where the loader expects compressed data, so reading the file itself has to fail.
    f.write("not a zlib stream");
    f.close();
    const QString noPort = prog->filePath(QStringLiteral("noport.cfg"));
    SaveServerFile(noPort, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"), QStringLiteral("x"), QString()});
    const QString closed = prog->filePath(QStringLiteral("closed.cfg"));
    SaveServerFile(closed, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"), QStringLiteral("1"), QString()});
    form->LoadServerList();
    // A marker value: if the handler touched the session before it had checked the server file,
    // this text would be gone.
    MyLocale.Company = QStringLiteral("before");
    for (const QString &file : {bad, noPort}) {
        form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findData(QFileInfo(file).absoluteFilePath()));
        EXPECT_THROW(form->QmBtnConnectClick(form->QmBtnConnect), ui::Exception) << file.toStdString();
        // Nothing of the session changed.
        EXPECT_EQ(MyLocale.Company, QStringLiteral("before"));
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    }
    form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findData(QFileInfo(closed).absoluteFilePath()));
    // This file is well formed, so the attempt gets as far as the network. The exception may come
    // from the connection code, hence the looser expectation than in the loop.
    EXPECT_ANY_THROW(form->QmBtnConnectClick(form->QmBtnConnect));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    // The wizard still connects to a good server afterwards.
    connect();
}

TEST_F(SysLoginTest, NoServerFileShowsLoopbackAndRemembersTheServer)
{
    // With no server file in the program folder, the form has to offer the loopback address by
    // itself.
    QFile::remove(serverFile);
    form->show();
    EXPECT_EQ(form->DBLookupServer->currentText(), QStringLiteral("127.0.0.1"));
    form->hide();

    // A remembered server connects by itself after the show.
    SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                QString::number(port), QString()});
    // The remembered name is the base name of the server file, as the list shows it.
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("本机"));
    // A new form stands for a new start of the program, where the remembered name is read.
    delete form;
    form = CreateForm(new TSysLogin);
    form->show();
    EXPECT_TRUE(form->DBCheckBoxQmSaveLastServer->isChecked());
    // The connection follows the show and is not finished when show() returns, so the page has to
    // be waited for.
    ASSERT_TRUE(waitUntil([this] { return form->PageControl1->currentWidget() == form->TabSheet2; }))
        << boxes.join(u'|').toStdString();
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("LastHostName")), QStringLiteral("本机"));
    form->DBEditKey->setText(QString());
    QTest::mouseClick(form->QmBtnLogin, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([this] { return form->result() == QDialog::Accepted; }));
    EXPECT_FALSE(form->isVisible());

    // "Win" is never remembered.
    delete form;
    form = CreateForm(new TSysLogin);
    form->LoadServerList();
    form->DBCheckBoxQmSaveLastServer->setChecked(true);
    // Written in lower case, so the exception made for "Win" must not depend on case. The box to
    // remember the server is ticked, yet the ini file must still hold the earlier name.
    form->DBLookupServer->setEditText(QStringLiteral("win"));
    EXPECT_ANY_THROW(form->QmBtnConnectClick(form->QmBtnConnect));
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("x")),
              QStringLiteral("本机"));
}

// The session's server came from a file the list does not hold (as a
// scripted start writes one); the change of user's login connects to it
// again, not to the default port of the name the box shows.
TEST_F(SysLoginTest, ChangeOfUserConnectsToTheServerOfTheSession)
{
    QFile::remove(serverFile);
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("session.cfg"));
    SaveServerFile(file, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"), QString::number(port),
                          QString()});
    form->LoadServerList();
    // The item shows just an address, while its data is the path of a file outside the program
    // folder. A new form's list cannot find that file by itself, which is the situation under
    // test.
    form->DBLookupServer->addItem(QStringLiteral("127.0.0.1"), file);
    form->DBLookupServer->setCurrentIndex(form->DBLookupServer->count() - 1);
    form->QmBtnConnectClick(form->QmBtnConnect);
    login(QStringLiteral("SYSTEM"), QString());
    ASSERT_EQ(form->result(), QDialog::Accepted);
    delete form;
    // If a check failed before the new form exists, TearDown would otherwise delete the old one
    // twice.
    form = nullptr;

    QWidget main;
    SetApplicationMainForm(&main);
    // Runs on every way out of the test, including a failed assertion. As it is declared after
    // main, it is destroyed first, so the program does not keep a pointer to a dead window.
    const auto noMain = qScopeGuard([] { SetApplicationMainForm(nullptr); });
    form = CreateForm(new TSysLogin);
    form->show();
    EXPECT_EQ(form->DBLookupServer->currentText(), QStringLiteral("127.0.0.1"));
    form->QmBtnConnectClick(form->QmBtnConnect);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2) << boxes.join(u'|').toStdString();
    // The port is the proof: the address shown is the same for any local server, so only the
    // suite's port tells that the session's file was used again.
    EXPECT_EQ(SysData->RODataSnapConnection.Channel()->targetPort(), port);
    login(QStringLiteral("SYSTEM"), QString());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    form->hide();
}

TEST_F(SysLoginTest, SettingsDialogNamesAndRewritesServerFiles)
{
    QFile::remove(serverFile);
    form->LoadServerList();
    // Plays the user of the settings dialog: fills the fields, runs the show handler and presses
    // OK, then returns the result as a modal run would. A channel below 0 leaves the dialog's
    // channel as it is.
    const auto fill = [](TQmClientSet *d, const QString &host, const QString &code, int channel) {
        d->DBComboBoxHostName->setEditText(host);
        d->DBEditQmCode->setText(code);
        if (channel >= 0) {
            d->DBComboBoxChannel->setCurrentIndex(channel);
            // Setting the index in code is not the same as a user closing the list, so the handler
            // is called by hand. The test types no port, yet 8029 is expected in the saved file.
            d->DBComboBoxChannelCloseUp(d->DBComboBoxChannel);
        }
        d->FormShow(d);
        d->QmBtnOkClick(d->QmBtnOk);
        return d->result();
    };
    // Two hosts without an account code: named after the first host.
    form->ShowClientSet = [&](TQmClientSet *d) { return fill(d, QStringLiteral("10.0.0.1; 10.0.0.2"), QString(), 3); };
    form->DBLookupServer->setEditText(QString());
    // One handler serves adding and editing; the menu item passed in tells it which is meant.
    form->NItemAddClick(form->NItemAdd);
    const QString byHost = prog->filePath(QStringLiteral("10.0.0.1.cfg"));
    // The host list is stored as typed, with its blank, while the file takes its name from the
    // part before the semicolon, 10.0.0.1.
    EXPECT_EQ(LoadServerFile(byHost), (QStringList{QStringLiteral("10.0.0.1; 10.0.0.2"), QStringLiteral("ROIndyHTTPChannel"),
                                                   QStringLiteral("8029"), QString()}));
    EXPECT_EQ(form->SelectedServerFile(), QFileInfo(byHost).absoluteFilePath());

    // Editing extends the host list in the same file.
    form->ShowClientSet = [&](TQmClientSet *d) {
        EXPECT_EQ(d->DBNUmberEditPort->value(), 8029);
        return fill(d, QStringLiteral("10.0.0.1;10.0.0.3"), QString(), -1);
    };
    form->NItemAddClick(form->NItemEdit);
    EXPECT_EQ(LoadServerFile(byHost).value(0), QStringLiteral("10.0.0.1;10.0.0.3"));

    // An account code names the file, and cannot lead it out of the folder.
    form->ShowClientSet = [&](TQmClientSet *d) { return fill(d, QStringLiteral("h"), QStringLiteral("../acme"), -1); };
    form->DBLookupServer->setEditText(QString());
    form->NItemAddClick(form->NItemAdd);
    // Two dots and the slash each become an underscore, so ../acme turns into ___acme and stays in
    // the program folder.
    EXPECT_TRUE(QFileInfo::exists(prog->filePath(QStringLiteral("___acme.cfg"))));
    // One file for the host and one for the code: the edit in between did not create a third.
    EXPECT_EQ(QDir(prog->path()).entryList({QStringLiteral("*.cfg")}).size(), 2);

    // Export, import, delete.
    QTemporaryDir other;
    form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findText(QStringLiteral("10.0.0.1")));
    // The chosen name has no extension; the export adds .cfg, as the next lines open copy.cfg.
    form->AskExportFile = [&](const QString &) { return other.filePath(QStringLiteral("copy")); };
    form->NItemExportClick(form->NItemExport);
    QFile exported(other.filePath(QStringLiteral("copy.cfg"))), original(byHost);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // The export must be a byte for byte copy, not a file written anew from its entries.
    EXPECT_EQ(exported.readAll(), original.readAll());
    form->AskImportFile = [&] { return other.filePath(QStringLiteral("copy.cfg")); };
    form->NItemImportClick(form->NItemImport);
    EXPECT_TRUE(QFileInfo::exists(prog->filePath(QStringLiteral("copy.cfg"))));
    form->AskImportFile = [&] { return other.filePath(QStringLiteral("copy.txt")); };
    form->NItemImportClick(form->NItemImport);
    EXPECT_FALSE(QFileInfo::exists(prog->filePath(QStringLiteral("copy.txt"))));
    form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findText(QStringLiteral("copy")));
    form->NItemDeleClick(form->NItemDele);
    EXPECT_FALSE(QFileInfo::exists(prog->filePath(QStringLiteral("copy.cfg"))));
    // boxes is not cleared in this test, so the one box is the question before the deletion,
    // answered Yes by the fixture. Adding, editing, exporting and importing showed none.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(isMessage(boxes[0], "Syslogin_ServerDelete1")) << boxes[0].toStdString();
}

TEST_F(SysLoginTest, AccountSetPreselectionAndHiddenSet)
{
    connect();
    login(QStringLiteral("SYSTEM"), QString());
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // Pastes the rest of the statement, so each call has to bring its own WHERE, or all rows of
    // the catalogue would change.
    const auto catalogue = [this](const QString &sql) { exec(QStringLiteral("UPDATE AccMaster.dbo.AccountInfo ") + sql); };
    // Catalogue rows without a database of their own.
    exec(QStringLiteral("DELETE FROM AccMaster.dbo.AccountInfo WHERE DataName IN ('Other1','Other2','Hidden1')"));
    // Each text fills the first four columns: database name, shown name, remark and default mark.
    // A remark that is not empty keeps a set out of the list, so at first only Other1 is visible
    // beside the demo set.
    for (const char *row : {"'Other1', N'一', '', 0", "'Other2', N'二', 'x', 0", "'Hidden1', N'隐', N'停用', 0"})
        exec(QStringLiteral("INSERT INTO AccMaster.dbo.AccountInfo SELECT %1, '', '', '', '', GETDATE(), 0, NULL, NEWID()")
                 .arg(QString::fromUtf8(row)));
    // The users of a set whose database is missing cannot be listed; the
    // choice stays and the wizard goes on.
    const auto load = [this](const QString &preferred) {
        try {
            form->LoadAccountList(preferred);
        } catch (const std::exception &) {
        }
        return form->DBLookupAccount->currentData().toString();
    };
    catalogue(QStringLiteral("SET UserCheck = 1 WHERE DataName = 'Other1'"));
    // Other1 carries the default mark, yet the demo set is chosen as long as it is visible and no
    // other set is asked for.
    EXPECT_EQ(load(QString()), QStringLiteral("LarkData"));
    EXPECT_EQ(load(QStringLiteral("Other1")), QStringLiteral("Other1"));
    EXPECT_EQ(form->DBLookupAccount->findData(QStringLiteral("Hidden1")), -1);
    // Naming a hidden set here lifts the hiding for it; just before, Hidden1 was not in the list
    // at all.
    form->HideAccName = QStringLiteral("Hidden1");
    EXPECT_EQ(load(QStringLiteral("Hidden1")), QStringLiteral("Hidden1"));
    form->HideAccName.clear();

    // Without the demo set: the default one, then the only one, else none.
    catalogue(QStringLiteral("SET Acremark = N'x' WHERE DataName = 'LarkData'"));
    catalogue(QStringLiteral("SET Acremark = '' WHERE DataName = 'Other2'"));
    // LarkData is now hidden while Other1 and Other2 are visible; of these two, Other1 has the
    // default mark.
    EXPECT_EQ(load(QString()), QStringLiteral("Other1"));
    catalogue(QStringLiteral("SET UserCheck = 0 WHERE DataName = 'Other1'"));
    // Two sets are visible and neither is the default, so the program does not guess and leaves
    // the choice empty.
    EXPECT_EQ(load(QString()), QString());
    catalogue(QStringLiteral("SET Acremark = N'x' WHERE DataName = 'Other2'"));
    // With Other2 hidden again, Other1 is the only one left and is chosen without a default mark.
    EXPECT_EQ(load(QString()), QStringLiteral("Other1"));

    // The catalogue belongs to the suite's server, so the demo set is made visible again and the
    // three extra rows are removed.
    catalogue(QStringLiteral("SET Acremark = '' WHERE DataName = 'LarkData'"));
    exec(QStringLiteral("DELETE FROM AccMaster.dbo.AccountInfo WHERE DataName IN ('Other1','Other2','Hidden1')"));
    EXPECT_EQ(load(QString()), QStringLiteral("LarkData"));
}

TEST_F(SysLoginTest, DroppedConnectionDuringLoginKeepsTheWizard)
{
    // A server of its own, stopped between the account page and the login.
    larktest::LarkServerProcess srv;
    const QString error = srv.initAndStart();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                QString::number(srv.tcpPort()), QString()});
    // The data module offers to connect again once a server is chosen; the
    // answer No ends the program as it does everywhere else.
    int dataModuleTerminate = 0;
    QStringList questions;
    // A copy of all hooks, since the data module lives on after this test and the replacement
    // refers to local variables.
    const TSysData::Hooks previous = sysData->hooks;
    sysData->hooks.Terminate = [&] { ++dataModuleTerminate; };
    // The data module's question to connect again is answered No.
    const ui::MessageBoxHandler fixtureBox = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        // Anything but a Yes/No question goes to the fixture's handler, which is the value
        // returned by the very call that installs this one. It has been set by the time a box can
        // be shown, because nothing shows one during that call.
        if ((r.flags & 0xF) != ui::MB_YESNO)
            return fixtureBox(r);
        questions << r.text.trimmed();
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type requires.
        return int(ui::IDNO);
    });
    connect();
    srv.stop();

    EXPECT_ANY_THROW(login(QStringLiteral("SYSTEM"), QString()));
    // The lost connection counts as one failed attempt, so two more would still be allowed before
    // the program ends.
    EXPECT_EQ(form->LoginErrorCount, 1);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    // The user name is written to the ini file on success only; the ini file is new for each test,
    // so an empty value means nothing was written.
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("LarkData.LoginUser")), QString());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(isMessage(questions[0], "SysData_ConnecFail01")) << questions[0].toStdString();
    EXPECT_EQ(dataModuleTerminate, 1);
    // Hooks and handler are put back before the next connection, so from here on questions are
    // answered Yes again.
    sysData->hooks = previous;
    ui::setMessageBoxHandler(fixtureBox);

    // Back to the suite's server: the same wizard logs in.
    SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                QString::number(port), QString()});
    // Returns to the server page; connect() then chooses the rewritten file with the suite's port.
    form->QmBtnLinkClick(form->QmBtnLink);
    connect();
    login(QStringLiteral("SYSTEM"), QString());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SysLoginTest, HiddenKeys)
{
    // Ctrl+F1 on the server page: the "Win" server of the program folder,
    // connected at once and never remembered.
    SaveServerFile(prog->filePath(QStringLiteral("Win.inc")),
                   {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"), QString::number(port), QString()});
    form->LoadServerList();
    form->DBCheckBoxQmSaveLastServer->setChecked(true);
    // The form reacts to the release of the key, so no press is sent.
    QTest::keyRelease(form, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(form->DBLookupServer->currentText(), QStringLiteral("Win"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    // The default x tells a missing entry from an empty one: the expected empty text means that
    // the entry exists and holds no name, although the box to remember the server is ticked.
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("x")), QString());
    // F1 alone does nothing; F9 shows the manager button on the server machine.
    form->QmBtnLinkClick(form->QmBtnLink);
    QTest::keyRelease(form, Qt::Key_F1);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    ASSERT_TRUE(form->IsServer);
    ASSERT_NE(form->QmBtnManager, nullptr);
    // isHidden looks at the button's own flag, so it gives an answer although the form is never
    // shown in this test.
    EXPECT_TRUE(form->QmBtnManager->isHidden());
    QTest::keyRelease(form, Qt::Key_F9);
    EXPECT_FALSE(form->QmBtnManager->isHidden());
}

// Enter in the server box moves on to the connect button and never reaches
// the exit button; Tab walks the server page as it is laid out.
TEST_F(SysLoginTest, EnterInTheServerBoxAndTheTabOrder)
{
    form->show();
    QApplication::setActiveWindow(form);
    // Focus is reported for the active window only, so the test cannot go on before the form is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->DBLookupServer->setFocus();
    QTest::keyClick(form->DBLookupServer, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ui::terminated());
    EXPECT_EQ(QApplication::focusWidget(), form->QmBtnConnect);

    QStringList order;
    QWidget *w = form->DBLookupServer;
    // Collects up to seven stops. The focus chain is a ring, so the count is what ends the walk.
    // Widgets that are hidden, not reachable by Tab or without an object name, such as the inner
    // parts of a compound control, are passed over.
    for (int i = 0; i < 7 && w; ++i, w = w->nextInFocusChain()) {
        while (w && (!w->isVisibleTo(form) || !(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty()))
            w = w->nextInFocusChain();
        if (w)
            order << w->objectName();
    }
    const QStringList expected{QStringLiteral("DBLookupServer"), QStringLiteral("DBCheckBoxQmSaveLastServer"),
                               QStringLiteral("DBComboBoxLanguage")};
    // The first three stops are fixed exactly; for the buttons only their order counts, with the
    // exit button directly after the connect button.
    EXPECT_EQ(order.mid(0, 3), expected) << order.join(u' ').toStdString();
    const qsizetype connect = order.indexOf(QStringLiteral("QmBtnConnect"));
    EXPECT_GT(connect, order.indexOf(QStringLiteral("QmBtnAdvance")));
    EXPECT_EQ(order.indexOf(QStringLiteral("QmBtnClose1")), connect + 1) << order.join(u' ').toStdString();
    form->hide();
}

// Before any connection the login speaks English from the caption table the
// build generates, without a word about a missing file.
TEST_F(SysLoginTest, EnglishFromTheGeneratedCaptionTable)
{
    ASSERT_TRUE(QDir().mkpath(prog->filePath(QStringLiteral("Resource"))));
    ASSERT_TRUE(QFile::copy((larktest::binaryDir() + QStringLiteral("/app/Resource/QmFormData.cds")),
                            prog->filePath(QStringLiteral("Resource/QmFormData.cds"))));
    // Captions are cached for the whole process. Without the reset, entries loaded by an earlier
    // test could hide the table just copied.
    ResetFormDataCache();
    // The items carry language numbers as their data; 1033 is English, and 2052 further down
    // brings the Chinese captions back.
    const int english = form->DBComboBoxLanguage->findData(1033);
    ASSERT_GE(english, 0);
    form->DBComboBoxLanguage->setCurrentIndex(english);
    // Choosing an item in code does not stand for the user's choice, so the handler that applies
    // the captions is called by hand.
    form->DBComboBoxLanguageChange(form->DBComboBoxLanguage);
    EXPECT_EQ(form->QmBtnConnect->text(), QStringLiteral("&Next (connect)"));
    EXPECT_EQ(form->QmBtnClose1->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(boxes, QStringList());
    // Connected to the server but not yet to an account set: the same table.
    connect();
    form->DBComboBoxLanguageChange(form->DBComboBoxLanguage);
    EXPECT_EQ(form->QmBtnLogin->text(), QStringLiteral("&Next (log in)"));
    EXPECT_EQ(boxes, QStringList());
    form->DBComboBoxLanguage->setCurrentIndex(form->DBComboBoxLanguage->findData(2052));
    form->DBComboBoxLanguageChange(form->DBComboBoxLanguage);
    EXPECT_EQ(form->QmBtnConnect->text(), QStringLiteral("&N下一步(进入服务器)"));
    // Drops the entries read from this test's folder, which is about to be deleted, so that later
    // tests start without them.
    ResetFormDataCache();
}

// The splash comes up with the login's first show, over it, only at the
// program's start, and a failed connection closes it.
TEST_F(SysLoginTest, TheSplashComesUpOverTheLogin)
{
    ASSERT_TRUE(QDir().mkpath(prog->filePath(QStringLiteral("image"))));
    // An unusual size, so that the size check below can only succeed if the splash took it from
    // this picture.
    QPixmap picture(52, 39);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(prog->filePath(QStringLiteral("image/QmSplash.jpg"))));
    form->show();
    ASSERT_TRUE(SysWelcome);
    EXPECT_TRUE(SysWelcome->isVisible());
    EXPECT_TRUE(SysWelcome->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(SysWelcome->size(), QSize(52, 39));
    // Kept to compare identity: the second show must find the same splash, not close it and open
    // another.
    TSysWelcome *first = SysWelcome;
    form->hide();
    form->show();
    EXPECT_EQ(SysWelcome.data(), first) << "one splash per start";

    // The server file names a port nobody listens on.
    SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                QStringLiteral("1"), QString()});
    form->LoadServerList();
    form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findData(QFileInfo(serverFile).absoluteFilePath()));
    EXPECT_ANY_THROW(form->QmBtnConnectClick(form->QmBtnConnect));
    // The splash does not have to be gone when the connect handler returns, so up to two seconds
    // are allowed. SysWelcome becomes null once the window has been destroyed, which is more than
    // being hidden.
    EXPECT_TRUE(waitUntil([] { return SysWelcome.isNull(); }, 2000));
    form->hide();
}
