#pragma once
// The base of a client suite against a real server: the suite's own larksrv
// (a fresh account set on a free loopback port, started before the suite's
// first test and stopped after its last) and a client logged in to it as
// SYSTEM, by default for each test. A suite that logs in once for all its
// tests calls loginClient/logoutClient from its own suite set-up instead.

#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace larktest {

// One widget application per test program, made by the first test that
// needs it.
inline void EnsureWidgetApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "lark_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class ClientServerSuite : public ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        EnsureWidgetApplication();
        startSuiteServer();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = loginClient();
    }

    void TearDown() override { logoutClient(sysData); }

    // A SYSTEM client on the suite's server, as a window finds it after the
    // login: a fresh application object, saves through the one-call apply,
    // over the caller's channel when one is given, and the account's message
    // table when asked for.
    static TSysData *loginClient(remote::ClientChannel *channel = nullptr, bool messages = false)
    {
        TSysData *data = StartClientSession(port, channel);
        if (messages) {
            OpenMessageTable();
            messagesOpened = true;
        }
        return data;
    }

    // Undoes loginClient and whatever the shared services opened on top.
    static void logoutClient(TSysData *&data)
    {
        ApplyUpdatesRemoteEvent = nullptr;
        if (messagesOpened) {
            MessageDataSet.Close();
            messagesOpened = false;
        }
        CloseClientSession(data);
    }

    TSysData *sysData = nullptr;

private:
    static inline bool messagesOpened = false;
};

}  // namespace larktest
