/*
 * Shows the rows of a store, which clones may share, through a view of its own. m_view lists the
 * row numbers that pass range and filter in display order, and m_member marks by row number which
 * are in it. internalOpen adopts a store, compiles filter and index and builds the view; posts and
 * deletes hand the store a whole new Row, and rowChanged adjusts one cursor's view to a changed
 * row. A new filter, index or master record rebuilds the view instead. A row number stays while
 * positions shift, so the two must not be mixed.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/ClientDataSetStore.h"

#include <QCollator>

#include <algorithm>

namespace db {

// Ties a detail dataset to its master's notices for as long as it exists. Without fetch the detail
// narrows its own rows to the master's record; with fetch the callback loads them.
class ClientDataSet::MasterLink : public DataLink {
public:
    MasterLink(ClientDataSet &detail, DataSet &master) : m_detail(detail), m_master(&master) { master.addLink(this); }
    ~MasterLink() override
    {
        if (m_master)
            m_master->removeLink(this);
    }
    void linkActiveChanged(DataSet &) override { follow(); }
    void linkDataSetChanged(DataSet &) override { follow(); }
    void linkScrolled(DataSet &) override { follow(); }
    void linkRowChanged(DataSet &master, int pos, ChangedFields) override
    {
        // pos counts from 0 and RecNo from 1. Changes to other master rows do not concern the
        // detail.
        if (pos == master.RecNo() - 1)
            follow();
    }
    // Keeps the destructor from calling removeLink on a master that is already gone.
    void linkDataSetDestroyed(DataSet &) override { m_master = nullptr; }

    DataSet *master() const { return m_master; }
    std::vector<QString> masterFields;
    std::function<void(ClientDataSet &, DataSet &)> fetch;

private:
    void follow()
    {
        if (!m_master)
            return;
        const Bookmark now = m_master->Active() ? m_master->GetBookmark() : Bookmark{-2};
        if (fetch) {
            // The master sends several notices for one move, and a fetch may be costly, so the
            // same record is fetched once. m_last starts with a value that even a closed master
            // does not give, so the first notice gets through.
            if (now == m_last && m_detail.Active())
                return;
            m_last = now;
            fetch(m_detail, *m_master);
        } else {
            m_detail.followMaster();
        }
    }

    ClientDataSet &m_detail;
    DataSet *m_master;
    Bookmark m_last{-3};
};

// ---- ClientDataSet -------------------------------------------------------

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    stopRead();
    m_masterLink.reset();
    if (m_store) {
        auto &cs = m_store->cursors;
        // The store keeps plain pointers to its cursors and lives on while a clone holds it, so
        // this one has to take itself off the list.
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
}

const QList<FieldDef> &ClientDataSet::fieldDefs() const
{
    // The result is a reference, so a closed dataset needs an empty list that outlives the call.
    static const QList<FieldDef> none;
    return m_store ? m_store->defs : none;
}

// Ignores case and surrounding blanks, so \"Id; Name\" split at the semicolon still finds both
// fields. Returns -1 for an unknown name or a closed dataset.
int ClientDataSet::fieldIndexOf(const QString &name) const
{
    const QList<FieldDef> &defs = fieldDefs();
    const QString n = name.trimmed();
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void ClientDataSet::adoptStore(std::shared_ptr<Store> store)
{
    m_store = std::move(store);
    m_store->cursors.push_back(this);
}

// Takes its rows from the first source at hand: rows given to it, then a store handed over by a
// clone or a refresh, then the provider. The store is adopted before the filter and index are
// compiled, because both look up their fields in its structure.
void ClientDataSet::internalOpen()
{
    std::shared_ptr<Store> store;
    std::unique_ptr<RowStream> stream;
    if (m_pendingRows) {
        store = std::make_shared<Store>();
        PacketRows rows = std::move(*m_pendingRows);
        m_pendingRows.reset();
        store->load(std::move(rows));
    } else if (m_pendingStore) {
        store = std::move(m_pendingStore);
    } else if (m_provider) {
        DoBeforeGetRecords();
        store = std::make_shared<Store>();
        stream = fetchInto(*store);
    } else {
        throw DataSetError(QStringLiteral("%1: Missing data provider or data packet").arg(Name()));
    }
    adoptStore(std::move(store));
    try {
        compileFilter();
        compileIndex();
        if (m_masterLink && !m_masterLink->fetch)
            applyMaster();
        rebuildView();
    } catch (...) {
        // Leaves the store's cursor list and drops what was half built, so a filter or index that
        // does not compile leaves nothing open behind it.
        internalClose();
        throw;
    }
    // Comes last, so rows that arrive later find a finished view to join.
    if (stream)
        startRead(std::move(stream));
}

// Drops what was compiled against this structure but keeps the filter text and index names, from
// which the next open compiles afresh.
void ClientDataSet::internalClose()
{
    stopRead();
    if (m_store) {
        auto &cs = m_store->cursors;
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
    m_store.reset();
    m_view.clear();
    m_member.clear();
    m_filterExpr.reset();
    m_sortKeys.clear();
    for (auto &a : m_aggregates)
        a->m_field = -1;
}

// Two steps: the position gives a row number, and that gives the row. Neither index is checked, so
// the caller must pass a position inside the view.
const Variant &ClientDataSet::viewValue(int pos, int field) const
{
    return m_store->rows[size_t(m_view[size_t(pos)])].values[size_t(field)];
}

const Variant &ClientDataSet::rowValue(int row, int field) const
{
    return m_store->rows[size_t(row)].values[size_t(field)];
}

bool ClientDataSet::rowExists(int row) const
{
    return m_store && row >= 0 && size_t(row) < m_store->rows.size() && m_store->rows[size_t(row)].visible();
}

int ClientDataSet::positionOf(int row) const
{
    if (row < 0 || size_t(row) >= m_member.size() || !m_member[size_t(row)])
        return -1;
    // Rows appended to an unsorted, unfiltered view stand at their own
    // number: a walk over every row of a large log finds each without a search.
    if (size_t(row) < m_view.size() && m_view[size_t(row)] == row)
        return row;
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

int ClientDataSet::currentRow() const
{
    if (!Active() || m_view.empty())
        return -1;
    // While editing, the bookmark says which row is meant, even if the view has shifted under the
    // position.
    if (State() == DataSetState::Edit)
        return GetBookmark().row;
    if (State() == DataSetState::Insert)
        return -1;
    return m_view[size_t(std::min(currentPos(), int(m_view.size()) - 1))];
}

// ---- views ---------------------------------------------------------------

bool ClientDataSet::passes(int id) const
{
    const Row &r = m_store->rows[size_t(id)];
    if (!r.visible())
        return false;
    if (m_rangeActive) {
        if (m_rangeEmpty)
            return false;
        for (size_t k = 0; k < m_rangeFields.size(); ++k) {
            const Variant &v = r.values[size_t(m_rangeFields[k])];
            // A null never matches, so a detail row without a key belongs to no master record.
            if (v.isNull() || Variant::compare(v, m_rangeValues[k]) != 0)
                return false;
        }
    }
    // A row over another is read whole here; the filter asks for no other row.
    thread_local std::vector<Variant> scratch;
    if (m_filterExpr && !m_filterExpr->matches(r.values.span(scratch)))
        return false;
    return !m_filtered || !OnFilterRecord || OnFilterRecord(*this, r.values.toVector());
}

bool ClientDataSet::keyLess(int a, int b) const
{
    const auto &va = m_store->rows[size_t(a)].values;
    const auto &vb = m_store->rows[size_t(b)].values;
    for (const SortKey &k : m_sortKeys) {
        const Variant &x = va[size_t(k.field)];
        const Variant &y = vb[size_t(k.field)];
        int c;
        const QString *sx = x.stringPtr(), *sy = y.stringPtr();
        // Two strings compare by the collator's rules, any other pair by Variant. Both collators
        // exist whenever there are sort keys, since compileIndex makes them before it sets the
        // keys.
        if (sx && sy)
            c = (k.caseInsensitive ? m_collatorCi : m_collator)->compare(*sx, *sy);
        else
            c = Variant::compare(x, y, k.caseInsensitive);
        if (c != 0)
            return k.desc ? c > 0 : c < 0;
    }
    return false;
}

// Tests exact equality, not the sort order: a name that changed only its case counts as a new key
// and is placed again.
bool ClientDataSet::sameKey(std::span<const Variant> a, std::span<const Variant> b) const
{
    for (const SortKey &k : m_sortKeys)
        if (!(a[size_t(k.field)] == b[size_t(k.field)]))
            return false;
    return true;
}

void ClientDataSet::insertSorted(int id)
{
    // The view must be sorted and must not hold id yet, and the store must already have the row's
    // new values. The place is after equal keys: a new 20 among 10, 20, 20, 30 goes to position 3.
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), id, [this](int x, int y) { return keyLess(x, y); });
    m_postedPos = int(it - m_view.begin());
    m_view.insert(it, id);
}

void ClientDataSet::rebuildView()
{
    const bool following = Active();
    if (following)
        notifyViewAboutToBeRebuilt();
    const Store &s = *m_store;
    m_view.clear();
    m_view.reserve(s.natural.size());
    // Sized by all rows, dead ones included, because it is indexed by row number and not by
    // position.
    m_member.assign(s.rows.size(), 0);
    for (int id : s.natural)
        if (passes(id)) {
            m_view.push_back(id);
            m_member[size_t(id)] = 1;
        }
    // Stable, so rows with equal keys stay in natural order.
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return keyLess(a, b); });
    recomputeAggregates();
    if (following)
        notifyViewRebuilt();
}

void ClientDataSet::refreshView(int keepRow)
{
    rebuildView();
    resync(keepRow);
}

// Fits the view to one row that already has its new values in the store; before holds the old
// ones, for the sort key and the aggregates. own marks the cursor that made the change: it gets
// only the removal and insertion notices here, and its caller sets the position. The others keep
// to the record they were on.
void ClientDataSet::rowChanged(int id, std::span<const Variant> before, bool wasVisible, bool own, int hint, ChangedFields fields)
{
    if (!Active())
        return;
    // Read before the view moves, while the position still leads to the right row.
    const int keep = own ? -1 : currentRow();
    if (m_member.size() <= size_t(id))
        m_member.resize(m_store->rows.size(), 0);
    const bool was = wasVisible && m_member[size_t(id)] != 0;
    const bool now = passes(id);
    const Row &row = m_store->rows[size_t(id)];
    if (own)
        m_postedPos = -1;
    int removedAt = -1;
    int insertedAt = -1;
    // Gives the position the row had. The row must be in the view, which was vouches for at both
    // calls.
    const auto eraseFromView = [this, id] {
        const auto it = std::find(m_view.begin(), m_view.end(), id);
        const int at = int(it - m_view.begin());
        m_view.erase(it);
        return at;
    };
    std::vector<Variant> scratch;
    if (was && now) {
        if (!m_sortKeys.empty() && !sameKey(before, row.values.span(scratch))) {
            removedAt = eraseFromView();
            insertSorted(id);
            insertedAt = m_postedPos;
            // A new key that sorts where the old one did (the identity an
            // apply gives a new row) moves nothing in the view.
            if (insertedAt == removedAt)
                removedAt = insertedAt = -1;
        }
        aggregateRow(before, false);
        if (m_aggregatesActive)
            aggregateRow(row.values.span(scratch), true);
    } else if (was) {
        removedAt = eraseFromView();
        aggregateRow(before, false);
    } else if (now) {
        if (!m_sortKeys.empty()) {
            insertSorted(id);
            insertedAt = m_postedPos;
        } else if (hint >= 0 && size_t(hint) <= m_view.size()) {
            // hint is a position in the view of the cursor that posted the row, used only when the
            // view has no sort order to place it by.
            m_view.insert(m_view.begin() + hint, id);
            m_postedPos = hint;
            insertedAt = hint;
        } else if (m_store->natural.back() == id) {
            m_view.push_back(id);
            insertedAt = int(m_view.size()) - 1;
        }
        else {
            // A row placed among others by another cursor: find its place afresh.
            m_member[size_t(id)] = 1;
            refreshView(keep);
            return;
        }
        if (m_aggregatesActive)
            aggregateRow(row.values.span(scratch), true);
    }
    // Set before any notice goes out, so that a handler asking for the row's position gets the new
    // answer.
    m_member[size_t(id)] = now;
    // The removal is told first because insertedAt counts in the view without the old entry: in a
    // view of rows 5, 6, 7, moving row 5 to the end removes 0 and inserts 2.
    if (removedAt >= 0)
        notifyRowRemoved(removedAt);
    if (insertedAt >= 0)
        notifyRowInserted(insertedAt, own && State() == DataSetState::Insert);
    if (own || !(was || now))
        return;
    if (!(was && now) || removedAt >= 0) {
        resync(keep);
        return;
    }
    // The row kept its place: the cursor stays where it is, and only what
    // shows this row hears of it -- bound fields only when it is their row.
    notifyRowChanged(positionOf(id), fields);
    if (keep != id)
        return;
    Field *changed = nullptr;
    int count = 0;
    const size_t width = std::min({size_t(FieldCount()), before.size(), row.values.size()});
    const auto compare = [&](int f) {
        if (size_t(f) < width && !(before[size_t(f)] == row.values[size_t(f)])) {
            changed = &fieldAt(f);
            ++count;
        }
    };
    if (fields.known())
        std::for_each(fields.fields().begin(), fields.fields().end(), compare);
    else
        for (int f = 0; f < int(width); ++f)
            compare(f);
    // A single changed field is named so that only it needs to be shown again; null stands for
    // several.
    if (count > 0)
        notifyRecordChanged(count == 1 ? changed : nullptr);
}

void ClientDataSet::compileFilter()
{
    m_filterExpr.reset();
    if (!m_filtered || m_filter.trimmed().isEmpty() || !m_store)
        return;
    m_filterExpr = std::make_unique<FilterExpression>(
        m_filter, [this](const QString &n) { return fieldIndexOf(n); }, m_filterOptions);
}

// Turns the chosen index into sort keys, with field names resolved to numbers. With fields \"A;B\"
// and descFields \"B\", A ascends and B descends, while def.descending turns every key round.
// Without an index there are no keys and the view stays in natural order.
void ClientDataSet::compileIndex()
{
    m_sortKeys.clear();
    if (!m_store)
        return;
    IndexDef def;
    if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(),
                                     [this](const IndexDef &d) { return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0; });
        if (it == m_indexDefs.end())
            throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(Name(), m_indexName));
        def = *it;
    } else if (!m_indexFieldNames.isEmpty()) {
        def.fields = m_indexFieldNames;
    } else {
        return;
    }
    QStringList desc;
    for (const QString &d : def.descFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        desc << d.trimmed();
    // Collected apart from m_sortKeys, so an unknown field throws without leaving half an order in
    // place.
    std::vector<SortKey> keys;
    for (const QString &raw : def.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        const int f = fieldIndexOf(name);
        if (f < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
        keys.push_back({f, def.descending || desc.contains(name, Qt::CaseInsensitive), def.caseInsensitive});
    }
    if (!m_collator) {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        m_collator = std::make_unique<QCollator>(chinese);
        m_collatorCi = std::make_unique<QCollator>(chinese);
        m_collatorCi->setCaseSensitivity(Qt::CaseInsensitive);
    }
    m_sortKeys = std::move(keys);
}

void ClientDataSet::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    // Nothing depends on the text yet: internalOpen or setFiltered compiles it when it is needed,
    // and a mistake in it shows only then.
    if (!Active() || !m_filtered) {
        m_filter = filter;
        return;
    }
    CheckBrowseMode();
    const QString old = std::exchange(m_filter, filter);
    try {
        compileFilter();
    } catch (...) {
        m_filter = old;
        // compileFilter dropped the old expression before it failed, so the old text has to be
        // compiled again for the view and the filter to agree.
        compileFilter();
        throw;
    }
    refreshView(currentRow());
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    CheckBrowseMode();
    m_filtered = filtered;
    try {
        compileFilter();
    } catch (...) {
        m_filtered = !filtered;
        compileFilter();
        throw;
    }
    refreshView(currentRow());
}

void ClientDataSet::setFilterOptions(FilterOptions options)
{
    m_filterOptions = options;
    if (Active() && m_filtered) {
        compileFilter();
        refreshView(currentRow());
    }
}

void ClientDataSet::AddIndex(const IndexDef &def)
{
    if (def.name.isEmpty())
        throw DataSetError(QStringLiteral("%1: An index needs a name").arg(Name()));
    // Names are unique apart from case: a definition with a name already in the list replaces the
    // old one.
    DeleteIndex(def.name);
    m_indexDefs.push_back(def);
}

void ClientDataSet::DeleteIndex(const QString &name)
{
    const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(),
                                 [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == m_indexDefs.end())
        return;
    m_indexDefs.erase(it);
    // Removing the index in use also ends its order, and an open view goes back to natural order.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        setIndexName(QString());
}

void ClientDataSet::setIndexName(const QString &name)
{
    setIndex(name, QString());
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    setIndex(QString(), fields.trimmed());
}

// A named index and a field list exclude each other; an order that does not
// compile leaves the previous one in place.
void ClientDataSet::setIndex(const QString &name, const QString &fields)
{
    if (Active())
        CheckBrowseMode();
    const QString oldName = std::exchange(m_indexName, name);
    const QString oldFields = std::exchange(m_indexFieldNames, fields);
    if (!Active())
        return;
    try {
        compileIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        // The failed call has cleared the sort keys, so the previous order must be compiled again,
        // not just named.
        compileIndex();
        throw;
    }
    refreshView(currentRow());
}

// ---- editing -------------------------------------------------------------

int ClientDataSet::internalPost(std::vector<Variant> &&values, int editRow, int insertBefore)
{
    Store &s = *m_store;
    values.resize(size_t(s.defs.size()));
    if (!DisableStringTrim)
        for (size_t i = 0; i < values.size(); ++i) {
            const FieldType t = s.defs[qsizetype(i)].type;
            const QString *text = values[i].stringPtr();
            if ((t == FieldType::String || t == FieldType::WideString) && text && text->endsWith(u' ')) {
                qsizetype n = text->size();
                // Only spaces at the end go: \"ab  \" becomes \"ab\", and a text of nothing but
                // spaces becomes empty, not null.
                while (n > 0 && text->at(n - 1) == u' ')
                    --n;
                values[i] = Variant(text->left(n));
            }
        }
    int id;
    if (editRow >= 0) {
        // Another cursor on the same store may have deleted the row while it was being edited
        // here.
        if (size_t(editRow) >= s.rows.size() || !s.rows[size_t(editRow)].visible())
            throw DataSetError(QStringLiteral("%1: Record not found or changed by another cursor").arg(Name()));
        const Row &cur = s.rows[size_t(editRow)];
        Row next;
        // A row edited twice stays one entry in the log, with its first original and its first
        // place; only the first edit gives it a new number in the order.
        next.status = cur.status;
        next.seq = cur.seq;
        next.original = cur.original;
        const bool first = cur.status == db::UpdateStatus::Unmodified;
        if (first) {
            next.status = db::UpdateStatus::Modified;
            next.seq = ++s.seq;
        }
        next.values = std::move(values);
        id = editRow;
        s.update(id, std::move(next), this, -1, first);
    } else {
        id = int(s.rows.size());
        // The new row takes its number as a dead one, so that update sees it turn from hidden to
        // visible as it does for any other change.
        Row dead;
        dead.alive = false;
        s.rows.push_back(std::move(dead));
        int hint = -1;
        if (insertBefore >= 0) {
            // If that row is no longer in the natural order, find gives the end and the new row is
            // appended.
            const auto it = std::find(s.natural.begin(), s.natural.end(), insertBefore);
            s.natural.insert(it, id);
            hint = positionOf(insertBefore);
        } else {
            s.natural.push_back(id);
            hint = int(m_view.size());
        }
        Row next;
        next.values = s.posted(std::move(values));
        next.status = db::UpdateStatus::Inserted;
        next.seq = ++s.seq;
        s.update(id, std::move(next), this, hint);
    }
    // Found without a search, so that posting row after row stays linear.
    if (m_postedPos >= 0 && size_t(m_postedPos) < m_view.size() && m_view[size_t(m_postedPos)] == id)
        return m_postedPos;
    const int cur = currentPos();
    if (size_t(cur) < m_view.size() && m_view[size_t(cur)] == id)
        return cur;
    // The filter or range may keep a posted row out of the view; the cursor then stays at its
    // position.
    const int pos = positionOf(id);
    return pos >= 0 ? pos : cur;
}

void ClientDataSet::internalDelete(int pos)
{
    Store &s = *m_store;
    const int id = m_view[size_t(pos)];
    const Row &cur = s.rows[size_t(id)];
    Row next;
    const bool first = cur.status == db::UpdateStatus::Unmodified;
    if (cur.status == db::UpdateStatus::Inserted) {
        // A row the server never had just disappears, so insert and delete together leave nothing
        // to apply.
        next.alive = false;
    } else {
        // A deleted row keeps only its original: nothing reads its values.
        next.original = cur.original;
        next.seq = first ? ++s.seq : cur.seq;
        next.status = db::UpdateStatus::Deleted;
    }
    s.update(id, std::move(next), this, -1, first);
}

// Gives the value from before the first unapplied change, not from before the latest edit. A row
// that was never changed answers with its present value, and an inserted one has no old value.
Variant ClientDataSet::internalOldValue(int field) const
{
    if (!Active() || State() == DataSetState::Insert)
        return {};
    const int id = currentRow();
    if (id < 0)
        return {};
    const Row &r = m_store->rows[size_t(id)];
    if (r.original)
        return (*r.original)[size_t(field)];
    return r.status == db::UpdateStatus::Inserted ? Variant() : r.values[size_t(field)];
}

// ---- clones and masters --------------------------------------------------

void ClientDataSet::CloneCursor(ClientDataSet &source, bool reset, bool keepSettings)
{
    source.checkActive();
    // Store and row are taken before Close, which may drop the last other hold on the store when
    // source is this dataset itself.
    std::shared_ptr<Store> store = source.m_store;
    const int row = source.currentRow();
    Close();
    // reset wins over keepSettings. With neither, the clone takes over the source's filter and
    // indexes; with keepSettings alone it keeps its own.
    if (reset) {
        m_filter.clear();
        m_filtered = false;
        m_filterOptions = FilterOptions();
        m_indexDefs.clear();
        m_indexName.clear();
        m_indexFieldNames.clear();
    } else if (!keepSettings) {
        m_filter = source.m_filter;
        m_filtered = source.m_filtered;
        m_filterOptions = source.m_filterOptions;
        m_indexDefs = source.m_indexDefs;
        m_indexName = source.m_indexName;
        m_indexFieldNames = source.m_indexFieldNames;
    }
    FieldDefs = store->defs;
    m_pendingStore = std::move(store);
    Open();
    // Row numbers mean the same in both cursors, as they share the store. A row that the clone's
    // filter hides gives -1 and leaves the position that Open chose.
    const int pos = positionOf(row);
    if (pos >= 0)
        setCurrentPos(pos);
}

void ClientDataSet::SetMasterLink(DataSet &master, const QString &masterFields, const QString &detailFields)
{
    m_masterLink.reset();
    const QStringList mf = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList df = detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (mf.isEmpty() || mf.size() != df.size())
        throw DataSetError(QStringLiteral("%1: master fields '%2' do not pair with detail fields '%3'")
                               .arg(Name(), masterFields, detailFields));
    m_masterLink = std::make_unique<MasterLink>(*this, master);
    // Names pair by place: \"A;B\" with \"X;Y\" ties A to X and B to Y, and passes compares them
    // in that order.
    for (const QString &f : mf)
        m_masterLink->masterFields.push_back(f.trimmed());
    m_rangeFields.clear();
    m_rangeActive = true;
    // No detail row shows until the master supplies its values.
    m_rangeEmpty = true;
    // The detail field names are resolved against the open structure.
    m_rangeValues.clear();
    m_detailFieldNames = df;
    followMaster();
}

void ClientDataSet::SetMasterFetch(DataSet &master, std::function<void(ClientDataSet &, DataSet &)> fetch)
{
    m_masterLink.reset();
    // The fetch brings only the master's rows, so no range has to narrow them again.
    m_rangeActive = false;
    m_masterLink = std::make_unique<MasterLink>(*this, master);
    m_masterLink->fetch = std::move(fetch);
}

void ClientDataSet::ClearMasterLink()
{
    m_masterLink.reset();
    const bool was = m_rangeActive;
    m_rangeActive = false;
    if (Active() && was)
        refreshView(currentRow());
}

void ClientDataSet::applyMaster()
{
    if (!m_masterLink || !m_rangeActive)
        return;
    DataSet *master = m_masterLink->master();
    m_rangeEmpty = true;
    m_rangeFields.clear();
    m_rangeValues.clear();
    if (Active()) {
        for (const QString &n : m_detailFieldNames) {
            const int f = fieldIndexOf(n);
            if (f < 0)
                throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(Name(), n.trimmed()));
            m_rangeFields.push_back(f);
        }
    }
    // Without a current master record the range stays empty and the detail shows nothing. passes
    // asks for that first, so it never reads the values left out here.
    if (master && master->Active() && !master->IsEmpty()) {
        m_rangeEmpty = false;
        for (const QString &n : m_masterLink->masterFields) {
            // One null among the master's key values empties the whole range, as null matches
            // nothing.
            const Variant &v = master->FieldByName(n).value();
            if (v.isNull())
                m_rangeEmpty = true;
            m_rangeValues.push_back(v);
        }
    }
}

void ClientDataSet::followMaster()
{
    // Moving away now would pull the row from under an open edit; the range keeps its old values
    // until a later notice or a new open.
    if (State() == DataSetState::Edit || State() == DataSetState::Insert)
        return;
    applyMaster();
    if (!Active())
        return;
    rebuildView();
    setCurrentPos(0);
    notifyChanged();
}

}  // namespace db
