#pragma once
// A TCP channel that counts the requests leaving the client, to show how
// many round trips an operation takes.

#include "platform/remote/Channel.h"

namespace larktest {

class CountingChannel : public remote::TcpChannel
{
public:
    using TcpChannel::TcpChannel;
    int requests = 0;

protected:
    void transmit(const remote::PendingPtr &call) override
    {
        ++requests;
        TcpChannel::transmit(call);
    }
};

} // namespace larktest
