#pragma once
// The administration windows against a real larksrv: a suite's server, a
// client logged in as SYSTEM with the account's message table, and message
// boxes answered by the test with their texts kept.

#include "core/TestApp.h"

#include "admin/AdminForms.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/Press.h"
#include "support/ServerSuite.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace larktest {

struct ShownBoxes
{
    QStringList texts;
    ui::MessageBoxHandler previous;
    // Questions get this answer.
    explicit ShownBoxes(int answer = ui::IDOK)
    {
        previous = ui::setMessageBoxHandler([this, answer](const ui::MessageBoxRequest &r) {
            texts << r.text.trimmed();
            return answer;
        });
    }
    ~ShownBoxes() { ui::setMessageBoxHandler(previous); }
};

inline void type(QWidget *w, const char *edit, const QString &text)
{
    w->findChild<QLineEdit *>(QLatin1String(edit))->setText(text);
}

class AdminSuite : public ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        startSuiteServer();
        RegisterAdminForms();
    }
    static void TearDownTestSuite()
    {
        UnregisterAdminForms();
        stopSuiteServer();
    }
    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = StartClientSession(port);
        MyLocale.LangID = 2052;
        OpenMessageTable();
    }
    void TearDown() override { CloseClientSession(sysData); }

    // The session goes on as another user, logged in with his password.
    static void loginAs(const QString &user, const QString &password)
    {
        LoginSrvProxy->Login(QStringLiteral("LarkData"), user, password, QString(), QStringLiteral("LARKERP"),
                             QStringLiteral("TESTPC"), QString());
        MyLocale.LoginUserID = user;
    }

    static QString logOf(const QString &user)
    {
        return GetSQLValue(QStringLiteral("SELECT LogDesc FROM QmSysLog WHERE LogDesc LIKE :P1 ORDER BY IdenCol DESC"),
                           {QStringLiteral("%") + user}, QString())
            .toString();
    }

    TSysData *sysData = nullptr;
};

}  // namespace larktest
