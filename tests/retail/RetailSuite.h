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
#include "components/edits/DBEditQm.h"
#include "retail/Item_KhVipCardsOutFr.h"
#include "retail/RetailForms.h"
#include "support/ClientSession.h"
#include "support/Press.h"
#include "support/ServerSuite.h"
#include "support/SessionValues.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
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

// Types a card or mobile number into the member window's card edit and
// leaves it with Enter, as the cashier does.
inline void lookUpCard(TItem_KhVipCardsOut &w, const QString &card)
{
    w.DBEditCardNo->setText(card);
    w.DBEditCardNo->setModified(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w.DBEditCardNo, &enter);
}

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
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = openSession(port);
    }
    void TearDown() override { larktest::CloseClientSession(sysData); }

public:
    // A SYSTEM session on the server at `serverPort`, as the login leaves it.
    static TSysData *openSession(quint16 serverPort)
    {
        TSysData *session = larktest::StartClientSession(serverPort);
        larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = 2052; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0)); });
        // The windows read the language and the working date from the
        // session, as after a login.
        QmApplication->RenewSession();
        larktest::OpenMessageTable();
        if (TDataSetQm *options = SysDataSet(QStringLiteral("SqlAccountOption")); options && !options->Active())
            options->Open();
        return session;
    }

protected:

    TSysData *sysData = nullptr;
};

}  // namespace retailtest
