// The tools list, the online users and the operation log against a real
// larksrv.
#include "admin/AdminSuite.h"
#include "admin/Item_SysLogFr.h"
#include "admin/QmToolsCfgFr.h"
#include "admin/QmUserClientFr.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "core/LarkSrvLibrary_Intf.h"
#include "components/edits/DBEditQm.h"
#include "core/QmSQLParser.h"
#include "documents/ModalScript.h"
#include "queries/QueryForms.h"
#include "queries/SysDBQueryFr.h"
#include "platform/ui/FormUtils.h"

#include <QScopeGuard>
#include <QTreeWidget>

namespace {

using larktest::ShownBoxes;

// Puts each test on the suite's logged-in session, opens admin forms through one helper and reads
// table counts back through another, so a form's effect is checked in the database and not just in
// the form.
class AdminTools : public larktest::AdminSuite
{
protected:
    // The session comes first. A failed ASSERT in AdminSuite::SetUp returns from that function
    // alone, so the line after it still runs; gtest then skips the test body.
    void SetUp() override
    {
        AdminSuite::SetUp();
        InstallGridEx();
    }

    // The name is set before the form is created and is written even when empty, so a name given
    // to an earlier form does not carry over. The returned pointer ends the form with Free()
    // instead of delete.
    template<class T> std::unique_ptr<T, void (*)(T *)> open(const QString &name = {})
    {
        PendingFormName = name;
        T *form = CreateForm(new T);
        return {form, [](T *f) { f->Free(); }};
    }

    static int count(const QString &sql) { return GetSQLValue(sql, QString()).toInt(); }
};

TEST_F(AdminTools, ClearingTheLogTakesTheRowsOfTheListsConditionAndLogsItself)
{
    ExecSQL(QStringLiteral("INSERT INTO QmSysLog (LogTime, LogDesc, UserID) VALUES ('2026-01-05 10:00', '一月一', 'SYSTEM')"));
    ExecSQL(QStringLiteral("INSERT INTO QmSysLog (LogTime, LogDesc, UserID) VALUES ('2026-01-20 10:00', '一月二', 'SYSTEM')"));
    ExecSQL(QStringLiteral("INSERT INTO QmSysLog (LogTime, LogDesc, UserID) VALUES ('2026-02-10 10:00', '二月', 'SYSTEM')"));
    // Taken after the three inserts, so it holds them plus whatever the log had before; the later
    // totals are relative to it.
    const int all = count(QStringLiteral("SELECT count(*) FROM QmSysLog"));
    auto log = open<TItem_SysLog>(QStringLiteral("Item_SysLog"));
    log->show();
    ASSERT_TRUE(log->SqlItem->Active());
    EXPECT_EQ(log->QmBtnDelete->text(), QStringLiteral("&D清除日志"));
    EXPECT_TRUE(log->QmBtnDelete->isEnabled());
    // The list narrowed to January in its condition dialog.
    RegisterQueryForms();
    const auto unregister = qScopeGuard([] { UnregisterQueryForms(); });
    // The script must be in place before the search button is clicked, because the dialog runs
    // inside that click and its step is checked as done right afterwards.
    billtest::ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                                       auto *dialog = static_cast<TSysDBQuery *>(w);
                                       auto *b = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1Item0"));
                                       auto *e = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate2Item0"));
                                       // Rejecting closes the dialog when a date box is missing;
                                       // the test then fails on its counts instead of waiting in
                                       // an open dialog.
                                       if (!b || !e)
                                           return dialog->reject();
                                       b->setText(QStringLiteral("2026-01-01"));
                                       e->setText(QStringLiteral("2026-01-31"));
                                       dialog->QmBtnNext->click();
                                   }}});
    log->QmBtnSearch->click();
    ASSERT_EQ(script.done(), 1u);
    EXPECT_EQ(log->SqlItem->RecordCount(), 2);
    {
        // Lives in a block of its own so that its handler is taken down before the one answering
        // Yes is set.
        ShownBoxes no(ui::IDNO);
        log->QmBtnDeleteClick(log->QmBtnDelete);
        EXPECT_EQ(no.texts, QStringList{GetLangText(QStringLiteral("Item_Syslog1"))});
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmSysLog")), all);
    }
    ShownBoxes yes(ui::IDYES);
    log->QmBtnDeleteClick(log->QmBtnDelete);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmSysLog WHERE LogDesc LIKE '一月%'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmSysLog WHERE LogDesc='二月'")), 1);
    // Two January rows go and one row recording the clearing comes: a log of 5 rows ends with 5 -
    // 2 + 1 = 4.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmSysLog")), all - 2 + 1);
    // The highest IdenCol is the newest row, which must be the one the clearing wrote about
    // itself.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT LogDesc FROM QmSysLog ORDER BY IdenCol DESC")).toString(),
              GetLangText(QStringLiteral("Item_syslog2")));
    // The list is still narrowed to January, so it shows nothing although the table holds the
    // February row and the clearing's own.
    EXPECT_EQ(log->SqlItem->RecordCount(), 0);
}

TEST_F(AdminTools, AProgramIsListedOnceAndReachesTheTableOnOk)
{
    auto tools = open<TQmToolsCfg>();
    // Called by hand, since the window is not shown here and the next check needs its list open.
    tools->FormShow(tools.get());
    ASSERT_TRUE(tools->SqlItem->Active());
    tools->AddProgram(QStringLiteral("/usr/bin/true"));
    tools->AddProgram(QStringLiteral("/usr/bin/true"));
    tools->AddProgram(QStringLiteral("/usr/bin/env"));
    // Three calls with two different paths give two rows.
    EXPECT_EQ(tools->SqlItem->RecordCount(), 2);
    // Removes the current row, the last one added, which leaves "true". The table still counts 0
    // because the changes stay in the window until OK.
    tools->QmBtn2Click();
    EXPECT_EQ(tools->SqlItem->RecordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmTools")), 0);
    tools->QmBtnOk->click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmTools")), 1);
    // The path is split on saving: /usr/bin/true gives the name "true" and the folder "/usr/bin".
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT ProgramName FROM QmTools")).toString(), QStringLiteral("true"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT WorkingDir FROM QmTools")).toString(), QStringLiteral("/usr/bin"));
}

TEST_F(AdminTools, TheOnlineUsersListTheSessionsAndTalkReachesThem)
{
    auto users = open<TQmUserClient>();
    ASSERT_GE(users->Sessions.rows.size(), 1u);
    EXPECT_EQ(users->ListView1->topLevelItemCount(), int(users->Sessions.rows.size()));
    const int row = users->Sessions.fieldIndex(QStringLiteral("UserID"));
    ASSERT_GE(row, 0);
    QTreeWidgetItem *mine = nullptr;
    // With several SYSTEM sessions the last match is kept; one of them is enough for the checks on
    // columns 2 and 6.
    for (int i = 0; i < users->ListView1->topLevelItemCount(); ++i)
        if (users->ListView1->topLevelItem(i)->text(3) == QLatin1String("SYSTEM"))
            mine = users->ListView1->topLevelItem(i);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->text(2), QStringLiteral("演示帐套[LarkData]"));
    EXPECT_EQ(users->windowTitle(), QStringLiteral("在线用户:%1").arg(users->Sessions.rows.size()));
    // The 7 already in the caption is not carried over: the arguments 3 and "console" give 2.
    EXPECT_EQ(UserClientCaption(QStringLiteral("在线用户:7"), 3, QStringLiteral("console")), QStringLiteral("在线用户:2"));

    // The proxy is global but works over this session's message and channel, so it is reset at the
    // end of the test, before TearDown closes the session.
    ChatSrvProxy = CoQmChatSrv::Create(&sysData->ROMessage, sysData->ROSuperTCPChannel);
    EXPECT_NO_THROW(users->SendMessage(mine->text(6), QStringLiteral("你好")));
    EXPECT_NO_THROW(users->SendMessage(QString(), QStringLiteral("大家好")));
    // An empty text sends nothing, even to a session that is gone.
    EXPECT_NO_THROW(users->SendMessage(QUuid::createUuid().toString(), QString()));
    // The same kind of unknown session id as above, but with a text, so the call goes out and must
    // fail.
    EXPECT_ANY_THROW(users->SendMessage(QUuid::createUuid().toString(), QStringLiteral("x")));
    ChatSrvProxy.reset();
}

}  // namespace
