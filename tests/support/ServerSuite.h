#pragma once
// The larksrv that a test suite shares: started before its first test on a
// fresh data folder (which the suite may change first) and stopped after its
// last. A suite derives from it and calls startSuiteServer from its own
// SetUpTestSuite when it needs more than the server.

#include "support/LarkServerProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace larktest {

class ServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startSuiteServer(); }
    static void TearDownTestSuite() { stopSuiteServer(); }

    // `prepare` runs on the data folder between --init and the start;
    // `startArgs` are the server's limits for the suite.
    static void startSuiteServer(const std::function<void(const QString &dataDir)> &prepare = {},
                                 const QStringList &startArgs = {})
    {
        // Failures here are not fatal on purpose: a fatal one would make the
        // suite's tests count as skipped, and a server that did not start
        // must fail them (their SetUp finds no port).
        server = std::make_unique<LarkServerProcess>();
        const QString initError = server->init();
        if (!initError.isEmpty()) {
            ADD_FAILURE() << initError.toStdString();
            return;
        }
        if (prepare)
            prepare(server->dataDir());
        const QString error = server->start(startArgs);
        if (!error.isEmpty()) {
            ADD_FAILURE() << error.toStdString();
            return;
        }
        port = server->tcpPort();
    }

    static void stopSuiteServer()
    {
        server.reset();
        port = 0;
    }

    static inline std::unique_ptr<LarkServerProcess> server;
    static inline quint16 port = 0;
};

} // namespace larktest
