#pragma once

// The rows and change log that clone cursors share. Private to the dataset engine.

#include "platform/db/ClientDataSet.h"

#include <utility>

namespace db {

// A row's values as last read from the server, shared by the row and its
// undo entries. A pointer wide, so that the rows of a large table stay small;
// the rows of one store are used by one thread at a time.
class OriginalValues {
public:
    OriginalValues() = default;
    explicit OriginalValues(std::vector<Variant> &&values) : m_box(new Box{1, std::move(values)}) {}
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
    const std::vector<Variant> &operator*() const { return m_box->values; }

private:
    struct Box {
        int refs;
        std::vector<Variant> values;
    };
    Box *m_box = nullptr;
};

struct ClientDataSet::Row {
    std::vector<Variant> values;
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

    void load(QList<FieldDef> &&fields, std::vector<std::vector<Variant>> &&data)
    {
        defs = std::move(fields);
        rows.clear();
        rows.resize(data.size());
        natural.resize(data.size());
        const size_t width = size_t(defs.size());
        for (size_t i = 0; i < data.size(); ++i) {
            rows[i].values = std::move(data[i]);
            rows[i].values.resize(width);
            natural[i] = int(i);
        }
        clearJournal();
        changed = 0;
        seq = 0;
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
        const std::vector<Variant> &oldValues = firstChange ? *slot.original : before.values;
        changed += int(slot.logged()) - int(before.logged());
        const std::vector<ClientDataSet *> cs = cursors;
        for (ClientDataSet *c : cs)
            c->rowChanged(id, oldValues, before.visible(), c == origin, c == origin ? hint : -1);
        journal.push_back({id, std::move(before), firstChange});
    }
};

}  // namespace db
