#pragma once

// Query windows against a real larksrv with the demo firm: a SYSTEM session
// with the account's messages, the grid set-up and the shared services the
// program installs, the query classes registered, the neighbours' windows as
// placeholders, and the condition dialog answered as if OK were pressed at
// once (it runs the window's query with the conditions as they stand).

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "support/SessionValues.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "platform/ui/MessageBox.h"
#include "queries/QmQueryFx.h"
#include "queries/QueryForms.h"
#include "support/ClientServerSuite.h"
#include "support/NeighbourClasses.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace qtest {

class QueryWindows : public larktest::ClientServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        larktest::EnsureWidgetApplication();
        // A short statement limit, so that a query past it ends in seconds.
        startSuiteServer({}, {QStringLiteral("--statement-timeout"), QStringLiteral("3")});
        RegisterQueryForms();
        larktest::RegisterNeighbourFormClasses();
    }
    static void TearDownTestSuite()
    {
        UnregisterQueryForms();
        ClientServerSuite::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = loginClient(nullptr, true);
        InstallGridEx();
        larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = 2052; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.Chinese = true; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0)); });
        // The windows read the language and the working date from the
        // session, as after a login.
        QmApplication->RenewSession();
        CreateSysPublic(nullptr);
        InstallSharedMenus();
        for (const char *name : {"SqlBillID", "SQLXSType", "SqlFkFs"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
        savedDialog = TQmQueryExp::ConditionDialog;
        TQmQueryExp::ConditionDialog = [this](TDataSetQm *, TQmQueryExp *exp) {
            ++dialogs;
            exp->DoExecute(nullptr);
            return true;
        };
        boxes.clear();
        ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text;
            return ui::IDOK;
        });
    }

    void TearDown() override
    {
        TQmQueryExp::ConditionDialog = savedDialog;
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TQmForm") && w != SysPublic)
                forms << w;
        for (const QPointer<QWidget> &w : forms)
            delete w.data();
        ui::setMessageBoxHandler({});
        logoutClient(sysData);
    }

    static TQmQuery *query(QWidget *w) { return qobject_cast<TQmQuery *>(w); }

    // The column's position in the window's grid, made current.
    static void selectColumn(TQmQuery *q, const char *field)
    {
        const int c = q->DBGridQm1->columnOfField(QLatin1String(field));
        ASSERT_GE(c, 0) << field;
        q->DBGridQm1->setSelectedColumn(c);
    }

    // The query window of a data set, as the opener gives it.
    static TQmQuery *open(const char *name)
    {
        return qobject_cast<TQmQuery *>(QmQueryByName(QLatin1String(name), nullptr, 6));
    }

    // Sets a condition row's text and value (a missing row fails the test).
    static void setRow(TQmQuery *q, const char *field, const QString &text, const QString &value = QString())
    {
        TDataSetQm *rows = q->SqlQmQuery->StruFilter();
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QLatin1String(field)), nocase)) << field;
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("Col_Text"), text);
        rows->SetFieldValue(QStringLiteral("Col_Value"), value);
        rows->Post();
    }

    std::function<bool(TDataSetQm *, TQmQueryExp *)> savedDialog;
    int dialogs = 0;
    QStringList boxes;
};

}  // namespace qtest
