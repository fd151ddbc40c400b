#pragma once

// The rows and change log that clone cursors share. Private to the dataset engine.

#include "platform/db/ClientDataSet.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace db {

// A row's values: a stretch of the store's block for a row as read, an array
// of its own for a row posted since, or, for a new row much like the last one
// posted whole, the few values it holds of its own over that row's.
// Copies of a stretch or of a row over another share them: the store's
// blocks never change and live as long as the store.
class RowValues {
public:
    // The values a row holds of its own, by ascending field, over a base row
    // that has the rest; the field numbers follow it in the same allocation.
    struct Overlay {
        const Variant *base;
        const Variant *values;
        quint32 count;
        const quint16 *fields() const { return reinterpret_cast<const quint16 *>(this + 1); }
        quint16 *fields() { return reinterpret_cast<quint16 *>(this + 1); }
    };

    RowValues() = default;
    RowValues(std::vector<Variant> &&values) : m_size(quint32(values.size())), m_kind(Owned)
    {
        Variant *own = new Variant[m_size];
        std::move(values.begin(), values.end(), own);
        m_data = own;
    }
    static RowValues inBlock(const Variant *at, size_t size)
    {
        RowValues v;
        v.m_data = at;
        v.m_size = quint32(size);
        return v;
    }
    static RowValues over(const Overlay *overlay, size_t size)
    {
        RowValues v;
        v.m_overlay = overlay;
        v.m_size = quint32(size);
        v.m_kind = Over;
        return v;
    }
    RowValues(const RowValues &o) : m_data(o.m_data), m_size(o.m_size), m_kind(o.m_kind)
    {
        if (m_kind == Owned) {
            Variant *own = new Variant[m_size];
            std::copy(o.m_data, o.m_data + m_size, own);
            m_data = own;
        }
    }
    RowValues(RowValues &&o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0)), m_kind(std::exchange(o.m_kind, InBlock))
    {
    }
    RowValues &operator=(RowValues o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_kind, o.m_kind);
        return *this;
    }
    ~RowValues()
    {
        if (m_kind == Owned)
            delete[] m_data;
    }

    size_t size() const { return m_size; }
    const Variant &operator[](size_t i) const
    {
        if (m_kind != Over)
            return m_data[i];
        const Overlay &o = *m_overlay;
        const quint16 *fields = o.fields();
        for (quint32 k = 0; k < o.count && fields[k] <= i; ++k)
            if (fields[k] == i)
                return o.values[k];
        return o.base[i];
    }
    // The values as one span: the row's own, or, for a row over another, made
    // in `scratch` (valid until scratch changes).
    std::span<const Variant> span(std::vector<Variant> &scratch) const
    {
        if (m_kind != Over)
            return {m_data, m_size};
        scratch.assign(m_overlay->base, m_overlay->base + m_size);
        for (quint32 k = 0; k < m_overlay->count; ++k)
            scratch[m_overlay->fields()[k]] = m_overlay->values[k];
        return {scratch.data(), m_size};
    }
    const Overlay *overlay() const { return m_kind == Over ? m_overlay : nullptr; }
    std::vector<Variant> toVector() const
    {
        std::vector<Variant> out;
        if (m_kind != Over) {
            out.assign(m_data, m_data + m_size);
            return out;
        }
        span(out);
        return out;
    }

private:
    enum Kind : quint8 { InBlock, Owned, Over };
    // Sixteen bytes: a large table holds one of these a row.
    union {
        const Variant *m_data = nullptr;
        const Overlay *m_overlay;
    };
    quint32 m_size = 0;
    Kind m_kind = InBlock;
};

static_assert(sizeof(RowValues) == 16);

// A row's values as last read from the server, shared by the row and its
// undo entries. A pointer wide, so that the rows of a large table stay small;
// the rows of one store are used by one thread at a time.
class OriginalValues {
public:
    OriginalValues() = default;
    explicit OriginalValues(RowValues &&values) : m_box(new Box{1, std::move(values)}) {}
    OriginalValues(const OriginalValues &o) : m_box(o.m_box)
    {
        if (m_box)
            ++m_box->refs;
    }
    OriginalValues(OriginalValues &&o) noexcept : m_box(std::exchange(o.m_box, nullptr)) {}
    OriginalValues &operator=(OriginalValues o) noexcept
    {
        std::swap(m_box, o.m_box);
        return *this;
    }
    ~OriginalValues() { reset(); }

    void reset()
    {
        if (m_box && --m_box->refs == 0)
            delete m_box;
        m_box = nullptr;
    }
    explicit operator bool() const { return m_box != nullptr; }
    const RowValues &operator*() const { return m_box->values; }

private:
    struct Box {
        int refs;
        RowValues values;
    };
    Box *m_box = nullptr;
};

struct ClientDataSet::Row {
    RowValues values;
    // The row as last read from the server, kept from its first change on.
    OriginalValues original;
    quint32 seq = 0;  // order of the row's first change since the last merge
    db::UpdateStatus status = db::UpdateStatus::Unmodified;
    // False for a row inserted and then deleted (or undone): it never reached
    // the server, so it leaves no trace.
    bool alive = true;

    bool visible() const { return alive && status != db::UpdateStatus::Deleted; }
    bool logged() const { return alive && status != db::UpdateStatus::Unmodified; }
};

struct ClientDataSet::Store {
    QList<FieldDef> defs;
    std::vector<Row> rows;
    // The values of the rows as read: one block, or one per block of a read
    // that arrived in blocks.
    std::vector<ValueBlock> blocks;
    // The rows posted since keep their values in blocks of their own: a walk
    // that appends a hundred thousand rows makes a few dozen allocations
    // rather than one a row. A new row much like the last one posted whole
    // (the same blanks and defaults, a few values of its own) keeps only
    // those few, over that row's; the rest is read from there. What a later
    // edit of a row leaves behind stays until the rows are replaced.
    Variant *postedNext = nullptr;
    size_t postedLeft = 0;  // values still free in the last posted block
    size_t postedUsed = 0;  // values posted into blocks since the rows were replaced
    const Variant *postedBase = nullptr;  // the last row posted whole
    size_t postedBaseWidth = 0;
    std::vector<std::unique_ptr<quint64[]>> overlayChunks;
    quint64 *overlayNext = nullptr;
    size_t overlayLeft = 0;  // words
    std::vector<quint16> differing;
    void forgetPosted()
    {
        postedNext = nullptr;
        postedLeft = 0;
        postedUsed = 0;
        postedBase = nullptr;
        postedBaseWidth = 0;
        overlayChunks.clear();
        overlayNext = nullptr;
        overlayLeft = 0;
    }
    Variant *postedValues(size_t count)
    {
        if (postedLeft < count) {
            // Each block as large as all before it: few blocks for many rows,
            // a small one for the few lines of a bill.
            const size_t size = std::max(count, std::clamp<size_t>(postedUsed, 256, size_t(512) * 1024));
            blocks.emplace_back(size);
            postedNext = blocks.back().data();
            postedLeft = size;
        }
        Variant *at = postedNext;
        postedNext += count;
        postedLeft -= count;
        postedUsed += count;
        return at;
    }
    // The same value to the bit: a zero keeps its sign, a text its case.
    static bool sameValue(const Variant &a, const Variant &b)
    {
        if (a.type() != b.type())
            return false;
        switch (a.type()) {
        case VarType::Double:
        case VarType::DateTime: {
            const double x = a.toDouble(), y = b.toDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            return a == b;
        }
    }
    // A row over another: its own values and its base's in one allocation.
    RowValues::Overlay *newOverlay(const Variant *base, std::span<const quint16> fields, const Variant *from)
    {
        return overlayOf(base, fields, [from](quint16 f) -> const Variant & { return from[f]; });
    }
    template<class ValueOf>
    RowValues::Overlay *overlayOf(const Variant *base, std::span<const quint16> fields, const ValueOf &valueOf)
    {
        const size_t words = (sizeof(RowValues::Overlay) + fields.size() * sizeof(quint16) + 7) / 8;
        if (overlayLeft < words) {
            const size_t chunk = std::max<size_t>(words, 64 * 1024);
            overlayChunks.push_back(std::make_unique<quint64[]>(chunk));
            overlayNext = overlayChunks.back().get();
            overlayLeft = chunk;
        }
        Variant *at = postedValues(fields.size());
        auto *o = new (overlayNext) RowValues::Overlay{base, at, quint32(fields.size())};
        overlayNext += words;
        overlayLeft -= words;
        std::copy(fields.begin(), fields.end(), o->fields());
        for (size_t k = 0; k < fields.size(); ++k)
            at[k] = valueOf(fields[k]);
        return o;
    }
    // The values a row takes when some of its fields change (the keys an
    // apply gives new rows): a row over another stays so, with the changed
    // fields among its own.
    RowValues changedValues(const RowValues &row, std::vector<Variant> &&values, const std::vector<int> &changedFields)
    {
        const RowValues::Overlay *over = row.overlay();
        if (!over)
            return RowValues(std::move(values));
        differing.assign(over->fields(), over->fields() + over->count);
        for (int f : changedFields)
            differing.push_back(quint16(f));
        std::sort(differing.begin(), differing.end());
        differing.erase(std::unique(differing.begin(), differing.end()), differing.end());
        if (differing.size() * 4 > values.size())
            return RowValues(std::move(values));
        return RowValues::over(newOverlay(over->base, differing, values.data()), values.size());
    }
    // The same, given only the fields that change, each once with its new
    // value: a row over another takes them without its other values being
    // copied out of it and its base first.
    RowValues changedValues(const RowValues &row, std::span<const std::pair<int, Variant>> changes)
    {
        const auto valueOf = [&](quint16 f) -> const Variant & {
            for (const auto &c : changes)
                if (c.first == f)
                    return c.second;
            return row[f];
        };
        if (const RowValues::Overlay *over = row.overlay()) {
            differing.assign(over->fields(), over->fields() + over->count);
            for (const auto &c : changes)
                differing.push_back(quint16(c.first));
            std::sort(differing.begin(), differing.end());
            differing.erase(std::unique(differing.begin(), differing.end()), differing.end());
            if (differing.size() * 4 <= row.size())
                return RowValues::over(overlayOf(over->base, differing, valueOf), row.size());
        }
        std::vector<Variant> values = row.toVector();
        for (const auto &c : changes)
            values[size_t(c.first)] = c.second;
        return RowValues(std::move(values));
    }
    RowValues posted(std::vector<Variant> &&values)
    {
        const size_t width = values.size();
        if (width == 0)
            return RowValues(std::move(values));
        if (postedBase && postedBaseWidth == width && width <= 65535) {
            differing.clear();
            for (size_t f = 0; f < width; ++f)
                if (!sameValue(values[f], postedBase[f]))
                    differing.push_back(quint16(f));
            // Copied, not taken: a caller that makes row after row in one
            // buffer finds it as it was.
            if (differing.size() * 4 <= width)
                return RowValues::over(newOverlay(postedBase, differing, values.data()), width);
        }
        Variant *at = postedValues(width);
        std::move(values.begin(), values.end(), at);
        postedBase = at;
        postedBaseWidth = width;
        return RowValues::inBlock(at, width);
    }
    std::vector<int> natural;  // row ids in their natural order, dead ones included
    struct Undo {
        int id;
        Row before;
        bool valuesInOriginal;  // the values moved on into the row's original
    };
    std::vector<Undo> journal;
    // Save points count on across merges, so that one taken before a merge
    // cannot undo changes made after it.
    qint64 journalBase = 0;

    void clearJournal()
    {
        journalBase += qint64(journal.size()) + 1;
        journal.clear();
    }
    int changed = 0;
    quint32 seq = 0;
    std::vector<ClientDataSet *> cursors;

    // The changed rows in the order of their first change, as the server
    // must apply them: the records of the delta.
    std::vector<int> loggedInOrder() const
    {
        std::vector<int> ids;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].logged())
                ids.push_back(int(i));
        std::sort(ids.begin(), ids.end(), [&](int a, int b) { return rows[size_t(a)].seq < rows[size_t(b)].seq; });
        return ids;
    }

    // The rows point into the block, which the store keeps until it loads
    // other rows: nothing outside the store holds a row's values.
    void load(PacketRows &&data)
    {
        defs = std::move(data.fields);
        const size_t width = size_t(defs.size());
        rows.clear();
        clearJournal();
        rows.reserve(data.rowCount);
        adviseLargePages(rows.data(), data.rowCount * sizeof(Row));
        rows.resize(data.rowCount);
        natural.resize(data.rowCount);
        for (size_t i = 0; i < data.rowCount; ++i) {
            rows[i].values = RowValues::inBlock(data.values.data() + i * width, width);
            natural[i] = int(i);
        }
        blocks.clear();
        forgetPosted();
        blocks.push_back(std::move(data.values));
        changed = 0;
        seq = 0;
    }

    // A read's blocks, in order, with room for all their rows taken at once.
    void load(std::vector<PacketRows> &&read)
    {
        size_t total = 0;
        for (const PacketRows &b : read)
            total += b.rowCount;
        rows.clear();
        rows.reserve(total);
        natural.reserve(total);
        adviseLargePages(rows.data(), total * sizeof(Row));
        load(std::move(read.front()));
        for (size_t i = 1; i < read.size(); ++i)
            append(std::move(read[i]));
    }

    // Rows that came after the others, at the end of the natural order; the
    // rows already held keep their ids and their values stay where they are.
    int append(PacketRows &&data)
    {
        const size_t width = size_t(defs.size());
        const size_t first = rows.size();
        rows.resize(first + data.rowCount);
        natural.reserve(natural.size() + data.rowCount);
        for (size_t i = 0; i < data.rowCount; ++i) {
            rows[first + i].values = RowValues::inBlock(data.values.data() + i * width, width);
            natural.push_back(int(first + i));
        }
        blocks.push_back(std::move(data.values));
        return int(first);
    }

    // Every change of a row goes through here, so that the change log, the
    // save points and every cursor's view and aggregates stay in step.
    // A row's first change moves its values on into its original rather than
    // copying them, which keeps an edit of every row of a large table linear.
    void update(int id, Row &&next, ClientDataSet *origin, int hint, bool firstChange = false)
    {
        Row &slot = rows[size_t(id)];
        Row before = std::exchange(slot, std::move(next));
        if (firstChange)
            slot.original = OriginalValues(std::move(before.values));
        const RowValues &oldValues = firstChange ? *slot.original : before.values;
        changed += int(slot.logged()) - int(before.logged());
        // The other cursors redraw the row only where they show a field that
        // changed.
        std::vector<int> differing;
        const bool compared = cursors.size() > 1 && before.visible() && slot.visible() && oldValues.size() == slot.values.size();
        if (compared)
            for (size_t f = 0; f < oldValues.size(); ++f)
                if (!(oldValues[f] == slot.values[f]))
                    differing.push_back(int(f));
        const ChangedFields fields = compared ? ChangedFields(differing) : ChangedFields();
        // A cursor told may open or close others: they are told as they were
        // before. One cursor, the usual case, needs no copy of the list.
        std::vector<Variant> scratch;
        const std::span<const Variant> old = oldValues.span(scratch);
        if (cursors.size() == 1) {
            ClientDataSet *c = cursors.front();
            c->rowChanged(id, old, before.visible(), c == origin, c == origin ? hint : -1, fields);
        } else {
            const std::vector<ClientDataSet *> cs = cursors;
            for (ClientDataSet *c : cs)
                c->rowChanged(id, old, before.visible(), c == origin, c == origin ? hint : -1, fields);
        }
        journal.push_back({id, std::move(before), firstChange});
    }
};

// A read in blocks that goes on after the dataset opened: the stream tells of
// arrivals on its own thread, and this object, living on the dataset's
// thread, takes them there. Once stopped it takes nothing more, and it goes
// by deleteLater, as it may be stopped from within its own call.
class ClientDataSet::BlockRead : public QObject {
public:
    BlockRead(ClientDataSet &owner, std::unique_ptr<RowStream> stream) : m_owner(owner), m_stream(std::move(stream))
    {
        m_stream->setNotify([this] {
            // One call waiting is enough: it takes whatever came by then.
            if (!m_posted.exchange(true))
                QMetaObject::invokeMethod(this, [this] { arrived(); }, Qt::QueuedConnection);
        });
    }
    ~BlockRead() override { stop(); }

    std::vector<PacketRows> take(bool *ended)
    {
        m_posted = false;
        return m_stream->take(ended);
    }
    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        m_stream->setNotify({});
        m_stream->cancel();
        if (waiter)
            waiter->quit();
    }
    // Quits once the read has ended.
    QPointer<QEventLoop> waiter;

private:
    void arrived()
    {
        if (!m_stopped)
            m_owner.takeArrivedRows();
    }

    ClientDataSet &m_owner;
    std::unique_ptr<RowStream> m_stream;
    std::atomic<bool> m_posted{false};
    bool m_stopped = false;
};

}  // namespace db
