#include "platform/db/ClientDataSet.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace db {

struct ClientDataSet::Row {
    std::vector<Variant> values;
    // The row as last read from the server, kept from its first change on.
    std::shared_ptr<const std::vector<Variant>> original;
    db::UpdateStatus status = db::UpdateStatus::Unmodified;
    // False for a row inserted and then deleted (or undone): it never reached
    // the server, so it leaves no trace.
    bool alive = true;
    quint64 seq = 0;  // order of the row's first change since the last merge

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
    int changed = 0;
    quint64 seq = 0;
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
        journal.clear();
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
            slot.original = std::make_shared<const std::vector<Variant>>(std::move(before.values));
        const std::vector<Variant> &oldValues = firstChange ? *slot.original : before.values;
        changed += int(slot.logged()) - int(before.logged());
        const std::vector<ClientDataSet *> cs = cursors;
        for (ClientDataSet *c : cs)
            c->rowChanged(id, oldValues, before.visible(), c == origin, c == origin ? hint : -1);
        journal.push_back({id, std::move(before), firstChange});
    }
};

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

// ---- Aggregate -----------------------------------------------------------

Aggregate::Aggregate(ClientDataSet &owner, const QString &name, const QString &expression)
    : m_owner(owner), m_name(name), m_expression(expression)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(SUM|MIN|MAX|COUNT|AVG)\\s*\\(\\s*([^()]+?)\\s*\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(expression);
    if (!m.hasMatch())
        throw DataSetError(QStringLiteral("Aggregate '%1': expression '%2' is not supported").arg(name, expression));
    const QString fn = m.captured(1).toUpper();
    m_kind = fn == QLatin1String("SUM")   ? AggregateKind::Sum
             : fn == QLatin1String("MIN") ? AggregateKind::Min
             : fn == QLatin1String("MAX") ? AggregateKind::Max
             : fn == QLatin1String("COUNT") ? AggregateKind::Count
                                            : AggregateKind::Avg;
    m_fieldName = m.captured(2);
    if (m_fieldName.startsWith(QLatin1Char('[')) && m_fieldName.endsWith(QLatin1Char(']')))
        m_fieldName = m_fieldName.mid(1, m_fieldName.size() - 2);
}

bool Aggregate::maintained() const
{
    return m_active && m_owner.m_aggregatesActive && m_field >= 0;
}

void Aggregate::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    m_owner.recomputeAggregates();
}

void Aggregate::reset()
{
    m_units = 0;
    m_sum = 0;
    m_count = 0;
    m_extreme = Variant();
    m_dirty = false;
    m_field = -1;
    if (!m_owner.Active())
        return;
    m_field = m_owner.fieldIndexOf(m_fieldName);
    if (m_field < 0)
        throw DataSetError(QStringLiteral("Aggregate '%1': Field '%2' not found").arg(m_name, m_fieldName));
    const FieldDef &def = m_owner.fieldDefs()[m_field];
    m_exact = true;
    switch (def.type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
    case FieldType::AutoInc: m_scale = 0; break;
    case FieldType::Currency: m_scale = 4; break;
    case FieldType::BCD:
    case FieldType::FMTBcd: m_scale = std::clamp(def.scale, 0, 8); break;
    default: m_exact = false; break;
    }
}

void Aggregate::add(const Variant &v)
{
    if (v.isNull())
        return;
    ++m_count;
    switch (m_kind) {
    case AggregateKind::Sum:
    case AggregateKind::Avg:
        if (m_exact)
            m_units += v.type() == VarType::Currency && m_scale == 4 ? v.toCurrency().scaled
                                                                      : std::llround(v.toDouble() * std::pow(10.0, m_scale));
        else
            m_sum += v.toDouble();
        break;
    case AggregateKind::Min:
        if (!m_dirty && (m_extreme.isNull() || Variant::compare(v, m_extreme, true) < 0))
            m_extreme = v;
        break;
    case AggregateKind::Max:
        if (!m_dirty && (m_extreme.isNull() || Variant::compare(v, m_extreme, true) > 0))
            m_extreme = v;
        break;
    case AggregateKind::Count: break;
    }
}

void Aggregate::remove(const Variant &v)
{
    if (v.isNull())
        return;
    --m_count;
    switch (m_kind) {
    case AggregateKind::Sum:
    case AggregateKind::Avg:
        if (m_exact)
            m_units -= v.type() == VarType::Currency && m_scale == 4 ? v.toCurrency().scaled
                                                                      : std::llround(v.toDouble() * std::pow(10.0, m_scale));
        else
            m_sum -= v.toDouble();
        break;
    case AggregateKind::Min:
    case AggregateKind::Max:
        // Losing the extreme means looking at every row again, but only then.
        if (Variant::compare(v, m_extreme, true) == 0)
            m_dirty = true;
        break;
    case AggregateKind::Count: break;
    }
}

Variant Aggregate::value() const
{
    if (!maintained())
        return {};
    if (m_kind == AggregateKind::Count)
        return Variant(m_count);
    if (m_count <= 0)
        return {};
    switch (m_kind) {
    case AggregateKind::Sum:
    case AggregateKind::Avg: {
        double total = m_exact ? double(m_units) / std::pow(10.0, m_scale) : double(m_sum);
        if (m_exact)
            total = roundToScale(total, m_scale);
        return Variant(m_kind == AggregateKind::Sum ? total : total / double(m_count));
    }
    default: break;
    }
    if (m_dirty) {
        m_extreme = Variant();
        const int n = m_owner.viewSize();
        for (int pos = 0; pos < n; ++pos) {
            const Variant &v = m_owner.viewValue(pos, m_field);
            if (v.isNull())
                continue;
            const int c = m_extreme.isNull() ? 0 : Variant::compare(v, m_extreme, true);
            if (m_extreme.isNull() || (m_kind == AggregateKind::Min ? c < 0 : c > 0))
                m_extreme = v;
        }
        m_dirty = false;
    }
    return m_extreme;
}

// ---- ClientDataSet -------------------------------------------------------

ClientDataSet::ClientDataSet() = default;

ClientDataSet::~ClientDataSet()
{
    m_masterLink.reset();
    if (m_store) {
        auto &cs = m_store->cursors;
        cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    }
}

const QList<FieldDef> &ClientDataSet::fieldDefs() const
{
    static const QList<FieldDef> none;
    return m_store ? m_store->defs : none;
}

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

void ClientDataSet::internalOpen()
{
    std::shared_ptr<Store> store;
    if (m_pendingPacket) {
        store = std::make_shared<Store>();
        DataPacket p = std::move(*m_pendingPacket);
        m_pendingPacket.reset();
        store->load(std::move(p.fields), std::move(p.rows));
    } else if (m_pendingStore) {
        store = std::move(m_pendingStore);
    } else if (m_provider) {
        DoBeforeGetRecords();
        DataPacket p = m_provider->getRecords(CommandText, Params);
        store = std::make_shared<Store>();
        store->load(std::move(p.fields), std::move(p.rows));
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
        internalClose();
        throw;
    }
}

void ClientDataSet::internalClose()
{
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
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

int ClientDataSet::currentRow() const
{
    if (!Active() || m_view.empty())
        return -1;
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
            if (v.isNull() || Variant::compare(v, m_rangeValues[k]) != 0)
                return false;
        }
    }
    return !m_filterExpr || m_filterExpr->matches(r.values);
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
        if (sx && sy)
            c = sx->compare(*sy, k.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        else
            c = Variant::compare(x, y, k.caseInsensitive);
        if (c != 0)
            return k.desc ? c > 0 : c < 0;
    }
    return false;
}

bool ClientDataSet::sameKey(const std::vector<Variant> &a, const std::vector<Variant> &b) const
{
    for (const SortKey &k : m_sortKeys)
        if (!(a[size_t(k.field)] == b[size_t(k.field)]))
            return false;
    return true;
}

void ClientDataSet::insertSorted(int id)
{
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), id, [this](int x, int y) { return keyLess(x, y); });
    m_postedPos = int(it - m_view.begin());
    m_view.insert(it, id);
}

void ClientDataSet::rebuildView()
{
    const Store &s = *m_store;
    m_view.clear();
    m_view.reserve(s.natural.size());
    m_member.assign(s.rows.size(), 0);
    for (int id : s.natural)
        if (passes(id)) {
            m_view.push_back(id);
            m_member[size_t(id)] = 1;
        }
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return keyLess(a, b); });
    recomputeAggregates();
}

void ClientDataSet::refreshView(int keepRow)
{
    rebuildView();
    resync(keepRow);
}

void ClientDataSet::rowChanged(int id, const std::vector<Variant> &before, bool wasVisible, bool own, int hint)
{
    if (!Active())
        return;
    const int keep = own ? -1 : currentRow();
    if (m_member.size() <= size_t(id))
        m_member.resize(m_store->rows.size(), 0);
    const bool was = wasVisible && m_member[size_t(id)] != 0;
    const bool now = passes(id);
    const Row &row = m_store->rows[size_t(id)];
    if (own)
        m_postedPos = -1;
    if (was && now) {
        if (!m_sortKeys.empty() && !sameKey(before, row.values)) {
            m_view.erase(std::find(m_view.begin(), m_view.end(), id));
            insertSorted(id);
        }
        aggregateRow(before, false);
        aggregateRow(row.values, true);
    } else if (was) {
        m_view.erase(std::find(m_view.begin(), m_view.end(), id));
        aggregateRow(before, false);
    } else if (now) {
        if (!m_sortKeys.empty())
            insertSorted(id);
        else if (hint >= 0 && size_t(hint) <= m_view.size()) {
            m_view.insert(m_view.begin() + hint, id);
            m_postedPos = hint;
        } else if (m_store->natural.back() == id) {
            m_view.push_back(id);
        }
        else {
            // A row placed among others by another cursor: find its place afresh.
            m_member[size_t(id)] = 1;
            refreshView(keep);
            return;
        }
        aggregateRow(row.values, true);
    }
    m_member[size_t(id)] = now;
    if (!own && (was || now))
        resync(keep);
}

void ClientDataSet::compileFilter()
{
    m_filterExpr.reset();
    if (!m_filtered || m_filter.trimmed().isEmpty() || !m_store)
        return;
    m_filterExpr = std::make_unique<FilterExpression>(
        m_filter, [this](const QString &n) { return fieldIndexOf(n); }, m_filterOptions);
}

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
    std::vector<SortKey> keys;
    for (const QString &raw : def.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        const int f = fieldIndexOf(name);
        if (f < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(Name(), name));
        keys.push_back({f, def.descending || desc.contains(name, Qt::CaseInsensitive), def.caseInsensitive});
    }
    m_sortKeys = std::move(keys);
}

void ClientDataSet::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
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
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        setIndexName(QString());
}

void ClientDataSet::setIndexName(const QString &name)
{
    if (Active())
        CheckBrowseMode();
    const QString oldName = std::exchange(m_indexName, name);
    const QString oldFields = std::exchange(m_indexFieldNames, QString());
    if (!Active())
        return;
    try {
        compileIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        compileIndex();
        throw;
    }
    refreshView(currentRow());
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    if (Active())
        CheckBrowseMode();
    const QString oldName = std::exchange(m_indexName, QString());
    const QString oldFields = std::exchange(m_indexFieldNames, fields.trimmed());
    if (!Active())
        return;
    try {
        compileIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        compileIndex();
        throw;
    }
    refreshView(currentRow());
}

// ---- aggregates ----------------------------------------------------------

Aggregate &ClientDataSet::AddAggregate(const QString &name, const QString &expression, bool active)
{
    if (FindAggregate(name))
        throw DataSetError(QStringLiteral("%1: Aggregate '%2' already exists").arg(Name(), name));
    std::unique_ptr<Aggregate> a(new Aggregate(*this, name, expression));
    a->m_active = active;
    if (Active())
        a->reset();
    m_aggregates.push_back(std::move(a));
    recomputeAggregates();
    return *m_aggregates.back();
}

Aggregate *ClientDataSet::FindAggregate(const QString &name) const
{
    for (const auto &a : m_aggregates)
        if (a->name().compare(name, Qt::CaseInsensitive) == 0)
            return a.get();
    return nullptr;
}

void ClientDataSet::DeleteAggregate(const QString &name)
{
    m_aggregates.erase(std::remove_if(m_aggregates.begin(), m_aggregates.end(),
                                      [&](const auto &a) { return a->name().compare(name, Qt::CaseInsensitive) == 0; }),
                       m_aggregates.end());
}

void ClientDataSet::ClearAggregates()
{
    m_aggregates.clear();
}

void ClientDataSet::setAggregatesActive(bool active)
{
    if (m_aggregatesActive == active)
        return;
    m_aggregatesActive = active;
    recomputeAggregates();
}

void ClientDataSet::recomputeAggregates()
{
    if (!Active() && !m_store)
        return;
    bool any = false;
    for (auto &a : m_aggregates) {
        a->reset();
        any = any || a->maintained();
    }
    if (!any)
        return;
    for (int id : m_view)
        aggregateRow(m_store->rows[size_t(id)].values, true);
}

void ClientDataSet::aggregateRow(const std::vector<Variant> &values, bool add)
{
    if (!m_aggregatesActive)
        return;
    for (auto &a : m_aggregates) {
        if (!a->maintained())
            continue;
        const Variant &v = values[size_t(a->m_field)];
        add ? a->add(v) : a->remove(v);
    }
}

// ---- editing -------------------------------------------------------------

int ClientDataSet::internalPost(std::vector<Variant> &&values, int editRow, int insertBefore)
{
    Store &s = *m_store;
    values.resize(size_t(s.defs.size()));
    int id;
    if (editRow >= 0) {
        if (size_t(editRow) >= s.rows.size() || !s.rows[size_t(editRow)].visible())
            throw DataSetError(QStringLiteral("%1: Record not found or changed by another cursor").arg(Name()));
        const Row &cur = s.rows[size_t(editRow)];
        Row next;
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
        Row dead;
        dead.alive = false;
        s.rows.push_back(std::move(dead));
        int hint = -1;
        if (insertBefore >= 0) {
            const auto it = std::find(s.natural.begin(), s.natural.end(), insertBefore);
            s.natural.insert(it, id);
            hint = positionOf(insertBefore);
        } else {
            s.natural.push_back(id);
            hint = int(m_view.size());
        }
        Row next;
        next.values = std::move(values);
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
        next.alive = false;
    } else {
        // A deleted row keeps only its original: nothing reads its values.
        next.original = cur.original;
        next.seq = first ? ++s.seq : cur.seq;
        next.status = db::UpdateStatus::Deleted;
    }
    s.update(id, std::move(next), this, -1, first);
}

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

// ---- change log ----------------------------------------------------------

db::UpdateStatus ClientDataSet::UpdateStatus() const
{
    if (State() == DataSetState::Insert)
        return db::UpdateStatus::Inserted;
    const int id = currentRow();
    return id < 0 ? db::UpdateStatus::Unmodified : m_store->rows[size_t(id)].status;
}

int ClientDataSet::ChangeCount() const
{
    return m_store ? m_store->changed : 0;
}

DataDelta ClientDataSet::Delta() const
{
    DataDelta d;
    if (!m_store)
        return d;
    const Store &s = *m_store;
    d.fields = s.defs;
    std::vector<int> ids;
    for (size_t i = 0; i < s.rows.size(); ++i)
        if (s.rows[i].logged())
            ids.push_back(int(i));
    // In the order the rows were first changed, as the server must apply them.
    std::sort(ids.begin(), ids.end(), [&](int a, int b) { return s.rows[size_t(a)].seq < s.rows[size_t(b)].seq; });
    d.records.reserve(ids.size());
    for (int id : ids) {
        const Row &r = s.rows[size_t(id)];
        DeltaRecord rec;
        rec.status = r.status;
        if (r.status != db::UpdateStatus::Inserted)
            rec.oldValues = *r.original;
        if (r.status != db::UpdateStatus::Deleted)
            rec.newValues = r.values;
        if (r.status == db::UpdateStatus::Modified) {
            rec.changed.resize(r.values.size());
            for (size_t i = 0; i < r.values.size(); ++i)
                rec.changed[i] = !(r.values[i] == (*r.original)[i]);
        }
        d.records.push_back(std::move(rec));
    }
    return d;
}

void ClientDataSet::MergeChangeLog()
{
    if (!m_store)
        return;
    CheckBrowseMode();
    Store &s = *m_store;
    for (Row &r : s.rows) {
        if (r.status == db::UpdateStatus::Deleted)
            r.alive = false;
        r.status = db::UpdateStatus::Unmodified;
        r.original.reset();
        r.seq = 0;
    }
    s.journal.clear();
    s.changed = 0;
}

void ClientDataSet::restoreTo(size_t journalSize)
{
    Store &s = *m_store;
    for (ClientDataSet *c : s.cursors)
        if (c->State() == DataSetState::Edit || c->State() == DataSetState::Insert)
            c->Cancel();
    while (s.journal.size() > journalSize) {
        Store::Undo u = std::move(s.journal.back());
        s.journal.pop_back();
        Row &r = s.rows[size_t(u.id)];
        if (u.valuesInOriginal)
            u.before.values = *r.original;
        s.changed += int(u.before.logged()) - int(r.logged());
        r = std::move(u.before);
    }
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(c->currentRow());
}

void ClientDataSet::CancelUpdates()
{
    if (!m_store)
        return;
    restoreTo(0);
}

bool ClientDataSet::RevertRecord()
{
    checkActive();
    if (State() == DataSetState::Insert || State() == DataSetState::Edit)
        Cancel();
    const int id = currentRow();
    if (id < 0)
        return false;
    Store &s = *m_store;
    const Row &cur = s.rows[size_t(id)];
    if (cur.status == db::UpdateStatus::Unmodified)
        return false;
    Row next;
    if (cur.status == db::UpdateStatus::Inserted)
        next.alive = false;
    else
        next.values = *cur.original;
    s.update(id, std::move(next), this, -1);
    setCurrentPos(currentPos());
    notifyChanged();
    return true;
}

int ClientDataSet::SavePoint() const
{
    return m_store ? int(m_store->journal.size()) : 0;
}

void ClientDataSet::setSavePoint(int savePoint)
{
    checkActive();
    if (savePoint < 0 || size_t(savePoint) > m_store->journal.size())
        throw DataSetError(QStringLiteral("%1: Invalid save point %2").arg(Name()).arg(savePoint));
    restoreTo(size_t(savePoint));
}

// ---- data in and out -----------------------------------------------------

void ClientDataSet::CreateDataSet()
{
    DataPacket p;
    p.fields = FieldDefs;
    SetData(std::move(p));
}

void ClientDataSet::SetData(const DataPacket &packet)
{
    SetData(DataPacket(packet));
}

void ClientDataSet::SetData(DataPacket &&packet)
{
    for (const auto &row : packet.rows)
        if (row.size() > size_t(packet.fields.size()))
            throw DataSetError(QStringLiteral("%1: A row has more values than the packet has fields").arg(Name()));
    Close();
    if (FieldDefs.isEmpty() || FieldDefs != packet.fields)
        FieldDefs = packet.fields;
    m_pendingPacket = std::move(packet);
    Open();
}

DataPacket ClientDataSet::Data() const
{
    DataPacket p;
    if (!m_store)
        return p;
    p.fields = m_store->defs;
    p.rows.reserve(m_store->natural.size());
    for (int id : m_store->natural)
        if (m_store->rows[size_t(id)].visible())
            p.rows.push_back(m_store->rows[size_t(id)].values);
    return p;
}

void ClientDataSet::LoadFromBytes(QByteArrayView bytes)
{
    SetData(decodePacket(bytes));
}

QByteArray ClientDataSet::SaveToBytes() const
{
    checkActive();
    return encodePacket(Data());
}

void ClientDataSet::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    DataPacket p;
    try {
        p = decodePacket(bytes);
    } catch (const PacketError &e) {
        throw PacketError(QStringLiteral("File \"%1\": %2").arg(path, QString::fromUtf8(e.what())).toStdString());
    }
    SetData(std::move(p));
}

void ClientDataSet::SaveToFile(const QString &path) const
{
    const QByteArray bytes = SaveToBytes();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DataSetError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

void ClientDataSet::EmptyDataSet()
{
    checkActive();
    CheckBrowseMode();
    Store &s = *m_store;
    s.rows.clear();
    s.natural.clear();
    s.journal.clear();
    s.changed = 0;
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(-1);
}

void ClientDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(Name()));
    if (ChangeCount() > 0)
        throw DataSetError(QStringLiteral("%1: Must apply updates before refreshing data").arg(Name()));
    DoBeforeGetRecords();
    DataPacket p = m_provider->getRecords(CommandText, Params);
    const int recNo = RecNo();
    if (p.fields != m_store->defs) {
        Close();
        m_pendingPacket = std::move(p);
        Open();
        return;
    }
    m_store->load(std::move(p.fields), std::move(p.rows));
    const std::vector<ClientDataSet *> cs = m_store->cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(-1);
    setCurrentPos(recNo - 1);
    notifyChanged();
}

void ClientDataSet::RefreshRecord()
{
    checkActive();
    CheckBrowseMode();
    const int id = currentRow();
    if (id < 0)
        return;
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(Name()));
    if (m_store->rows[size_t(id)].status != db::UpdateStatus::Unmodified)
        throw DataSetError(QStringLiteral("%1: Must apply updates before refreshing data").arg(Name()));
    QString command;
    DoBeforeRowRequest(command);
    if (command.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("%1: No command to read the row again").arg(Name()));
    const DataPacket p = m_provider->getRecords(command, Params);
    if (p.rows.empty())
        throw DataSetError(QStringLiteral("%1: Record not found or changed by another user").arg(Name()));
    Store &s = *m_store;
    std::vector<Variant> values = s.rows[size_t(id)].values;
    const std::vector<Variant> &fresh = p.rows.front();
    for (qsizetype i = 0; i < p.fields.size() && size_t(i) < fresh.size(); ++i) {
        const int f = fieldIndexOf(p.fields[i].name);
        if (f >= 0)
            values[size_t(f)] = fresh[size_t(i)];
    }
    // What the server holds now is the row's state as read: nothing to log.
    std::vector<Variant> old = std::exchange(s.rows[size_t(id)].values, std::move(values));
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->rowChanged(id, old, true, c == this, -1);
    resync(id);
}

Param *ClientDataSet::FindParam(const QString &name)
{
    for (Param &p : Params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// ---- clones and masters --------------------------------------------------

void ClientDataSet::CloneCursor(ClientDataSet &source, bool reset, bool keepSettings)
{
    source.checkActive();
    std::shared_ptr<Store> store = source.m_store;
    const int row = source.currentRow();
    Close();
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
    for (const QString &f : mf)
        m_masterLink->masterFields.push_back(f.trimmed());
    m_rangeFields.clear();
    m_rangeActive = true;
    m_rangeEmpty = true;
    // The detail field names are resolved against the open structure.
    m_rangeValues.clear();
    m_detailFieldNames = df;
    followMaster();
}

void ClientDataSet::SetMasterFetch(DataSet &master, std::function<void(ClientDataSet &, DataSet &)> fetch)
{
    m_masterLink.reset();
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
    if (master && master->Active() && !master->IsEmpty()) {
        m_rangeEmpty = false;
        for (const QString &n : m_masterLink->masterFields) {
            const Variant &v = master->FieldByName(n).value();
            if (v.isNull())
                m_rangeEmpty = true;
            m_rangeValues.push_back(v);
        }
    }
}

void ClientDataSet::followMaster()
{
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
