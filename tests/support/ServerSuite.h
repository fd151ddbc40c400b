#pragma once
// The larksrv that a test suite shares: started before its first test on a
// fresh data folder (which the suite may change first) and stopped after its
// last. A suite derives from it and calls startSuiteServer from its own
// SetUpTestSuite when it needs more than the server.

#include "support/LarkServerProcess.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace larktest {

class ServerSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startSuiteServer(); }
    static void TearDownTestSuite() { stopSuiteServer(); }

    // Development logins (user, password) that the server takes beside the
    // account set's users.
    using DevUsers = std::vector<std::pair<QString, QString>>;

    // `prepare` runs on the data folder between --init and the start;
    // `startArgs` are the server's limits for the suite.
    static void startSuiteServer(const std::function<void(const QString &dataDir)> &prepare = {},
                                 const QStringList &startArgs = {}, const DevUsers &devUsers = {})
    {
        // A failure here is kept, not reported: gtest skips every test of a
        // suite whose set-up failed and CTest counts them as skipped, while a
        // server that did not start must fail them (their SetUp finds no port
        // and says why).
        startError.clear();
        server = std::make_unique<LarkServerProcess>();
        const QString initError = server->init();
        if (!initError.isEmpty()) {
            startFailed(initError);
            return;
        }
        if (prepare)
            prepare(server->dataDir());
        QStringList args = startArgs;
        if (!devUsers.empty()) {
            QFile users(server->filePath(QStringLiteral("dev-users.txt")));
            if (!users.open(QIODevice::WriteOnly)) {
                startFailed(QStringLiteral("the development users could not be written"));
                return;
            }
            for (const auto &[user, password] : devUsers)
                users.write(user.toUtf8() + ' '
                            + QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex() + '\n');
            args << QStringLiteral("--dev-users") << users.fileName();
        }
        const QString error = server->start(args);
        if (!error.isEmpty()) {
            startFailed(error);
            return;
        }
        port = server->tcpPort();
    }

    static void startFailed(const QString &error)
    {
        startError = error.toStdString();
        std::cerr << "the suite's server did not start: " << startError << std::endl;
    }

    static void stopSuiteServer()
    {
        server.reset();
        port = 0;
    }

    static inline std::unique_ptr<LarkServerProcess> server;
    static inline quint16 port = 0;
    // Why the server did not start, for the tests' SetUp to fail with.
    static inline std::string startError;
};

// A server of its own for each test instead of one for the suite: for
// tests that restore into it or must find the account set as it was made.
// A suite names what it needs of it by overriding the three below.
class FreshServerTest : public ServerSuite
{
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        startSuiteServer(prepareData(), serverArgs(), devUsers());
        ASSERT_NE(port, 0) << "the test's server did not start: " << startError;
    }
    void TearDown() override { stopSuiteServer(); }

    virtual std::function<void(const QString &dataDir)> prepareData() const { return {}; }
    virtual QStringList serverArgs() const { return {}; }
    virtual DevUsers devUsers() const { return {}; }
};

} // namespace larktest
