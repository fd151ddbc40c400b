#include "platform/remote/PartedRead.h"

#include <algorithm>
#include <deque>
#include <thread>

namespace remote {

// Decoders of one read at most: the reading thread only splits the parts
// into blocks, and the blocks are decoded side by side.
constexpr int kDecoders = 3;

// What the reading thread, the decoders and the dataset's thread share. The
// reading thread alone feeds the splitter (parts and the answer come one
// after another); every block takes its place in `order` as it is split,
// and is handed on once it and every block before it are decoded.
struct PartedRead::State : std::enable_shared_from_this<State>
{
    struct Slot
    {
        db::PacketBlock block;
        std::optional<db::PacketRows> rows;
        bool taken = false;
    };

    std::mutex mutex;
    std::deque<db::PacketRows> ready;
    std::deque<Slot> order;
    int decoders = 0;
    bool answered = false;  // the answer came: no block comes after those in order
    bool ended = false;
    bool cancelled = false;
    std::optional<Error> failure;
    std::function<void()> notify;
    // Rows split off the parts, whether handed on yet or not.
    quint64 rows = 0;
    db::PacketStreamReader reader{db::PacketStreamReader::Decode::Elsewhere};
    PendingCall *call = nullptr;

    // Under the mutex, as are all that follow.
    void told()
    {
        if (notify)
            notify();
        if (call)
            call->progress();
    }

    void queue(std::vector<db::PacketBlock> &&blocks)
    {
        for (db::PacketBlock &b : blocks) {
            rows += b.rows;
            order.push_back({std::move(b), std::nullopt, false});
        }
        for (size_t untaken = std::count_if(order.begin(), order.end(), [](const Slot &s) { return !s.taken; });
             untaken > size_t(decoders) && decoders < kDecoders; ++decoders)
            std::thread([self = shared_from_this()] { self->decode(); }).detach();
    }

    // A decoder's life: the first block nobody took, until none is left.
    void decode()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            auto slot = std::find_if(order.begin(), order.end(), [](const Slot &s) { return !s.taken; });
            if (slot == order.end() || ended || cancelled)
                break;
            slot->taken = true;
            const db::PacketBlock block = std::move(slot->block);
            Slot *const at = &*slot;
            lock.unlock();
            std::optional<db::PacketRows> decoded;
            QString error;
            try {
                decoded = db::decodePacketBlock(reader.fields(), block);
            } catch (const db::PacketError &e) {
                error = QString::fromUtf8(e.what());
            }
            lock.lock();
            if (ended || cancelled)
                break;
            if (!decoded) {
                fail(Error(ErrorKind::Protocol, error));
                told();
                break;
            }
            at->rows = std::move(decoded);
            handOn();
        }
        --decoders;
    }

    // The decoded blocks at the front of the order, and the end once the
    // answer came and every block before it is handed on.
    void handOn()
    {
        bool more = false;
        while (!order.empty() && order.front().rows) {
            ready.push_back(std::move(*order.front().rows));
            order.pop_front();
            more = true;
        }
        if (answered && order.empty() && !ended) {
            ended = true;
            more = true;
        }
        if (more)
            told();
    }

    void part(const QByteArray &bytes)
    {
        std::lock_guard lock(mutex);
        if (cancelled || ended)
            return;
        try {
            reader.feed(bytes);
            queue(reader.takeBlocks());
        } catch (const db::PacketError &e) {
            fail(Error(ErrorKind::Protocol, QString::fromUtf8(e.what())));
            told();
        }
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
                queue(reader.takeBlocks());
                if (rows == 0)
                    order.push_back({{}, db::PacketRows{reader.fields(), 0, {}}, true});
            } else {
                whole(bytes);
            }
            answered = true;
            handOn();
            return;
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
            order.push_back({{}, std::move(all), true});
            return;
        }
        if (all.fields != reader.fields() || all.rowCount < rows)
            throw Error(ErrorKind::Protocol, QStringLiteral("The answer sent again differs from its parts"));
        const size_t width = size_t(all.fields.size());
        db::PacketRows rest{all.fields, all.rowCount - rows, db::ValueBlock((all.rowCount - rows) * width)};
        std::copy(all.values.data() + rows * width, all.values.data() + all.rowCount * width, rest.values.data());
        rows += rest.rowCount;
        order.push_back({{}, std::move(rest), true});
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

std::vector<db::PacketRows> PartedRead::takeAll()
{
    for (;;) {
        const unsigned seen = m_call->progressCount();
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->ended) {
                if (m_state->failure)
                    throw *m_state->failure;
                std::vector<db::PacketRows> out;
                out.reserve(m_state->ready.size());
                for (db::PacketRows &b : m_state->ready)
                    out.push_back(std::move(b));
                m_state->ready.clear();
                return out;
            }
        }
        if (!m_channel)
            throw Error(ErrorKind::Connection, QStringLiteral("The channel of the read is gone"));
        m_channel->waitProgress(m_call, seen);
    }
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
