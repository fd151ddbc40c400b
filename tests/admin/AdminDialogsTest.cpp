// The password dialog and the authorisation box against a real larksrv,
// logged in as SYSTEM with the account's message table; message boxes are
// answered by the test and their texts kept.
#include "core/TestApp.h"

#include "admin/AdminForms.h"
#include "admin/SysChangePasswordFr.h"
#include "core/QmEncryUtils.h"
#include "core/QmFormClasses.h"
#include "core/SysCheckPassFr.h"
#include "platform/ui/MessageBox.h"
#include "admin/AdminSuite.h"
#include "support/WhenShown.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using larktest::press;
using larktest::type;
using larktest::ShownBoxes;
using AdminDialogs = larktest::AdminSuite;

TEST_F(AdminDialogs, TheMainWindowOpensThePasswordDialogItself)
{
    // The dialog is looked up by its class name; the assertion ends the test before a missing
    // registration could be dereferenced.
    const TFormClass *c = FindFormClass(QStringLiteral("TSysChangePassword"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->Meta) << "no placeholder stands in for the password dialog";
}

// Each refusal leaves the dialog open with the stored password as it was;
// the old password is asked for.
TEST_F(AdminDialogs, ChangingAnOperatorsPassword)
{
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord) VALUES ('P9', 'Clerk', '')"));
    struct Case {
        const char *old, *new1, *new2, *key;
    };
    // The order matters, since the cases share one operator: the first stores "first", the next
    // three fail against it, and the last replaces it with "second".
    const Case cases[] = {
        // An empty stored password takes any old text.
        {"anything", "first", "first", "SysChangePassword4"},
        {"wrong", "second", "second", "SysLogin_ValidPassword"},
        {"first", "second", "other", "SysChangePassword2"},
        {"first", "", "", "SysChangePassword1"},
        {"first", "second", "second", "SysChangePassword4"},
    };
    // The password that must match after a case. It starts with what the first case stores and
    // moves on only when a change succeeds.
    QString stored = QStringLiteral("first");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        ShownBoxes boxes;
        bool stayedOpen = false;
        // This key is the message of a successful change, so it also tells which cases must
        // succeed.
        const bool succeeds = QLatin1String(c.key) == QLatin1String("SysChangePassword4");
        // The lambda runs inside the ChangeUserPassword call below, which opens the dialog; it
        // therefore has to be registered first.
        larktest::whenShown<TSysChangePassword>([&](TSysChangePassword &d) {
            EXPECT_TRUE(d.DBEditUserBh->isReadOnly());
            EXPECT_FALSE(d.DBEditQmOld->isHidden());
            type(&d, "DBEditQmOld", QString::fromUtf8(c.old));
            type(&d, "DBEditQmNew1", QString::fromUtf8(c.new1));
            type(&d, "DBEditQmNew2", QString::fromUtf8(c.new2));
            press(&d, "QmBtnOk");
            stayedOpen = d.isVisible();
            // A refused dialog stays open and has to be cancelled, or the call that opened it
            // would not return.
            if (stayedOpen)
                press(&d, "QmBtnCancel");
        });
        EXPECT_EQ(ChangeUserPassword(QStringLiteral("P9"), QStringLiteral("Clerk"), true), succeeds);
        EXPECT_EQ(stayedOpen, !succeeds);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangText(QString::fromUtf8(c.key)).trimmed());
        if (succeeds)
            stored = QString::fromUtf8(c.new1);
        // Checked after refusals too: when the repeated password differs, "second" has been typed
        // but "first" must still match.
        EXPECT_TRUE(TSysCheckPassBox::PasswordMatches(QStringLiteral("P9"), stored));
    }
    EXPECT_EQ(logOf(QStringLiteral("P9")), QStringLiteral("修改用户密码:P9"));
    // Searches the whole log for the two passwords that were stored during the loop.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM QmSysLog WHERE LogDesc LIKE '%first%' OR LogDesc LIKE '%second%'"))
                  .toInt(),
              0)
        << "passwords are never logged";
}

// The users editor's path: no old password asked, the code must exist.
TEST_F(AdminDialogs, AManagerSetsAPasswordWithoutTheOldOne)
{
    ShownBoxes boxes;
    larktest::whenShown<TSysChangePassword>([&](TSysChangePassword &d) {
        EXPECT_TRUE(d.DBEditQmOld->isHidden());
        type(&d, "DBEditQmNew1", QStringLiteral("x"));
        type(&d, "DBEditQmNew2", QStringLiteral("x"));
        press(&d, "QmBtnOk");
        if (d.isVisible())
            press(&d, "QmBtnCancel");
    });
    // The last argument, false, is what hides the old password field. The unknown code is not
    // noticed until OK is pressed, so the fields can still be filled in.
    EXPECT_FALSE(ChangeUserPassword(QStringLiteral("NOBODY"), QString(), false));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], GetLangText(QStringLiteral("Syslogin_ValidUser")).trimmed());
}

// One attempt at the box: what is typed as user and password, and the right the caller demands,
// given as module, power and the value it must have.
struct BoxCase {
    const char *user, *password, *module, *power, *value;
    const char *refusal;  // key or text; null: authorised
};

TEST_F(AdminDialogs, TheAuthorisationBoxAsksTheServer)
{
    // The first three rows demand no right, so the user and password alone decide. The last two
    // differ only in the value: 0001 does not hold the right, so demanding "1" is refused while
    // demanding "0" is granted.
    const BoxCase cases[] = {
        {"SYSTEM", "", "", "", "", nullptr},
        {"SYSTEM", "wrong", "", "", "", "SysCheckPassBox2"},
        {"NOBODY", "", "", "", "", "SysCheckPassBox2"},
        // 0001 lacks the right to manage users.
        {"0001", "", "SysUserManger", "acOpen", "1", "你没有权限使用此功能，请与系统管理员联系！"},
        {"0001", "", "SysUserManger", "acOpen", "0", nullptr},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.password + " " + c.module + " " + c.value);
        ShownBoxes boxes;
        // Cleared for each row, because SYSTEM left over from the first row would otherwise make
        // the check on a refused row fail.
        LastAuthoriser.clear();
        bool stayedOpen = false;
        larktest::whenShown<TSysCheckPassBox>([&](TSysCheckPassBox &b) {
            EXPECT_EQ(b.QmLabelCaption->text(), QStringLiteral("改价需要授权"));
            type(&b, "DBEditUserID", QString::fromUtf8(c.user));
            type(&b, "DBEditPassword", QString::fromUtf8(c.password));
            press(&b, "QmBtnOk");
            stayedOpen = b.isVisible();
            if (stayedOpen)
                press(&b, "QmBtnCancel");
        });
        const bool ok = SysCheckPassExecute(QStringLiteral("改价需要授权"), QString::fromUtf8(c.module),
                                            QString::fromUtf8(c.power), QString::fromUtf8(c.value));
        EXPECT_EQ(ok, c.refusal == nullptr);
        EXPECT_EQ(stayedOpen, c.refusal != nullptr);
        // The authoriser is recorded on success only; a refused attempt leaves the name empty.
        EXPECT_EQ(LastAuthoriser, ok ? QString::fromUtf8(c.user) : QString());
        if (c.refusal) {
            ASSERT_EQ(boxes.texts.size(), 1);
            // The refusal for a missing right is given as literal text, the others as keys; both
            // go through GetLangText.
            EXPECT_EQ(boxes.texts[0], GetLangText(QString::fromUtf8(c.refusal)).trimmed());
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty());
        }
    }
}

// No user is passed to the box here, so it fills in the last authoriser but leaves the field open
// for another name. Rejecting it counts as not authorised.
TEST_F(AdminDialogs, AFreeBoxProposesThePreviousAuthoriser)
{
    LastAuthoriser = QStringLiteral("0001");
    QString proposed;
    larktest::whenShown<TSysCheckPassBox>([&](TSysCheckPassBox &b) {
        proposed = b.DBEditUserID->text();
        EXPECT_TRUE(b.DBEditUserID->isEnabled());
        b.reject();
    });
    EXPECT_FALSE(SysCheckPassExecute(QStringLiteral("x"), QString()));
    EXPECT_EQ(proposed, QStringLiteral("0001"));
}

// Auditing with the own password: the box ends only with the right password.
TEST_F(AdminDialogs, AFixedUsersBoxCannotBeClosed)
{
    // Naming the user in the last argument of SysCheckPassExecute fixes the box to him: the user
    // field is disabled and the window has no close button.
    ShownBoxes boxes;
    bool openAfterClose = false;
    larktest::whenShown<TSysCheckPassBox>([&](TSysCheckPassBox &b) {
        EXPECT_FALSE(b.DBEditUserID->isEnabled());
        EXPECT_FALSE(b.windowFlags() & Qt::WindowCloseButtonHint);
        // Three ways out are tried in turn: closing the window, the Cancel button and reject. The
        // box must still be visible after all of them.
        b.close();
        press(&b, "QmBtnCancel");
        b.reject();
        openAfterClose = b.isVisible();
        // The wrong password brings up a message and keeps the box open; the second OK, with the
        // right one, ends it, and the call returns true.
        type(&b, "DBEditPassword", QStringLiteral("wrong"));
        press(&b, "QmBtnOk");
        type(&b, "DBEditPassword", QString());
        press(&b, "QmBtnOk");
    });
    EXPECT_TRUE(SysCheckPassExecute(QStringLiteral("审核"), QString(), QStringLiteral("acopen"), QStringLiteral("True"),
                                    QStringLiteral("SYSTEM")));
    EXPECT_TRUE(openAfterClose);
    // Exactly one message is expected, from the wrong password: the attempts to close the box and
    // the final success show none.
    EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("SysCheckPassBox2")).trimmed()});
}

}  // namespace

namespace {

// The member card's password: set without the old one, then changed with it.
TEST_F(AdminDialogs, AMemberCardsPassword)
{
    // The passes depend on each other: the first stores "card1", which the second then gives as
    // the old password.
    for (const char *old : {"", "card1"}) {
        SCOPED_TRACE(old);
        ShownBoxes boxes;
        larktest::whenShown<TSysChangePassword>([&](TSysChangePassword &d) {
            // The same dialog class serves operators and member cards; the table name tells it
            // whose password to change.
            EXPECT_EQ(d.FUserTable, QStringLiteral("Khdan"));
            type(&d, "DBEditQmOld", QString::fromUtf8(old));
            type(&d, "DBEditQmNew1", QStringLiteral("card1"));
            type(&d, "DBEditQmNew2", QStringLiteral("card1"));
            press(&d, "QmBtnOk");
            if (d.isVisible())
                press(&d, "QmBtnCancel");
        });
        // The last argument is false for the empty old text and true for "card1", so the old
        // password is demanded in the second pass only.
        EXPECT_TRUE(ChangeVipPassword(QStringLiteral("V0001"), QStringLiteral("张小雨"), *old != 0));
        EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("SysChangePassword4")).trimmed()});
    }
    // The card's column holds the hash of the password, so the expected value is hashed before
    // comparing.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT VIPKeys FROM Khdan WHERE ItemBh='V0001'")).toString(),
              PasswordHash(QStringLiteral("card1")));
    EXPECT_EQ(logOf(QStringLiteral("V0001")), QStringLiteral("修改会员密码:V0001"));
}

}  // namespace
