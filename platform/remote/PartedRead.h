#pragma once

#include "platform/db/ClientDataSet.h"
#include "platform/remote/Channel.h"

#include <QPointer>

namespace remote {

// A read whose packet the server sends in parts as it makes them: each part's
// blocks are decoded on the thread that receives it, so the rows of the first
// blocks are at hand while the rest is still made and travelling. A server or
// transport that sends the answer whole serves it too, as one block of rows.
class PartedRead : public db::RowStream
{
public:
    // Sends the request, whose Result is a data packet, and waits as a
    // blocking call waits until the fields and the first rows came or the
    // call ended. Raises the call's failure when it ended without rows.
    static std::unique_ptr<PartedRead> open(ClientChannel &channel, Request request);
    ~PartedRead() override;

    std::vector<db::PacketRows> take(bool *ended) override;
    // Every block, once the read ended, waiting as a blocking call waits;
    // raises the read's failure, whatever came before it.
    std::vector<db::PacketRows> takeAll();
    void setNotify(std::function<void()> notify) override;
    void cancel() override;

    struct State;

private:
    PartedRead(ClientChannel &channel, std::shared_ptr<State> state, PendingPtr call);
    QPointer<ClientChannel> m_channel;
    std::shared_ptr<State> m_state;
    PendingPtr m_call;
};

} // namespace remote
