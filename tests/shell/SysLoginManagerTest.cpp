/*
 * Drives the backup, restore, rename and default-set pages of the login form against a server
 * started for each test. The fixture connects a form and logs in to the demo set once, so that
 * Shop2 can be written to the catalogue, then leaves Shop2 chosen with a user and an empty
 * password for the page buttons to use. Backup and restore run as a job ticked by a timer, so a
 * start is followed by a wait before its results are read. Message boxes are answered by a handler
 * that records their texts, and the expectations look there for what the user was told.
 */
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/io/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "server/store/AccountSet.h"
#include "shell/QmServerFile.h"
#include "shell/SysLoginData.h"
#include "shell/SysLoginFr.h"
#include "shell/SysLoginManager.h"
#include "support/ServerSuite.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The real larksrv over a data folder with the demo set and a second set
// "Shop2"; a login form connected to it and logged in to Shop2 as SYSTEM.
class AccountManager : public larktest::FreshServerTest
{
protected:
    // The returned function captures nothing, so it may be called after this method has ended.
    std::function<void(const QString &)> prepareData() const override
    {
        return [](const QString &dataDir) { sql::createAccountSet(dataDir, QStringLiteral("Shop2")); };
    }

    void SetUp() override
    {
        // Widgets need an application object. The first test that finds none creates it and leaves
        // it alive for the rest of the process; argc and argv are static because Qt goes on
        // referring to them.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_shell";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        FreshServerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before server and port are used.
        if (HasFatalFailure())
            return;
        data = server->dataDir();

        QmApplicationInitialize();
        SysPublicInitialize();
        sysData = std::make_unique<TSysData>();
        // The closing slash matters: the Temp folder, lark.Ini and local.cfg are formed by
        // appending to this string.
        MyLocale.AppPath = dir.filePath(QStringLiteral("prog")) + u'/';
        QDir().mkpath(MyLocale.AppPath);
        MyLocale.TempPath = MyLocale.AppPath + QStringLiteral("Temp/");
        LocalIni = std::make_unique<io::IniFile>(MyLocale.AppPath + QStringLiteral("lark.Ini"));
        // The low four bits of the flags select the buttons, so the mask keeps higher bits out of
        // the comparison. Yes/No questions get Yes, other boxes get OK.
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes.append(r.text.trimmed());
            return (r.flags & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
        const QString serverFile = MyLocale.AppPath + QStringLiteral("local.cfg");
        SaveServerFile(serverFile, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"), QString::number(port), QString()});
        form = CreateForm(new TSysLogin);
        form->LoadServerList();
        // Items are found by the absolute path held as their data, so the file must be written
        // before LoadServerList and looked up in the same absolute form.
        form->DBLookupServer->setCurrentIndex(form->DBLookupServer->findData(QFileInfo(serverFile).absoluteFilePath()));
        form->QmBtnConnectClick(form->QmBtnConnect);
        ASSERT_TRUE(form->IsServer);
        // The second set enters the catalogue through a session of the demo set.
        form->DBLookupAccount->setCurrentIndex(form->DBLookupAccount->findData(QStringLiteral("LarkData")));
        form->DBLookupUserID->setEditText(QStringLiteral("SYSTEM"));
        form->DBEditKey->clear();
        form->QmBtnLoginClick(form->QmBtnLogin);
        // No columns are named, so the twelve values must match the table's columns in number and
        // order.
        ExecSQL(QStringLiteral("INSERT INTO AccMaster.dbo.AccountInfo SELECT 'Shop2', N'分店', '', 0, '', '', '', '', "
                               "GETDATE(), 0, NULL, NEWID()"));
        // The list was filled before the Shop2 row existed, so it is loaded again before Shop2 is
        // chosen.
        form->LoadAccountList(QString());
        form->DBLookupAccount->setCurrentIndex(form->DBLookupAccount->findData(QStringLiteral("Shop2")));
        ASSERT_EQ(form->DBLookupAccount->currentData().toString(), QStringLiteral("Shop2"));
        form->DBLookupUserID->setEditText(QStringLiteral("SYSTEM"));
        form->DBEditKey->clear();
        manager = AccountManagerOf(form);
        manager->Job->TimerAsync->setInterval(50);
    }

    void TearDown() override
    {
        // The form goes first, while the data module and the shared state it works with still
        // exist. manager is borrowed from the form and is not deleted here.
        delete form;
        SysPublicFinalize();
        sysData.reset();
        ui::setMessageBoxHandler(previousBox);
        LocalIni.reset();
        FreshServerTest::TearDown();
    }

    // Reloads the catalogue, so the value is the server's present one. The reload also makes
    // dataName the chosen set, which callers must allow for. A set without a row gives a null
    // string.
    QString accountColumn(const QString &dataName, const QString &column)
    {
        form->LoadAccountList(dataName);
        const int row = form->AccountRow(dataName);
        return row < 0 ? QString() : PacketValue(form->SQLAccount, size_t(row), column).toString();
    }

    void runJob()
    {
        // The timer is invalid on the first pass, so the body runs at least once and starts it.
        // After that the loop ends when the job does, or after 15 seconds. qWait runs the event
        // loop, without which the job's timer could not tick.
        for (QElapsedTimer t; !t.isValid() || (manager->Job->Running() && t.elapsed() < 15000);) {
            if (!t.isValid())
                t.start();
            QTest::qWait(20);
        }
        ASSERT_FALSE(manager->Job->Running());
    }

    QTemporaryDir dir;
    QString data;
    std::unique_ptr<TSysData> sysData;
    TSysLogin *form = nullptr;
    TSysAccountManager *manager = nullptr;
    QStringList boxes;
    ui::MessageBoxHandler previousBox;
};

} // namespace

TEST_F(AccountManager, BackupThenRestoreThroughThePages)
{
    // Queried anew at each call through the session in force, so it shows Shop2's option only
    // while that session belongs to Shop2.
    const auto option = [] {
        return GetSQLValue(
                   QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName='DeLastBackupDataPath' AND zdrbh=''"))
            .toString();
    };
    // The click has to log in with the user and key the fixture left in the form: the session
    // belonged to the demo set before it, and AccountDataBase is Shop2 after it.
    form->QmBtnBackup->click();
    ASSERT_EQ(form->PageControl1->currentWidget(), manager->TabSheetBackup);
    EXPECT_EQ(MyLocale.AccountDataBase, QStringLiteral("Shop2"));
    EXPECT_TRUE(manager->RadioButtonBackup->isChecked());
    EXPECT_TRUE(manager->DBEditFileName->text().endsWith(QLatin1String(".dat"))) << manager->DBEditFileName->text().toStdString();
    // The file is proposed where the server keeps backups, named by the
    // account set's name and its database.
    const QString proposed = manager->DBEditFileName->text();
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(QStringLiteral("分店(Shop2)"))) << proposed.toStdString();
    EXPECT_EQ(QDir::cleanPath(QFileInfo(proposed).absolutePath()),
              QDir::cleanPath(QFileInfo(QDir(data).filePath(QStringLiteral("Backup"))).absoluteFilePath()));

    // Only the file name counts for the server: /backups/shop2.dat arrives as shop2.dat in its
    // Backup folder, while the typed folder, /backups, is what the option remembers.
    manager->DBEditFileName->setText(QStringLiteral("/backups/shop2.dat"));
    manager->QmBtnBackupStra->click();
    EXPECT_FALSE(manager->QmBtnBackupStra->isEnabled());
    runJob();
    EXPECT_TRUE(manager->QmBtnBackupStra->isEnabled());
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("Backup/shop2.dat"))));
    EXPECT_EQ(option(), QStringLiteral("/backups"));
    // The success names the file the server wrote.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().contains(QStringLiteral("Backup/shop2.dat"))) << boxes.last().toStdString();

    // A change made after the backup is gone after the restore.
    ExecSQL(QStringLiteral("UPDATE QmAccountOption SET OptionValue='/elsewhere' WHERE OptionName='DeLastBackupDataPath' AND zdrbh=''"));
    manager->RadioButtonRestore->click();
    EXPECT_TRUE(manager->DBEditFileName->text().isEmpty());
    // isVisibleTo asks about visibility relative to the page, so it gives an answer although the
    // form itself is not shown.
    EXPECT_FALSE(manager->DBCheckBoxQmBackupSys->isVisibleTo(manager->TabSheetBackup));
    manager->DBEditFileName->setText(QStringLiteral("shop2.dat"));
    boxes.clear();
    manager->QmBtnBackupStra->click();
    runJob();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    // The backup was made when the option held /backups, so the restore must undo /elsewhere. The
    // query also needs a session that can still read the set after its data was replaced.
    EXPECT_EQ(option(), QStringLiteral("/backups"));

    // A missing backup file is reported and leaves the page usable.
    manager->DBEditFileName->setText(QStringLiteral("none.dat"));
    boxes.clear();
    manager->QmBtnBackupStra->click();
    runJob();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes.last().contains(QLatin1String("none.dat"))) << boxes.last().toStdString();
    EXPECT_TRUE(manager->QmBtnBackupStra->isEnabled());

    // The demo set is never restored.
    form->DBLookupAccount->setCurrentIndex(form->DBLookupAccount->findData(QStringLiteral("LarkData")));
    form->QmBtnBackup->click();
    manager->RadioButtonRestore->click();
    manager->DBEditFileName->setText(QStringLiteral("shop2.dat"));
    boxes.clear();
    manager->QmBtnBackupStra->click();
    // No wait is needed: the refusal comes before a job is started and before any question is
    // asked.
    EXPECT_FALSE(manager->Job->Running());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountManager, RenameAndSetDefault)
{
    manager->QmBtnManagerClick(form->QmBtnManager);
    ASSERT_EQ(form->PageControl1->currentWidget(), manager->TabSheetAccount);
    EXPECT_TRUE(manager->QmBtnEditAccName->isVisibleTo(manager->TabSheetAccount));

    QString answer = QStringLiteral("二号店");
    // Stands in for the input dialog. It captures answer by reference, so clearing that variable
    // later changes the next reply.
    manager->AskAccountName = [&](const QString &current) {
        EXPECT_FALSE(current.isEmpty());
        return answer;
    };
    manager->QmBtnEditAccNameClick();
    EXPECT_EQ(accountColumn(QStringLiteral("Shop2"), QStringLiteral("AcName")), QStringLiteral("二号店"));
    EXPECT_EQ(form->DBLookupAccount->currentData().toString(), QStringLiteral("Shop2"));
    // An empty answer keeps the name.
    answer.clear();
    manager->QmBtnEditAccNameClick();
    EXPECT_EQ(accountColumn(QStringLiteral("Shop2"), QStringLiteral("AcName")), QStringLiteral("二号店"));

    ASSERT_EQ(accountColumn(QStringLiteral("LarkData"), QStringLiteral("UserCheck")), QStringLiteral("1"));
    // Reading the LarkData column moved the choice to that set, so Shop2 is chosen again before it
    // is made the default.
    form->DBLookupAccount->setCurrentIndex(form->DBLookupAccount->findData(QStringLiteral("Shop2")));
    manager->QmBtnAccDefaultClick();
    EXPECT_EQ(accountColumn(QStringLiteral("Shop2"), QStringLiteral("UserCheck")), QStringLiteral("1"));
    // There is one default at a time: giving Shop2 the mark takes it from LarkData, whose value
    // goes from 1 to 0.
    EXPECT_EQ(accountColumn(QStringLiteral("LarkData"), QStringLiteral("UserCheck")), QStringLiteral("0"));
}
