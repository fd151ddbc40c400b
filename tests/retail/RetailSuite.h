#pragma once
// The retail windows against a real larksrv with the demo firm: a SYSTEM
// session with the account's messages, the retail windows registered, and
// message boxes answered by the test with their texts kept.

#include "core/TestApp.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "platform/ui/MessageBox.h"
#include "retail/RetailForms.h"
#include "support/ClientSession.h"
#include "support/Press.h"
#include "support/ServerSuite.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace retailtest {

// Every box shown, its text kept; a question whose text holds one of the
// given words is answered Yes, every other No.
struct Boxes
{
    QStringList texts;
    QStringList yesTo;
    ui::MessageBoxHandler previous;
    explicit Boxes(QStringList yes = {}) : yesTo(std::move(yes))
    {
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            texts << r.text.trimmed();
            for (const QString &w : yesTo)
                if (r.text.contains(w))
                    return ui::IDYES;
            return ui::IDNO;
        });
    }
    ~Boxes() { ui::setMessageBoxHandler(previous); }
};

using larktest::press;

inline double value(const QString &sql, const TVarArray &args = {})
{
    return GetSQLValue(sql, args, QString()).toDouble();
}

class RetailSuite : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        startSuiteServer();
        RegisterRetailForms();
    }
    static void TearDownTestSuite()
    {
        UnregisterRetailForms();
        stopSuiteServer();
    }
    void SetUp() override
    {
        ASSERT_NE(port, 0);
        sysData = larktest::StartClientSession(port);
        MyLocale.LangID = 2052;
        MyLocale.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0));
        larktest::OpenMessageTable();
        if (TDataSetQm *options = SysDataSet(QStringLiteral("SqlAccountOption")); options && !options->Active())
            options->Open();
    }
    void TearDown() override { larktest::CloseClientSession(sysData); }

    TSysData *sysData = nullptr;
};

}  // namespace retailtest
