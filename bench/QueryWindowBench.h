#pragma once
// The frame of the benches that open query windows against the real larksrv:
// a data folder filled by the bench, the server started on it, a client
// logged in with the grid's dictionary columns and the query windows
// registered, and the condition dialog answered at once, as by a user who
// only presses OK.

#include "platform/remote/EventLoop.h"
#include "components/grid/DBGridEx.h"
#include "core/QmDataLayer.h"
#include "core/QmQueryExp.h"
#include "queries/QueryForms.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <functional>

// Prepare fills the data folder before the server starts; Run measures with
// the client logged in and gives the program's status.
inline int RunQueryWindowBench(int argc, char *argv[], const std::function<bool(const QString &data)> &prepare,
                               const std::function<int(const QString &data)> &run)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(remote::withQtEventLoop(argc), argv);
    TQmDataLayer layer;
    larktest::LarkServerProcess server;
    const QString data = server.dataDir();
    if (!prepare(data))
        return 1;
    if (const QString error = server.start(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    try {
        TSysData *session = larktest::StartClientSession(server.tcpPort());
        InstallGridEx();
        RegisterQueryForms();
        TQmQueryExp::ConditionDialog = [](TDataSetQm *, TQmQueryExp *exp) {
            exp->DoExecute(nullptr);
            return true;
        };
        const int status = run(data);
        UnregisterQueryForms();
        larktest::CloseClientSession(session);
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
}
