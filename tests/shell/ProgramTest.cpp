#include "support/TestPaths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "shell/InfoMainCommands.h"
#include "support/ServerSuite.h"

namespace {

// The operation-log rows of a type in an account set's database file.
int LogRows(const QString &dbFile, const char *logType)
{
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from QmSysLog where LogType COLLATE BINARY = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, logType, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                count = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

// One run of the whole program against a server: a scripted login as SYSTEM
// to LarkData, the main-window steps of Script, the boxes it showed.
struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList boxes;
};

ProgramRun RunLark(quint16 port, const QString &script, const QString &login = QStringLiteral("login:SYSTEM:"))
{
    ProgramRun run;
    QTemporaryDir dir;
    const QString boxes = dir.filePath(QStringLiteral("boxes.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LARK_MSGBOX_LOG"), boxes);
    env.insert(QStringLiteral("LARK_LOGIN_SCRIPT"), login);
    env.insert(QStringLiteral("LARK_LOGIN_SERVER"), QStringLiteral("127.0.0.1:") + QString::number(port));
    env.insert(QStringLiteral("LARK_MAIN_SCRIPT"), script);
    QProcess lark;
    lark.setProcessEnvironment(env);
    lark.start((larktest::binaryDir() + QStringLiteral("/app/lark")), {});
    run.finished = lark.waitForFinished(120000);
    if (!run.finished)
        lark.kill();
    run.exitCode = lark.exitCode();
    run.status = lark.exitStatus();
    QFile log(boxes);
    if (log.open(QIODevice::ReadOnly))
        run.boxes = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Each run of the program gets a server of its own, with the account set as
// it was made.
class Program : public larktest::FreshServerTest
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists((larktest::binaryDir() + QStringLiteral("/app/lark"))))
            GTEST_SKIP() << "lark not built";
        FreshServerTest::SetUp();
    }
};

} // namespace

// The whole program against the real server: scripted login as SYSTEM to
// LarkData, the main window with its desktop, a clean close that logs out.
TEST_F(Program, LogsInToTheMainWindowAndLogsOutOnClose)
{
    const QString dbFile = QDir(server->dataDir()).filePath(QStringLiteral("LarkData.db"));
    const int logoutsBefore = LogRows(dbFile, "Logout");

    const ProgramRun run = RunLark(port, QStringLiteral("close"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    // The only box is the quit question of the demo set's options.
    ASSERT_EQ(run.boxes.size(), 1) << shown;
    EXPECT_TRUE(run.boxes.first().contains(QStringLiteral("退出"))) << shown;
    EXPECT_EQ(LogRows(dbFile, "Logout"), logoutsBefore + 1);
}

// Changing the user again and again, and the languages one after the other,
// keep the program running; it still ends cleanly.
TEST_F(Program, ChangesTheUserThreeTimesAndTheLanguages)
{
    const ProgramRun run =
        RunLark(port, QStringLiteral("user;user;user;lang:1028;lang:1033;lang:2052;close"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_EQ(run.status, QProcess::NormalExit) << shown;
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1) << shown;
    EXPECT_TRUE(run.boxes.first().contains(QStringLiteral("退出"))) << shown;
}

// The refresh item reads the shared lists again and logs the session in
// again as after a lost session; the program goes on without a word.
TEST_F(Program, RefreshesTheCachedDataAndTheSession)
{
    const ProgramRun run = RunLark(port, QStringLiteral("item:NRefreshCache;item:NRefreshCache;close"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.boxes.size(), 1) << shown;
    EXPECT_TRUE(run.boxes.first().contains(QStringLiteral("退出"))) << shown;
}

namespace {

// Boxes that show a key instead of its text, or a class that does not exist.
QStringList BareKeys(const QStringList &boxes)
{
    static const QRegularExpression key(QStringLiteral(R"re(^\s*#?[A-Za-z][A-Za-z0-9_.]*\s*$)re"));
    QStringList bare;
    for (const QString &box : boxes)
        if (key.match(box).hasMatch() || box.contains(QStringLiteral("不存在")))
            bare << box;
    return bare;
}

// Every command of the menus that opens a window, as steps of the main script.
QString EveryCommand()
{
    static const char *const specials[] = {"NItem_Hpdan", "NChangOpDate", "NSysChangePassword", "NViewPicture",
                                           "NHpInventory", "NITEM_KhVipCardsOut", "NITEM_KHVIPRefill", "NKHVipJFAdd",
                                           "NAbout", "NItem_TelAngel"};
    QStringList steps;
    for (const TMainCommand &c : MainCommands()) {
        const bool opens = c.Kind == TOpenerKind::Form || c.Kind == TOpenerKind::Item || c.Kind == TOpenerKind::Query
                           || c.Kind == TOpenerKind::Click;
        bool special = false;
        for (const char *s : specials)
            special = special || QLatin1String(s) == QLatin1String(c.Item);
        if (opens || special)
            steps << QStringLiteral("item:") + QString::fromLatin1(c.Item);
    }
    // Report items of the demo's module table, built at the first show.
    steps << QStringLiteral("item:MQyXSMX") << QStringLiteral("item:MVInventoryMx") << QStringLiteral("item:MQyBillCenter");
    return steps.join(u';');
}

} // namespace

// The manager of the demo account set opens every command: no refusal, no
// bare key, no missing window class, no window without a title.
TEST_F(Program, TheManagerOpensEveryCommand)
{
    const ProgramRun run = RunLark(port, EveryCommand() + QStringLiteral(";titles;close"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_EQ(run.exitCode, 0) << shown;
    EXPECT_TRUE(BareKeys(run.boxes).isEmpty()) << shown;
    // Every window it opened carries a title for its tab.
    for (const QString &box : run.boxes)
        EXPECT_FALSE(box.contains(QStringLiteral("untitled window"))) << box.toStdString();
    // No command lands on the stand-in window of a class that is not built,
    // and no window's first read fails on the demo account set.
    for (const QString &box : run.boxes) {
        EXPECT_FALSE(box.contains(QStringLiteral("@not built"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("SQL Error"))) << box.toStdString();
    }
    for (const QString &box : run.boxes)
        EXPECT_FALSE(box.contains(QStringLiteral("权限"))) << box.toStdString();
}

// The demo's clerk sells but may not touch the account set's options (asked
// with the desktop alone: with other windows open the options refuse first).
TEST_F(Program, TheClerkHoldsOnlyHisRights)
{
    const ProgramRun run = RunLark(port, QStringLiteral("item:NAccountOption;item:NBillXs;item:NBillJH;close"),
                                   QStringLiteral("login:0001:"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_TRUE(BareKeys(run.boxes).isEmpty()) << shown;
    // Two refusals (options, purchase), then the quit question.
    ASSERT_EQ(run.boxes.size(), 3) << shown;
    EXPECT_TRUE(run.boxes[0].contains(QStringLiteral("权限"))) << shown;
    EXPECT_TRUE(run.boxes[1].contains(QStringLiteral("权限"))) << shown;
}

// The account set's options and data are changed with the desktop alone:
// with a bill open, the commands name the window to close.
TEST_F(Program, TheOptionsWaitForTheOtherWindowsToClose)
{
    const ProgramRun run = RunLark(port, QStringLiteral("item:NBillXs;item:NAccountOption;item:NDataAdv;close"));
    const std::string shown = run.boxes.join(u'\n').toStdString();
    ASSERT_TRUE(run.finished) << shown;
    ASSERT_GE(run.boxes.size(), 2) << shown;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(run.boxes[i].startsWith(QStringLiteral("请先关闭以下窗口"))) << shown;
        EXPECT_TRUE(run.boxes[i].contains(QStringLiteral("销售出货单"))) << shown;
    }
}
