#include "platform/remote/PartedRead.h"

#include <deque>

namespace remote {

// What the reading thread and the dataset's thread share. The reading thread
// alone feeds the decoder (parts and the answer come one after another).
struct PartedRead::State
{
    std::mutex mutex;
    std::deque<db::PacketRows> ready;
    bool ended = false;
    bool cancelled = false;
    std::optional<Error> failure;
    std::function<void()> notify;
    // Rows handed on, and whether any part came.
    quint64 rows = 0;
    bool parted = false;
    db::PacketStreamReader reader;
    PendingCall *call = nullptr;

    // Under the mutex.
    void publish(std::vector<db::PacketRows> &&blocks)
    {
        for (db::PacketRows &b : blocks) {
            rows += b.rowCount;
            ready.push_back(std::move(b));
        }
    }
    void told()
    {
        if (notify)
            notify();
        if (call)
            call->progress();
    }

    void part(const QByteArray &bytes)
    {
        std::lock_guard lock(mutex);
        if (cancelled || ended)
            return;
        parted = true;
        try {
            reader.feed(bytes);
            publish(reader.take());
        } catch (const db::PacketError &e) {
            fail(Error(ErrorKind::Protocol, QString::fromUtf8(e.what())));
        }
        told();
    }

    void complete(const Response &answer)
    {
        std::lock_guard lock(mutex);
        if (cancelled || ended)
            return;
        try {
            ClientChannel::unwrap(answer);
            const Value *result = findParam(answer.params, QStringLiteral("Result"));
            const QByteArray bytes = result ? (result->type() == Type::Variant ? result->inner() : *result).toBinary()
                                            : QByteArray();
            if (answer.joined > 0) {
                if (answer.joined != reader.bytesFed())
                    throw Error(ErrorKind::Protocol, QStringLiteral("Parts of the answer were lost"));
                reader.feed(bytes);
                reader.finish();
                publish(reader.take());
                if (rows == 0)
                    ready.push_back(db::PacketRows{reader.fields(), 0, {}});
            } else {
                whole(bytes);
            }
            ended = true;
        } catch (const Error &e) {
            fail(e);
        } catch (const db::PacketError &e) {
            fail(Error(ErrorKind::Protocol, QString::fromUtf8(e.what())));
        }
        told();
    }

    // The answer whole: sent so, or sent again whole after a lost connection
    // while some of its rows had come in parts; those are not handed on twice.
    void whole(const QByteArray &bytes)
    {
        db::PacketRows all = db::decodePacketRows(bytes);
        if (rows == 0) {
            ready.push_back(std::move(all));
            return;
        }
        if (all.fields != reader.fields() || all.rowCount < rows)
            throw Error(ErrorKind::Protocol, QStringLiteral("The answer sent again differs from its parts"));
        const size_t width = size_t(all.fields.size());
        db::PacketRows rest{all.fields, all.rowCount - rows, db::ValueBlock((all.rowCount - rows) * width)};
        std::copy(all.values.data() + rows * width, all.values.data() + all.rowCount * width, rest.values.data());
        rows += rest.rowCount;
        ready.push_back(std::move(rest));
    }

    void fail(const Error &e)
    {
        failure = e;
        ended = true;
    }
};

std::unique_ptr<PartedRead> PartedRead::open(ClientChannel &channel, Request request)
{
    request.parts = true;
    auto state = std::make_shared<State>();
    const PendingPtr call = channel.prepare(std::move(request));
    // The call holds the state, not the other way round: a call the channel
    // still follows after the read is gone finds the state cancelled.
    call->onPart = [state](const QByteArray &part) { state->part(part); };
    call->onComplete = [state](const Response &answer) { state->complete(answer); };
    state->call = call.get();
    std::unique_ptr<PartedRead> read(new PartedRead(channel, state, call));
    channel.postParts(call);
    for (;;) {
        const unsigned seen = call->progressCount();
        {
            std::lock_guard lock(state->mutex);
            if (!state->ready.empty())
                break;
            if (state->ended) {
                if (state->failure)
                    throw *state->failure;
                break;
            }
        }
        channel.waitProgress(call, seen);
    }
    return read;
}

PartedRead::PartedRead(ClientChannel &channel, std::shared_ptr<State> state, PendingPtr call)
    : m_channel(&channel), m_state(std::move(state)), m_call(std::move(call))
{
}

PartedRead::~PartedRead()
{
    cancel();
}

std::vector<db::PacketRows> PartedRead::take(bool *ended)
{
    std::lock_guard lock(m_state->mutex);
    std::vector<db::PacketRows> out;
    out.reserve(m_state->ready.size());
    for (db::PacketRows &b : m_state->ready)
        out.push_back(std::move(b));
    m_state->ready.clear();
    if (m_state->failure && out.empty())
        throw *m_state->failure;
    // The rows before a failure are handed on first; the failure next time.
    *ended = m_state->ended && !m_state->failure;
    return out;
}

void PartedRead::setNotify(std::function<void()> notify)
{
    std::lock_guard lock(m_state->mutex);
    m_state->notify = std::move(notify);
}

void PartedRead::cancel()
{
    bool running = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->notify = nullptr;
        running = !m_state->ended && !m_state->cancelled;
        m_state->cancelled = true;
        m_state->call = nullptr;
    }
    if (running && m_channel)
        m_channel->abandon(m_call);
}

} // namespace remote
