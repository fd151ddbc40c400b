/*
 * Loads a dataset's rows either whole or in blocks that go on arriving after the open. fetchInto
 * fills a store with the first rows and returns a stream only while more may follow. startRead
 * keeps that stream in m_read, and takeArrivedRows appends what it brings to the store and passes
 * the new rows to each cursor through rowsAppended. stopRead must come before another read takes
 * the place of a running one.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/ClientDataSetStore.h"

#include <QEventLoop>

namespace db {

std::unique_ptr<RowStream> ClientDataSet::fetchInto(Store &store)
{
    if (!ReadInBlocks) {
        if (std::optional<std::vector<PacketRows>> blocks = m_provider->readBlocks(CommandText, Params)) {
            if (blocks->empty())
                throw DataSetError(QStringLiteral("%1: The read gave no fields").arg(Name()));
            // Compared before the load, which moves the blocks away: a mismatch throws with the
            // store still untouched.
            for (size_t i = 1; i < blocks->size(); ++i)
                if ((*blocks)[i].fields != blocks->front().fields)
                    throw DataSetError(QStringLiteral("%1: The rows of a read changed their fields").arg(Name()));
            store.load(std::move(*blocks));
        } else {
            store.load(fetchRows(CommandText));
        }
        return nullptr;
    }
    std::unique_ptr<RowStream> read = m_provider->openRows(CommandText, Params);
    if (!read) {
        store.load(fetchRows(CommandText));
        return nullptr;
    }
    bool ended = false;
    std::vector<PacketRows> blocks = read->take(&ended);
    if (blocks.empty())
        throw DataSetError(QStringLiteral("%1: The read gave no fields").arg(Name()));
    store.load(std::move(blocks.front()));
    for (size_t i = 1; i < blocks.size(); ++i) {
        // The first block has been moved into the store by now, so its fields are compared through
        // store.defs.
        if (blocks[i].fields != store.defs)
            throw DataSetError(QStringLiteral("%1: The rows of a read changed their fields").arg(Name()));
        store.append(std::move(blocks[i]));
    }
    if (ended)
        read.reset();
    return read;
}

void ClientDataSet::startRead(std::unique_ptr<RowStream> stream)
{
    m_read = std::make_unique<BlockRead>(*this, std::move(stream));
}

void ClientDataSet::stopRead()
{
    if (!m_read)
        return;
    m_read->stop();
    // m_read is null at once, so a new read can start, while the old object lives until the event
    // loop deletes it and a call from its own stack can return.
    m_read.release()->deleteLater();
}

void ClientDataSet::takeArrivedRows()
{
    if (!m_read || !m_store)
        return;
    bool ended = false;
    QString error;
    std::vector<PacketRows> blocks;
    const int first = int(m_store->rows.size());
    try {
        // Until nothing more is at hand: a failure that came behind the last
        // rows shows on the call after them.
        for (;;) {
            std::vector<PacketRows> more = m_read->take(&ended);
            if (more.empty())
                break;
            for (PacketRows &b : more) {
                if (b.fields != m_store->defs)
                    throw DataSetError(QStringLiteral("%1: The rows of a read changed their fields").arg(Name()));
                blocks.push_back(std::move(b));
            }
            if (ended)
                break;
        }
    } catch (const std::exception &e) {
        // A failure ends the read, but the blocks gathered before it are still appended below.
        ended = true;
        error = QString::fromUtf8(e.what());
    }
    if (!blocks.empty()) {
        for (PacketRows &b : blocks)
            m_store->append(std::move(b));
        const std::vector<ClientDataSet *> cs = m_store->cursors;
        for (ClientDataSet *c : cs)
            c->rowsAppended(first);
    }
    if (!ended)
        return;
    // The read is gone before AfterRead runs, so the handler finds none running and may start one.
    stopRead();
    if (AfterRead)
        AfterRead(*this, error);
    else if (!error.isEmpty())
        qWarning("%s: the read ended early: %s", qPrintable(Name()), qPrintable(error));
}

// The rows from firstId on came at the end of the natural order: they join
// the view where it would have had them, every row before keeps its place
// unless an index puts a new one ahead of it.
void ClientDataSet::rowsAppended(int firstId)
{
    if (!Active())
        return;
    const Store &s = *m_store;
    const int keep = currentRow();
    notifyViewAboutToBeRebuilt();
    m_member.resize(s.rows.size(), 0);
    const size_t before = m_view.size();
    std::vector<Variant> scratch;
    for (size_t id = size_t(firstId); id < s.rows.size(); ++id)
        if (passes(int(id))) {
            m_view.push_back(int(id));
            m_member[id] = 1;
            if (m_aggregatesActive)
                aggregateRow(s.rows[id].values.span(scratch), true);
        }
    // Only the new tail is sorted, then merged with the part already in order. Old keys 10, 30 and
    // new keys 30, 20 give 10, 20, 30, 30, with the old 30 ahead of the new one.
    if (!m_sortKeys.empty()) {
        const auto less = [this](int a, int b) { return keyLess(a, b); };
        std::stable_sort(m_view.begin() + qsizetype(before), m_view.end(), less);
        std::inplace_merge(m_view.begin(), m_view.begin() + qsizetype(before), m_view.end(), less);
    }
    notifyViewRebuilt();
    resync(keep);
}

void ClientDataSet::WaitForRows()
{
    if (!m_read)
        return;
    QEventLoop loop;
    m_read->waiter = &loop;
    // User input waits while the loop runs, so nobody can edit or close the dataset halfway
    // through the read.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace db
