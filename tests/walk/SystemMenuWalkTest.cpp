// The system menu (系统, Alt+F) as a new administrator walks it, keys only,
// each walk ending with what the server stored.

#include "MenuSteps.h"

#include "admin/AccountOptionFr.h"
#include "admin/DataAdvFr.h"
#include "admin/Item_SysLogFr.h"
#include "admin/QmUserClientFr.h"
#include "trade/QmAccountClosingFr.h"
#include "admin/QmToolsCfgFr.h"
#include "admin/SysChangePasswordFr.h"
#include "admin/SysImportDataFr.h"
#include "admin/SysUserMangerFr.h"
#include "components/views/QmTreeView.h"
#include "core/SysChangOpDateFr.h"
#include "server/BillClient.h"
#include "shell/SysLoginFr.h"
#include "support/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QStackedWidget>

using namespace walk;

// Googletest finds PrintTo through the argument's namespace, which for QString is the global one,
// so these two stand outside the unnamed namespace. With them a failed comparison prints readable
// text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A list of a and b prints as [a|b]. An empty list and a list of one empty string both print as
// [], so those two look alike in a failure.
static void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

// The two helpers return values, and ASSERT macros work just in functions returning void. They
// therefore note faults through problem and report the outcome by their result, which the tests
// check together with problems.
class SystemMenuWalk : public MenuSteps
{
protected:
    // 切换操作员 by keys: Alt+N reaches the account page on the session's
    // server; the user typed (Shift+Tab from the password where the user box
    // is filled), Tab, the password, Alt+N logs in.
    bool switchTo(const QString &user, const QString &password)
    {
        // onModal tells whether the dialog came, not how its walk ended. That goes through `in`,
        // which stays false when the walk returns early, so a login page never reached counts as a
        // failed switch.
        bool in = false;
        const bool came = onModal<TSysLogin>([this] { fault(menuItem(QStringLiteral("NQmChangeUser"))); },
                                              [&](TSysLogin *login) {
                                                  Press(Qt::Key_N, Qt::AltModifier);
                                                  // The page may change a while after the key. The
                                                  // focus tests below are meant for the account page,
                                                  // so the walk goes no further until it is there.
                                                  if (!WaitUntil([login] { return login->PageControl1->currentWidget() == login->TabSheet2; }, 10000)) {
                                                      problem(QStringLiteral("Alt+N did not reach the account page"));
                                                      return;
                                                  }
                                                  if (QApplication::focusWidget() == login->DBEditKey)
                                                      Press(Qt::Key_Tab, Qt::ShiftModifier);
                                                  if (!inside(login->DBLookupUserID))
                                                      problem(QStringLiteral("the user box is not reached: ") + Describe(QApplication::focusWidget()));
                                                  // Selecting the whole text first makes the typed
                                                  // user replace what the box holds instead of joining
                                                  // it.
                                                  Press(Qt::Key_A, Qt::ControlModifier);
                                                  Type(user);
                                                  Press(Qt::Key_Tab);
                                                  if (QApplication::focusWidget() != login->DBEditKey)
                                                      problem(QStringLiteral("Tab from the user went to ") + Describe(QApplication::focusWidget()));
                                                  Type(password);
                                                  Press(Qt::Key_N, Qt::AltModifier);
                                                  in = closes(login);
                                              });
        if (!came)
            problem(QStringLiteral("切换操作员 brought no login"));
        // The callers go on with menu keys, which need the main window active. The result is not
        // tested, as the return value rests on the login itself.
        WaitUntil([] { return QApplication::activeWindow() == main; }, 5000);
        // A closed dialog does not prove who is logged in, so the session's user is compared as
        // well.
        return came && in && MyLocale.LoginUserID == user;
    }

    // 修改密码 by keys: the old password, Tab, the new one twice, Alt+O.
    // The boxes it showed; `open` tells whether the dialog stayed up.
    QStringList changePassword(const QString &old, const QString &now, bool *open)
    {
        // The boxes already recorded are counted first, so that just those raised by this call are
        // returned.
        const int from = shown->boxes.size();
        *open = false;
        const bool came = onModal<TSysChangePassword>([this] { fault(menuItem(QStringLiteral("NSysChangePassword"))); },
                                                      [&](TSysChangePassword *d) {
                                                          if (QApplication::focusWidget() != d->DBEditQmOld)
                                                              problem(QStringLiteral("the dialog opened on ") + Describe(QApplication::focusWidget()));
                                                          // Three boxes are filled in focus order: old, new,
                                                          // new again. The Tab after the last one only leaves
                                                          // it; Alt+O does not depend on where the keyboard
                                                          // then is.
                                                          for (const QString &typed : {old, now, now}) {
                                                              Press(Qt::Key_A, Qt::ControlModifier);
                                                              Type(typed);
                                                              Press(Qt::Key_Tab);
                                                          }
                                                          Press(Qt::Key_O, Qt::AltModifier);
                                                          *open = !closes(d, 3000);
                                                          // A dialog still up after three seconds counts as a
                                                          // refusal. It is modal, so it has to be closed with
                                                          // Escape here, or the menu would stay out of reach
                                                          // for the next step.
                                                          if (*open) {
                                                              if (QApplication::focusWidget() != d->DBEditQmOld)
                                                                  problem(QStringLiteral("the refusal left the keyboard on ")
                                                                          + Describe(QApplication::focusWidget()));
                                                              Press(Qt::Key_Escape);
                                                              closes(d);
                                                          }
                                                      });
        if (!came)
            problem(QStringLiteral("修改密码 brought no dialog"));
        // Raised or boxed, the clerk reads the same text.
        QStringList texts = boxesSince(from);
        // A message of one kind carries a leading '@'. Dropping it lets the callers compare both
        // kinds with the same plain text.
        for (QString &t : texts)
            if (t.startsWith(u'@'))
                t.remove(0, 1);
        return texts;
    }
};

// An operator added, given the right to change his password, logged in by
// 切换操作员: the right holds; a wrong old password is refused with the
// program's message and changes nothing; the right one changes it, and he
// logs in with the new one.
TEST_F(SystemMenuWalk, AnOperatorAddedGivenARightLogsInAndChangesHisPassword)
{
    // menuItem answers with an empty string when the item was chosen and with the fault otherwise.
    // Comparing with QString() puts that fault into the failure message.
    ASSERT_EQ(menuItem(QStringLiteral("NSysUserManger")), QString());
    TSysUserManger *window = nullptr;
    // The cast gives null while another window is in front. The rights must be open too, because
    // the steps below read them straight from SQLUserPower.
    ASSERT_TRUE(WaitUntil([&] {
        window = qobject_cast<TSysUserManger *>(front());
        return window && !QApplication::activeModalWidget() && window->SQLUserPower->Active();
    })) << "the operators' window did not come to the front";

    ASSERT_TRUE(tabTo(window->QmBtnAdd)) << problems.join(u'\n').toStdString();
    // The same dialog class that changes a password also adds an operator, here with four boxes in
    // focus order: id, name, and the password twice.
    const bool added = onModal<TSysChangePassword>([] { Press(Qt::Key_Space); }, [&](TSysChangePassword *d) {
        for (const char *typed : {"U19", "新来的", "pw1", "pw1"}) {
            Type(QString::fromUtf8(typed));
            Press(Qt::Key_Tab);
        }
        Press(Qt::Key_O, Qt::AltModifier);
        closes(d);
    });
    ASSERT_TRUE(added) << "Space on 新增用户 opened no dialog";
    WaitForServer();
    // The rights edited next are those of the current operator. Were another one current, the tick
    // would go to him and the checks for U19 would mislead.
    ASSERT_EQ(text(*window->SQLUserInfo, "UserID"), QStringLiteral("U19")) << "the new operator is not the current one";

    // The checks read the server's database file, so they go by what was stored and not by what
    // the window shows.
    StoredRows db(dbFile());
    // His right to change his password: the modules' tree, the right's tick.
    const QString module = QStringLiteral("001NSystem-035MSysChangePassword-");
    ASSERT_TRUE(tabTo(window->QmTreeView1)) << problems.join(u'\n').toStdString();
    TDataSetQm *rights = window->SQLUserPower;
    // Even turns press Right to open a branch, odd ones press Down to move on, so 300 turns make
    // at most 150 steps down. The rights' current row tells which module the tree stands on.
    for (int i = 0; i < 300 && text(*rights, "ModuleKey_") != module; ++i)
        Press(i % 2 ? Qt::Key_Down : Qt::Key_Right);
    ASSERT_EQ(text(*rights, "ModuleKey_").toStdString(), module.toStdString())
        << "the arrows never reached 修改密码: " << rights->RecordCount() << " rights, "
        << db.value(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='U19'")).toStdString() << " stored";
    ASSERT_TRUE(tabTo(window->DBGridQm3)) << problems.join(u'\n').toStdString();
    Press(Qt::Key_Home, Qt::ControlModifier);
    // The grid lists the module's rights, so the row is found by its PowerID and not by a fixed
    // position. The check after the loop catches a right that is not listed.
    for (int i = 0; i < 20 && text(*rights, "PowerID") != QLatin1String("acOpen"); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(text(*rights, "PowerID"), QStringLiteral("acOpen"));
    auto onTick = [&] {
        const db::Field *f = window->DBGridQm3->selectedField();
        return f && f->fieldName().compare(QLatin1String("IsChecked"), Qt::CaseInsensitive) == 0;
    };
    // The tick's column may lie on either side of the selected one. Right is tried first, then
    // Left; when Right has found it, the second loop does nothing.
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Right);
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Left);
    ASSERT_TRUE(onTick()) << "the arrows never reached the tick";
    Press(Qt::Key_Space);
    // The tick is stored without a separate save step, so it is enough to wait for the server
    // before reading it back.
    WaitForServer();
    EXPECT_EQ(db.value(QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID='U19' AND ModuleKey_=? AND PowerID='acOpen'"), {module}),
              QStringLiteral("1"));
    closeWindows();

    ASSERT_TRUE(switchTo(QStringLiteral("U19"), QStringLiteral("pw1"))) << problems.join(u'\n').toStdString();
    // The stored password is just compared with itself over time: it must be equal after the
    // refused change and different after the accepted one. Its form does not matter here.
    const QString before = db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'"));
    bool open = false;
    const QStringList refused = changePassword(QStringLiteral("wrong"), QStringLiteral("pw2"), &open);
    EXPECT_TRUE(open) << "a wrong old password closed the dialog";
    EXPECT_EQ(refused, QStringList{QStringLiteral("用户名或密码错误，请重新输入！")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'")), before) << "a refused change was stored";

    // `before` still holds the password from ahead of both attempts, so it also serves as the
    // measure for this one.
    const QStringList changed = changePassword(QStringLiteral("pw1"), QStringLiteral("pw2"), &open);
    EXPECT_FALSE(open);
    EXPECT_EQ(changed, QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_NE(db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'")), before);
    // U19 is already the session's user, so the comparison of ids in switchTo would hold even
    // without a new login. Here the proof is that the login dialog closed after the new password.
    EXPECT_TRUE(switchTo(QStringLiteral("U19"), QStringLiteral("pw2"))) << "the new password does not let him in: "
                                                                         << problems.join(u'\n').toStdString();
    // The boxes of both password changes have been compared above. They are cleared so that the
    // last check sees just what came unasked afterwards.
    shown->boxes.clear();
    // The walk hands the session back to SYSTEM instead of ending it as U19.
    EXPECT_TRUE(switchTo(QStringLiteral("SYSTEM"), QString())) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 调整工作日期: the date typed into the picker section by section, Enter;
// the program confirms it. A new bill browses its earlier bills up to that
// date and takes the server's day itself; saved, it asks nothing, the
// working date being within a week of it.
TEST_F(SystemMenuWalk, AWorkingDateTypedBecomesTheSessionsDate)
{
    // Three days back lies inside the week that asks no question, yet differs from today, so the
    // checks below can tell the working date from the server's own day.
    const QDate day = QDate::currentDate().addDays(-3);
    const int from = shown->boxes.size();
    const bool came = onModal<TSysChangOpDate>([this] { fault(menuItem(QStringLiteral("NChangOpDate"))); },
                                               [&](TSysChangOpDate *d) {
                                                   if (QApplication::focusWidget() != d->DBDateTimeEditEh1)
                                                       problem(QStringLiteral("the dialog opened on ") + Describe(QApplication::focusWidget()));
                                                   // Leading zeros fill each section completely, so the
                                                   // typing runs on from year to month to day: 5 March
                                                   // 2024 is typed as 20240305.
                                                   Type(day.toString(QStringLiteral("yyyyMMdd")));
                                                   Press(Qt::Key_Return);
                                                   if (!closes(d, 5000))
                                                       problem(QStringLiteral("Enter left the dialog open on ") + Describe(QApplication::focusWidget()));
                                               });
    ASSERT_TRUE(came) << problems.join(u'\n').toStdString();
    // The confirmation is compared from the count taken before the dialog, then cleared below, so
    // it does not turn up again in the final check for unexpected boxes.
    EXPECT_EQ(boxesSince(from), QStringList{QStringLiteral("设置工作日期完成,以后默认以此做为单据日期")});
    EXPECT_EQ(MyLocale.LoginDate.date(), day);
    shown->boxes.clear();

    QString why;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &why);
    ASSERT_TRUE(bill) << why.toStdString();
    EXPECT_EQ(bill->DBDATETimeEditEnd->text(), day.toString(Qt::ISODate));
    closeWindows();
    // source gives the number of the bill it stored, by which the row is looked up below. An empty
    // number means no bill came about.
    const QString no = source("NBillXs", "K001");
    ASSERT_FALSE(no.isEmpty()) << problems.join(u'\n').toStdString();
    StoredRows db(dbFile());
    // The first ten characters are the day without the time: 2024-03-05 10:20:30 becomes
    // 2024-03-05. It is compared with today and not with `day`, which the bill must not have
    // taken.
    EXPECT_EQ(db.value(QStringLiteral("SELECT substr(NDate, 1, 10) FROM XS WHERE BillNo=?"), {no}),
              QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 帐套选项: Ctrl+Tab to the page "增强功能1", Tab to "单据使用快速条码输入框",
// Space turns it over, Alt+O saves; the server holds the new value.
TEST_F(SystemMenuWalk, AnAccountOptionChangedByKeysIsStored)
{
    StoredRows db(dbFile());
    const QString option = QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName='QmUseFastBarcode' AND zdrbh=''");
    // The value found is kept because the expected one is its opposite. An empty answer would
    // leave nothing to turn over, so the test stops there.
    const QString before = db.value(option);
    ASSERT_FALSE(before.isEmpty()) << db.error().toStdString();
    const bool came = onModal<TAccountOption>([this] { fault(menuItem(QStringLiteral("NAccountOption"))); },
                                              [&](TAccountOption *w) {
                                                  auto *box = ui::FindChildByName<QCheckBox>(w, QStringLiteral("PiQmUseFastBarcode"));
                                                  // The box is looked up by its object name, which can
                                                  // fail at run time. The modal window is then
                                                  // rejected, or it would keep the walk from
                                                  // returning.
                                                  if (!box) {
                                                      problem(QStringLiteral("no box for QmUseFastBarcode"));
                                                      w->reject();
                                                      return;
                                                  }
                                                  // A box on a page that is not the current one is not
                                                  // visible, which tells when its page has come. As
                                                  // many presses as there are pages go round once, so
                                                  // a missing box cannot loop for ever.
                                                  for (int i = 0; i < w->PageControl1->count() && !box->isVisible(); ++i)
                                                      Press(Qt::Key_Tab, Qt::ControlModifier);
                                                  if (!box->isVisible() || !tabTo(box)) {
                                                      problem(QStringLiteral("the box was not reached; page ") + w->PageControl1->tabText(w->PageControl1->currentIndex()));
                                                      w->reject();
                                                      return;
                                                  }
                                                  Press(Qt::Key_Space);
                                                  const int from = shown->boxes.size();
                                                  Press(Qt::Key_O, Qt::AltModifier);
                                                  // Saving may end in a box or in the window closing,
                                                  // so either one ends the wait. A window that stays
                                                  // up after its box is closed with Escape.
                                                  WaitUntil([&] { return shown->boxes.size() > from || !w->isVisible(); }, 20000);
                                                  if (w->isVisible())
                                                      Press(Qt::Key_Escape);
                                                  closes(w);
                                              });
    ASSERT_TRUE(came) << problems.join(u'\n').toStdString();
    // The stored 1 must have become 0; any other earlier value must have become 1.
    EXPECT_EQ(db.value(option), before == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    // Boxes that report the save are expected. Any other is moved to problems before the list is
    // cleared, so clearing it hides nothing.
    for (const QString &b : shown->boxes)
        if (!b.startsWith(QStringLiteral("保存成功")))
            problem(QStringLiteral("box: ") + b);
    shown->boxes.clear();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 常用功能配置: Tab to "添加程序", Space; in the file dialog the program's
// path typed, Enter; Alt+O keeps it. The server holds the program.
TEST_F(SystemMenuWalk, AProgramAddedToTheToolsByKeysIsStored)
{
    // The directory and the script in it are deleted when the test ends, so the path is good just
    // as long as `dir` lives.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("calc.sh"));
    {
        // The braces close the file, and so write its content out, before the file dialog looks
        // for it.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }
    const bool came = onModal<TQmToolsCfg>([this] { fault(menuItem(QStringLiteral("NFuncSet"))); }, [&](TQmToolsCfg *w) {
        if (!tabTo(w->QmBtn1)) {
            w->reject();
            return;
        }
        // The file dialog opens on top of the configuration window, so a second onModal runs
        // inside the walk of the first. It must be gone before the keys below can reach the outer
        // window.
        const bool chose = onModal<QFileDialog>([] { Press(Qt::Key_Space); }, [&](QFileDialog *d) {
            Type(program);
            Press(Qt::Key_Return);
            // An open file dialog would hold up everything under it, so it is rejected after the
            // fault is noted.
            if (!closes(d, 5000)) {
                problem(QStringLiteral("Enter left the file dialog open"));
                d->reject();
            }
        });
        if (!chose)
            problem(QStringLiteral("Space on 添加程序 brought no file dialog"));
        // Alt+O is pressed whether or not a file was chosen. After a failure the window thus still
        // gets its closing key, and the missing row shows in the query below.
        Press(Qt::Key_O, Qt::AltModifier);
        closes(w);
    });
    ASSERT_TRUE(came) << problems.join(u'\n').toStdString();
    StoredRows db(dbFile());
    // The row is found by the full path as typed, while the name expected is its last part: a path
    // ending in /calc.sh gives calc.sh.
    EXPECT_EQ(db.value(QStringLiteral("SELECT ProgramName FROM QmTools WHERE ProgramFile=?"), {program}), QStringLiteral("calc.sh"))
        << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 基础数据导入: a workbook of customers. The kind chosen by the arrows, Tab
// to "...", Space, its path typed into the file dialog, Enter; Alt+N to the
// sheets, Alt+N to the matching: "自动匹配" (Tab, Space) matches the columns
// named as the fields, and the one named otherwise is matched by hand (the
// field and the column by the arrows, Tab to "匹配", Space); Alt+N checks the
// rows, Alt+N imports them once the question is answered Yes.
TEST_F(SystemMenuWalk, CustomersImportedFromAWorkbookByKeys)
{
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("customers.xlsx"));
    // The first row holds the headings and the other two a customer each. 客户名称 is the heading left
    // to be matched by hand.
    testbook::writeBook(book,
                        {{QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("期初应收款")},
                         {QStringLiteral("WK01"), QStringLiteral("走查客户一"), QStringLiteral("120.5")},
                         {QStringLiteral("WK02"), QStringLiteral("走查客户二"), QStringLiteral("0")}},
                        "客户");
    // The clerk answers the import's question by its Yes.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([](const ui::MessageBoxRequest &r) {
        shown->boxes << r.text.trimmed();
        // The low four bits of the flags hold the kind of buttons, as in the Windows message box.
        // The mask drops icon and default-button bits: 0x24, Yes and No with a question icon,
        // becomes 4.
        return (r.flags & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
    // The handler is shared by the whole program, and an ASSERT leaves the test early. The guard
    // puts the former one back on every way out.
    const auto restore = qScopeGuard([&previous] { ui::setMessageBoxHandler(previous); });

    // Alt+N: its button clicks a moment after the key; the page it reached.
    auto next = [](TSysImportData *w, int page) {
        Press(Qt::Key_N, Qt::AltModifier);
        // A box also ends the wait, since a refusal would keep the page from changing. So
        // returning from here does not mean the page was reached, and the callers compare
        // currentIndex themselves. It also relies on no box being left from earlier steps.
        WaitUntil([w, page] { return w->PageControl1->currentIndex() == page || !shown->boxes.isEmpty(); }, 10000);
        WaitForServer();
    };
    // Each step needs the one before it, so a failed one returns at once. Leaving early is
    // harmless to the window, as the caller closes it after walkImport however far it came.
    auto walkImport = [&](TSysImportData *w) {
        if (QApplication::focusWidget() != w->DBComboBoxDataType)
            problem(QStringLiteral("the window opened on ") + Describe(QApplication::focusWidget()));
        if (!tabTo(w->DBComboBoxDataType))
            return;
        Press(Qt::Key_Home);
        // Home gives a known start. The kind is recognised by its data, khdan, and not by its
        // caption, and the check after the loop tells a find from 30 presses used up.
        for (int i = 0; i < 30 && w->DBComboBoxDataType->currentData().toString() != QLatin1String("khdan"); ++i)
            Press(Qt::Key_Down);
        if (w->DBComboBoxDataType->currentData().toString() != QLatin1String("khdan")) {
            problem(QStringLiteral("the arrows never chose 客户资料"));
            return;
        }
        if (!tabTo(w->QmBtnFileName))
            return;
        const bool chose = onModal<QFileDialog>([] { Press(Qt::Key_Space); }, [&](QFileDialog *d) {
            Type(book);
            Press(Qt::Key_Return);
            if (!closes(d, 5000)) {
                problem(QStringLiteral("Enter left the file dialog open"));
                d->reject();
            }
        });
        // A dialog that came does not prove the right file was taken, so the path shown in the
        // window is compared with the one typed.
        if (!chose || w->DBEditFileName->text() != book) {
            problem(QStringLiteral("the file was not chosen: ") + w->DBEditFileName->text());
            return;
        }
        // The pages are numbered from 0: the file, the sheets (1), the matching (2), the checked
        // rows (3). Each call names the page it expects next.
        next(w, 1);
        if (w->PageControl1->currentIndex() != 1) {
            problem(QStringLiteral("Alt+N did not reach the sheets"));
            return;
        }
        next(w, 2);
        if (w->PageControl1->currentIndex() != 2) {
            problem(QStringLiteral("Alt+N did not reach the matching"));
            return;
        }
        if (!tabTo(w->QmBtnMatchingAuto))
            return;
        Press(Qt::Key_Space);
        // The name by hand: its field, its column, 匹配.
        if (!tabTo(w->ListBoxDataField))
            return;
        Press(Qt::Key_Home);
        // currentItem is null while nothing is selected, so it is tested before its data is read.
        // The field is known by the name in its user data, not by the text in the list.
        for (int i = 0; i < 80 && (!w->ListBoxDataField->currentItem()
                                   || w->ListBoxDataField->currentItem()->data(Qt::UserRole).toString() != QLatin1String("ITEMMC"));
             ++i)
            Press(Qt::Key_Down);
        if (!tabTo(w->ListBoxSourceField))
            return;
        Press(Qt::Key_Home);
        // The workbook's columns have no name of their own beside the heading, so here the visible
        // text is compared.
        for (int i = 0; i < 10 && (!w->ListBoxSourceField->currentItem() || w->ListBoxSourceField->currentItem()->text() != QStringLiteral("客户名称"));
             ++i)
            Press(Qt::Key_Down);
        if (!tabTo(w->QmBtnMatching))
            return;
        Press(Qt::Key_Space);
        // Each link reads field=column. The first two should come from the automatic matching and
        // the third from the match by hand; contains leaves their order open.
        const QStringList expected{QStringLiteral("ITEMBH=编号"), QStringLiteral("J_QCYFJE=期初应收款"), QStringLiteral("ITEMMC=客户名称")};
        for (const QString &pair : expected)
            if (!w->LinkFieldList.contains(pair))
                problem(QStringLiteral("not matched: ") + pair + QStringLiteral(" (") + w->LinkFieldList.join(u',') + u')');
        next(w, 3);
        if (w->PageControl1->currentIndex() != 3) {
            problem(QStringLiteral("Alt+N did not check the rows"));
            return;
        }
        // The import itself turns to no further page, so `next` would not serve. Two boxes mark
        // its end, the question and the message that it is done.
        Press(Qt::Key_N, Qt::AltModifier);
        WaitUntil([] { return shown->boxes.size() >= 2; }, 20000);
        WaitForServer();
    };
    const bool came = onModal<TSysImportData>([this] { fault(menuItem(QStringLiteral("NSysImportData"))); }, [&](TSysImportData *w) {
        walkImport(w);
        // This runs after a finished and after a broken-off walk alike, so the window does not
        // stay open over the checks.
        Press(Qt::Key_X, Qt::AltModifier);
        closes(w);
    });
    EXPECT_TRUE(came) << "no import window came";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The whole list is compared in order: the question first, then the completion. Any further
    // message would fail here.
    EXPECT_EQ(shown->all(), (QStringList{QStringLiteral("确定要导入数据吗？"), QStringLiteral("数据导入完成！")}));
    StoredRows db(dbFile());
    // The inner query sorts the rows so that they are joined by number, WK01 before WK02. The
    // joined text also shows that no third customer was stored under WK0.
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(ItemBh || '=' || ItemMc, ',') FROM (SELECT ItemBh, ItemMc FROM Khdan WHERE ItemBh LIKE 'WK0%' ORDER BY ItemBh)")),
              QStringLiteral("WK01=走查客户一,WK02=走查客户二")) << db.error().toStdString();
    // The opening amount is kept in KhdanEx and not in Khdan, so it is checked apart from the
    // names.
    EXPECT_DOUBLE_EQ(db.value(QStringLiteral("SELECT J_Qcyfje FROM KhdanEx WHERE ItemBh='WK01'")).toDouble(), 120.5);
}

// 帐套数据高级管理: on "数据结转清理" Tab to "清除销售报价", Down chooses
// "清除销售报价单据", Tab to "开始清除数据", Space, Yes to the question: the
// account set is backed up first, the box names the copy, and the copy is
// in the server's backup folder.
TEST_F(SystemMenuWalk, AClearingBacksTheAccountSetUpFirst)
{
    // The handler both records the text and answers Yes, so the question and the final message end
    // up in shown->boxes in the order they came.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([](const ui::MessageBoxRequest &r) {
        shown->boxes << r.text.trimmed();
        return (r.flags & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
    const auto restore = qScopeGuard([&previous] { ui::setMessageBoxHandler(previous); });
    QString backup;
    const bool came = onModal<TDataAdv>([this] { fault(menuItem(QStringLiteral("NDataAdv"))); }, [&](TDataAdv *w) {
        if (!tabTo(w->DBComboBoxXSQuote))
            return;
        Press(Qt::Key_Down);
        // A wrong choice is noted but does not stop the walk; problems fails the test at the end.
        if (w->DBComboBoxXSQuote->currentText() != QStringLiteral("清除销售报价单据"))
            problem(QStringLiteral("Down chose ") + w->DBComboBoxXSQuote->currentText());
        if (!tabTo(w->QmBtnClear))
            return;
        Press(Qt::Key_Space);
        // Two boxes are awaited, the question and the final message. The time is long because the
        // backup is made before the clearing.
        WaitUntil([] { return shown->boxes.size() >= 2; }, 30000);
        WaitForServer();
        // The name is copied while the window is still up, since the checks run after it has
        // closed.
        backup = w->LastBackup;
        Press(Qt::Key_Escape);
        if (!closes(w, 5000))
            problem(QStringLiteral("Escape left the window open"));
    });
    ASSERT_TRUE(came) << problems.join(u'\n').toStdString();
    ASSERT_FALSE(backup.isEmpty()) << shown->all().join(u'|').toStdString();
    // The number of boxes is asserted first because the next lines index them; with fewer than two
    // they would read past the end.
    ASSERT_EQ(shown->boxes.size(), 2) << shown->all().join(u'|').toStdString();
    EXPECT_TRUE(shown->boxes[0].contains(QStringLiteral("清除销售报价单据"))) << shown->boxes[0].toStdString();
    EXPECT_EQ(shown->boxes[1], QStringLiteral("数据处理完成！\r\n执行前已经备份帐套到: ") + backup);
    // entryList gives bare file names, so LastBackup has to be a name without its folder to be
    // found among them.
    const QStringList copies = QDir(QDir(server->dataDir()).filePath(QStringLiteral("Backup"))).entryList(QDir::Files);
    EXPECT_TRUE(copies.contains(backup)) << copies.join(u',').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// 在线用户 from the menu: the sessions of the company, a second client's
// among them once Alt+R reads them again; Alt+X closes the window. 操作日志:
// Alt+D clears the rows the list shows (yes to its question); the server
// keeps the clearing's own row alone.
TEST_F(SystemMenuWalk, TheOnlineUsersAndTheLogByKeys)
{
    QString opened;
    QStringList faults = opens([this] { fault(menuItem(QStringLiteral("NOnlineUser"))); }, &opened);
    ASSERT_TRUE(faults.isEmpty()) << faults.join(u'|').toStdString();
    auto *users = qobject_cast<TQmUserClient *>(front());
    ASSERT_TRUE(users) << "在线用户 opened " << opened.toStdString();
    // Other sessions may exist already, so the second client is measured against this count and
    // not against a fixed number.
    const int alone = users->ListView1->topLevelItemCount();
    EXPECT_GE(alone, 1) << "the window shows no session";
    // The client is made after the first count, so the list should grow by one: 1 before, 2 after
    // Alt+R. It lives until the end of the test, so its session is not dropped while the list is
    // read.
    larktest::BillClient other(port);
    Press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return users->ListView1->topLevelItemCount() == alone + 1; }, 10000))
        << "Alt+R shows " << users->ListView1->topLevelItemCount() << " sessions with a second client, " << alone << " before";
    // Closing may delete the window. A QPointer then turns null, where the plain pointer would be
    // left dangling, so the wait accepts both a deleted and a hidden window.
    const QPointer<TQmUserClient> window = users;
    Press(Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return !window || !window->isVisible(); }, 10000)) << "Alt+X left the window open";
    // The next step goes through the menu, so the main window must have the keyboard again.
    Reactivate(main);

    faults = opens([this] { fault(menuItem(QStringLiteral("NItem_SysLog"))); }, &opened);
    ASSERT_TRUE(faults.isEmpty()) << faults.join(u'|').toStdString();
    auto *log = qobject_cast<TItem_SysLog *>(front());
    ASSERT_TRUE(log) << "操作日志 opened " << opened.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return log->SqlItem->Active(); }));
    StoredRows db(dbFile());
    const QString count = QStringLiteral("SELECT count(*) FROM QmSysLog");
    // The log must hold something beforehand, or the clearing would have nothing to show.
    ASSERT_GT(db.value(count).toInt(), 0) << db.error().toStdString();
    // The clearing's own row: the log's text of it, found in any column.
    auto cleared = [&] {
        // The values of the row are joined so that the text is found whichever column holds it.
        // Exactly one row is required: a log not cleared, or cleared without its own entry, does
        // not pass.
        const auto rows = db.rows(QStringLiteral("SELECT * FROM QmSysLog"));
        return rows.size() == 1 && QStringList(rows.first().values()).join(u'|').contains(QStringLiteral("清除操作日志"));
    };
    const QStringList asked = answering({QStringLiteral("确定要清除列表中的操作日志吗")}, {}, [&] {
        Press(Qt::Key_D, Qt::AltModifier);
        // The wait stands inside the function given to answering, so the question is still being
        // answered while the server works.
        WaitUntil(cleared, 20000);
        WaitForServer();
    });
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString() << " keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(cleared()) << db.value(count).toStdString() << " rows";
    EXPECT_EQ(inFrontWithKeyboard(log), QString());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 期末结帐 by keys: the dialog proposes last month's end with the keyboard
// in it; End and Down put the day before it, which Alt+O refuses (a closing is at a month's end);
// Up puts the month's end back and Alt+O closes the period, yes to its
// questions. The server holds the new period from the next day on.
TEST_F(SystemMenuWalk, APeriodClosedByKeysAtAMonthsEnd)
{
    // addMonths shortens the day where the month is shorter: 31 March 2024 gives 29 February. Just
    // its year and month are used, and daysInMonth supplies the last day, so 15 March also gives
    // 29 February.
    const QDate end = QDate::currentDate().addMonths(-1);
    const QDate monthEnd(end.year(), end.month(), end.daysInMonth());
    StoredRows db(dbFile());
    const QString periods = QStringLiteral("SELECT group_concat(substr(NDate, 1, 10)) FROM QmBalance");
    // The closed periods are kept as one text, which serves twice: to notice that a new one was
    // stored and to build the text expected at the end.
    const QString before = db.value(periods);
    QStringList refusals;
    QString proposed, refused;
    // Its questions ask "确定要…吗？".
    const QStringList asked = answering({QStringLiteral("确定要")}, {}, [&] {
        const bool came = onModal<TQmAccountClosing>([this] { fault(menuItem(QStringLiteral("NQmAccountClosing"))); },
                                                     [&](TQmAccountClosing *d) {
                                                         if (QApplication::focusWidget() != d->DateTimePicker1)
                                                             problem(QStringLiteral("the dialog opened on ") + Describe(QApplication::focusWidget()));
                                                         proposed = d->DateTimePicker1->date().toString(Qt::ISODate);
                                                         // End goes to the last section of the date, the day,
                                                         // and Down lowers it by one: 2024-02-29 becomes
                                                         // 2024-02-28, which is no month's end.
                                                         Press(Qt::Key_End);
                                                         Press(Qt::Key_Down);
                                                         refused = d->DateTimePicker1->date().toString(Qt::ISODate);
                                                         const int from = shown->boxes.size();
                                                         Press(Qt::Key_O, Qt::AltModifier);
                                                         WaitUntil([&] { return shown->boxes.size() > from; }, 10000);
                                                         // The refusal is taken out and the list cleared, so
                                                         // the final check is left with the messages of the
                                                         // accepted closing alone.
                                                         refusals = boxesSince(from);
                                                         shown->boxes.clear();
                                                         // The message box took the focus, so the dialog is
                                                         // made active again before the keyboard's place in
                                                         // it is judged.
                                                         Reactivate(d);
                                                         if (QApplication::focusWidget() != d->DateTimePicker1)
                                                             problem(QStringLiteral("the refusal left the keyboard on ") + Describe(QApplication::focusWidget()));
                                                         Press(Qt::Key_End);
                                                         // Up undoes the earlier Down, from the 28th back to
                                                         // the 29th in that example, so the same Alt+O now
                                                         // meets a month's end.
                                                         Press(Qt::Key_Up);
                                                         Press(Qt::Key_O, Qt::AltModifier);
                                                         // The closing is awaited by its result in the
                                                         // database: the joined periods differ from `before`
                                                         // as soon as the new one is stored.
                                                         WaitUntil([&] { return db.value(periods) != before; }, 20000);
                                                         WaitForServer();
                                                         Press(Qt::Key_Escape);
                                                         if (!closes(d, 5000))
                                                             problem(QStringLiteral("Escape left the dialog open on ") + Describe(QApplication::focusWidget()));
                                                     });
        if (!came)
            problem(QStringLiteral("期末结帐 brought no dialog"));
    });
    EXPECT_EQ(proposed, monthEnd.toString(Qt::ISODate));
    EXPECT_EQ(refused, monthEnd.addDays(-1).toString(Qt::ISODate));
    EXPECT_EQ(refusals.join(u'|').remove(u'@'), QStringLiteral("本期结帐日期只能为月末！"));
    // The new period begins the day after the month's end. With 2024-02-01 stored before and a
    // closing at 2024-02-29, the text is 2024-02-01,2024-03-01; with none before, the new date
    // stands alone without a comma.
    EXPECT_EQ(db.value(periods), (before.isEmpty() ? QString() : before + u',') + monthEnd.addDays(1).toString(Qt::ISODate))
        << db.error().toStdString();
    // How many questions come is left open; it is enough that the closing did not go through
    // without one.
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The questions answered are returned in `asked` and are not expected here, so the completion
    // message must be the one thing left.
    EXPECT_EQ(shown->all(), QStringList{QStringLiteral("结帐完成！")});
}

}  // namespace
