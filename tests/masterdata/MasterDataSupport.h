#pragma once

// Master-data windows against a real larksrv with the demo firm: a session
// logged in as SYSTEM with the account's message table, the grid set-up the
// program installs, and message boxes answered by the test.

#include "components/DBGridEx.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataSets.h"
#include "masterdata/MasterDataForms.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace mdtest {

inline void ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_masterdata";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class MasterData : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        startSuiteServer();
        RegisterMasterDataForms();
    }
    static void TearDownTestSuite()
    {
        UnregisterMasterDataForms();
        stopSuiteServer();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0);
        sysData = larktest::StartClientSession(port);
        InstallGridEx();
        MyLocale.LangID = 2052;
        MyLocale.Chinese = true;
        larktest::OpenMessageTable();
        boxes.clear();
        answer = ui::IDYES;
        ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text;
            return (r.flags & 0xF) == ui::MB_OK ? ui::IDOK : answer;
        });
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TQmForm") && w != SysPublic)
                forms << w;
        for (const QPointer<QWidget> &w : forms)
            delete w.data();
        ui::setMessageBoxHandler({});
        ApplyUpdatesRemoteEvent = nullptr;
        DataSetFieldInitEvent = nullptr;
        MessageDataSet.Close();
        larktest::CloseClientSession(sysData);
    }

    // Opens a form of a registered class under a form name, as the opener does.
    template<class T> T *open(const QString &formName)
    {
        PendingFormName = formName;
        T *form = CreateForm(new T);
        form->show();
        QTest::qWait(10);
        return form;
    }

    static QString serverText(const QString &sql, const TVarArray &params = {})
    {
        const db::Variant v = GetSQLValue(sql, params, QString());
        return v.isNull() ? QString() : v.toString();
    }

    TSysData *sysData = nullptr;
    QStringList boxes;
    int answer = ui::IDYES;
};

}  // namespace mdtest
