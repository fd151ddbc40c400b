// The operators' window as a new administrator meets it, by keyboard alone:
// it opens with the cursor in the operators' list; Tab leaves the list for
// the buttons beside it ("新增用户" has no key of its own), Space presses it;
// the new operator's code, name and password are typed in the dialog, Tab
// from one to the next, and Alt+O adds him. The server holds him.

#include "WalkSupport.h"

#include "admin/SysChangePasswordFr.h"

using namespace walk;

namespace {

class AdminWalk : public ProgramSuite
{
};

TEST_F(AdminWalk, AnOperatorAddedByKeys)
{
    command(QStringLiteral("NSysUserManger"));
    QWidget *window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = front();
        return window && window->objectName() == QLatin1String("SysUserManger") && !QApplication::activeModalWidget();
    })) << "the operators' window did not come to the front";
    EXPECT_EQ(inFrontWithKeyboard(window), QString());
    auto *add = window->findChild<QAbstractButton *>(QStringLiteral("QmBtnAdd"));
    ASSERT_NE(add, nullptr);

    // From the list, Tab after Tab: the list's cells, then the buttons.
    QStringList path;
    for (int i = 0; i < 40 && QApplication::focusWidget() != add; ++i) {
        Press(Qt::Key_Tab);
        path << Describe(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), add) << "Tab never reached 新增用户: " << path.join(u',').toStdString();

    bool came = false, keyboard = false, closed = false;
    shown->expected = [](QWidget *w) { return qobject_cast<TSysChangePassword *>(w) != nullptr; };
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TSysChangePassword *>(QApplication::activeModalWidget());
        if (!dialog || came)
            return;
        came = true;
        watch.stop();
        keyboard = WaitUntil([dialog] { return QApplication::focusWidget() == dialog->DBEditUserBh; }, 5000);
        for (const char *typed : {"U09", "走查操作员", "pw9", "pw9"}) {
            Type(QString::fromUtf8(typed));
            Press(Qt::Key_Tab);
        }
        Press(Qt::Key_O, Qt::AltModifier);
        closed = WaitUntil([dialog] { return !dialog->isVisible(); }, 10000);
        if (!closed)
            dialog->reject();
    });
    watch.start();
    Press(Qt::Key_Space);
    WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
    shown->expected = {};
    EXPECT_TRUE(came) << "Space on 新增用户 opened no dialog";
    EXPECT_TRUE(keyboard) << "the dialog came without the keyboard in the operator's code";
    EXPECT_TRUE(closed) << "Alt+O left the dialog open";

    StoredRows db(dbFile());
    const QList<StoredRows::Row> stored = db.rows(QStringLiteral("SELECT UserName, PassWord FROM UserInfo WHERE UserID='U09'"));
    ASSERT_EQ(stored.size(), 1) << db.error().toStdString();
    EXPECT_EQ(stored.first().value(QStringLiteral("username")), QStringLiteral("走查操作员"));
    EXPECT_FALSE(stored.first().value(QStringLiteral("password")).isEmpty());
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
