#pragma once
// A TCP channel that counts the requests leaving the client, to show how
// many round trips an operation takes.

#include "platform/remote/Channel.h"

#include <QStringList>

#include <functional>

namespace larktest {

class CountingChannel : public remote::TcpChannel
{
public:
    using TcpChannel::TcpChannel;
    int requests = 0;
    // The operations sent, in order ("ApplyUpdatesEx", "GetRecords", ...).
    QStringList operations;
    // Runs as a request leaves, before its answer is waited for: what the
    // event loop may deliver while the client waits.
    std::function<void(const QString &operation)> beforeTransmit;

protected:
    void transmit(const remote::PendingPtr &call) override
    {
        ++requests;
        operations << call->request.operation;
        if (beforeTransmit)
            beforeTransmit(call->request.operation);
        TcpChannel::transmit(call);
    }
};

} // namespace larktest
