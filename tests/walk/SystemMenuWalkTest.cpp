// The system menu (系统, Alt+F) as a new administrator walks it, keys only,
// each walk ending with what the server stored.

#include "MenuSteps.h"

#include "admin/SysChangePasswordFr.h"
#include "admin/SysUserMangerFr.h"
#include "components/views/QmTreeView.h"
#include "core/SysChangOpDateFr.h"
#include "shell/SysLoginFr.h"

#include <QDateTimeEdit>
#include <QStackedWidget>

using namespace walk;

namespace {

class SystemMenuWalk : public MenuSteps
{
protected:
    // 切换操作员 by keys: Alt+N reaches the account page on the session's
    // server; the user typed (Shift+Tab from the password where the user box
    // is filled), Tab, the password, Alt+N logs in.
    bool switchTo(const QString &user, const QString &password)
    {
        bool in = false;
        const bool came = onModal<TSysLogin>([this] { fault(menuItem(QStringLiteral("NQmChangeUser"))); },
                                              [&](TSysLogin *login) {
                                                  Press(Qt::Key_N, Qt::AltModifier);
                                                  if (!WaitUntil([login] { return login->PageControl1->currentWidget() == login->TabSheet2; }, 10000)) {
                                                      problem(QStringLiteral("Alt+N did not reach the account page"));
                                                      return;
                                                  }
                                                  if (QApplication::focusWidget() == login->DBEditKey)
                                                      Press(Qt::Key_Tab, Qt::ShiftModifier);
                                                  if (!inside(login->DBLookupUserID))
                                                      problem(QStringLiteral("the user box is not reached: ") + Describe(QApplication::focusWidget()));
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
        WaitUntil([] { return QApplication::activeWindow() == main; }, 5000);
        return came && in && MyLocale.LoginUserID == user;
    }

    // 修改密码 by keys: the old password, Tab, the new one twice, Alt+O.
    // The boxes it showed; `open` tells whether the dialog stayed up.
    QStringList changePassword(const QString &old, const QString &now, bool *open)
    {
        const int from = shown->boxes.size();
        *open = false;
        const bool came = onModal<TSysChangePassword>([this] { fault(menuItem(QStringLiteral("NSysChangePassword"))); },
                                                      [&](TSysChangePassword *d) {
                                                          if (QApplication::focusWidget() != d->DBEditQmOld)
                                                              problem(QStringLiteral("the dialog opened on ") + Describe(QApplication::focusWidget()));
                                                          for (const QString &typed : {old, now, now}) {
                                                              Press(Qt::Key_A, Qt::ControlModifier);
                                                              Type(typed);
                                                              Press(Qt::Key_Tab);
                                                          }
                                                          Press(Qt::Key_O, Qt::AltModifier);
                                                          *open = !closes(d, 3000);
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
    ASSERT_EQ(menuItem(QStringLiteral("NSysUserManger")), QString());
    TSysUserManger *window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = qobject_cast<TSysUserManger *>(front());
        return window && !QApplication::activeModalWidget() && window->SQLUserPower->Active();
    })) << "the operators' window did not come to the front";

    ASSERT_TRUE(tabTo(window->QmBtnAdd)) << problems.join(u'\n').toStdString();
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
    ASSERT_EQ(text(*window->SQLUserInfo, "UserID"), QStringLiteral("U19")) << "the new operator is not the current one";

    StoredRows db(dbFile());
    // His right to change his password: the modules' tree, the right's tick.
    const QString module = QStringLiteral("001NSystem-035MSysChangePassword-");
    ASSERT_TRUE(tabTo(window->QmTreeView1)) << problems.join(u'\n').toStdString();
    TDataSetQm *rights = window->SQLUserPower;
    for (int i = 0; i < 300 && text(*rights, "ModuleKey_") != module; ++i)
        Press(i % 2 ? Qt::Key_Down : Qt::Key_Right);
    ASSERT_EQ(text(*rights, "ModuleKey_").toStdString(), module.toStdString())
        << "the arrows never reached 修改密码: " << rights->RecordCount() << " rights, "
        << db.value(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='U19'")).toStdString() << " stored";
    ASSERT_TRUE(tabTo(window->DBGridQm3)) << problems.join(u'\n').toStdString();
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20 && text(*rights, "PowerID") != QLatin1String("acOpen"); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(text(*rights, "PowerID"), QStringLiteral("acOpen"));
    auto onTick = [&] {
        const db::Field *f = window->DBGridQm3->selectedField();
        return f && f->fieldName().compare(QLatin1String("IsChecked"), Qt::CaseInsensitive) == 0;
    };
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Right);
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Left);
    ASSERT_TRUE(onTick()) << "the arrows never reached the tick";
    Press(Qt::Key_Space);
    WaitForServer();
    EXPECT_EQ(db.value(QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID='U19' AND ModuleKey_=? AND PowerID='acOpen'"), {module}),
              QStringLiteral("1"));
    closeWindows();

    ASSERT_TRUE(switchTo(QStringLiteral("U19"), QStringLiteral("pw1"))) << problems.join(u'\n').toStdString();
    const QString before = db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'"));
    bool open = false;
    const QStringList refused = changePassword(QStringLiteral("wrong"), QStringLiteral("pw2"), &open);
    EXPECT_TRUE(open) << "a wrong old password closed the dialog";
    EXPECT_EQ(refused, QStringList{QStringLiteral("用户名或密码错误，请重新输入！")});
    EXPECT_EQ(db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'")), before) << "a refused change was stored";

    const QStringList changed = changePassword(QStringLiteral("pw1"), QStringLiteral("pw2"), &open);
    EXPECT_FALSE(open);
    EXPECT_EQ(changed, QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_NE(db.value(QStringLiteral("SELECT PassWord FROM UserInfo WHERE UserID='U19'")), before);
    EXPECT_TRUE(switchTo(QStringLiteral("U19"), QStringLiteral("pw2"))) << "the new password does not let him in: "
                                                                         << problems.join(u'\n').toStdString();
    shown->boxes.clear();
    EXPECT_TRUE(switchTo(QStringLiteral("SYSTEM"), QString())) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
