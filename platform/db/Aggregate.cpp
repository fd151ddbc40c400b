/*
 * Keeps running totals over the rows of a dataset's view, so that a changed row need not cause a
 * full recount. An Aggregate parses its expression once, binds to a field in reset(), and is then
 * fed single values through add() and remove(). ClientDataSet owns the aggregates, passes them row
 * values in aggregateRow() and rebuilds them all in recomputeAggregates(). Minimum and maximum are
 * the exception: losing the extreme only marks it stale, and value() searches the view again when
 * asked.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/ClientDataSetStore.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace db {

namespace {

// An exact sum scales each value by 10^scale (scale 0 to 8): looked up, as a
// footer over a large query adds up every value of its column.
double pow10(int scale)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    return powers[std::clamp(scale, 0, 8)];
}

}  // namespace

// ---- Aggregate -----------------------------------------------------------

Aggregate::Aggregate(ClientDataSet &owner, const QString &name, const QString &expression)
    : m_owner(owner), m_name(name), m_expression(expression)
{
    // The argument must be one field name, since parentheses inside it are not allowed. " sum(
    // [Amount] )" is accepted, giving Sum over Amount once the brackets are cut off below.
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
    // The field index is -1 until reset() has found an open store, so this is also the test that
    // m_field may be used as an index.
    return m_active && m_owner.m_aggregatesActive && m_field >= 0;
}

void Aggregate::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Rows are not passed to an aggregate while it is off, so its totals may be out of date and
    // have to be rebuilt from the view.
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
    if (!m_owner.m_store)
        return;
    // The name is resolved anew on each reset, because the field's position may differ after
    // another open. An unknown field raises an error even for an inactive aggregate.
    m_field = m_owner.fieldIndexOf(m_fieldName);
    if (m_field < 0)
        throw DataSetError(QStringLiteral("Aggregate '%1': Field '%2' not found").arg(m_name, m_fieldName));
    const FieldDef &def = m_owner.fieldDefs()[m_field];
    // Types with a fixed number of decimals are summed as whole units, which avoids binary
    // rounding drift: at scale 2, 0.10 and 0.20 add up as 10 + 20 = 30 units. Other types use a
    // floating sum.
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
        // A Currency value at scale 4 already holds whole units, 12.34 being 123400, and is added
        // without a detour through double. Other values are scaled and rounded to the nearest
        // unit.
        if (m_exact)
            m_units += v.type() == VarType::Currency && m_scale == 4 ? v.toCurrency().scaled
                                                                      : std::llround(v.toDouble() * pow10(m_scale));
        else
            m_sum += v.toDouble();
        break;
    case AggregateKind::Min:
        // While the extreme is stale, new values are not compared with it. If 3 was removed from
        // 3, 5, 7, a new 6 must not be measured against the departed 3; the search in value() will
        // meet it anyway.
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
    // Callers must pass the same value that was added before, or count and sum no longer match the
    // rows. For exact types the conversion is the same as in add(), so the two cancel out
    // completely.
    --m_count;
    switch (m_kind) {
    case AggregateKind::Sum:
    case AggregateKind::Avg:
        if (m_exact)
            m_units -= v.type() == VarType::Currency && m_scale == 4 ? v.toCurrency().scaled
                                                                      : std::llround(v.toDouble() * pow10(m_scale));
        else
            m_sum -= v.toDouble();
        break;
    // The extreme is marked stale even if another row holds the same value: after one 3 is removed
    // from 3, 3, 5, the next search simply finds 3 again.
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
    // An aggregate that is not maintained gives null, not zero. Over a view without values Count
    // gives 0, while the other kinds give null.
    if (!maintained())
        return {};
    if (m_kind == AggregateKind::Count)
        return Variant(m_count);
    if (m_count <= 0)
        return {};
    switch (m_kind) {
    case AggregateKind::Sum:
    case AggregateKind::Avg: {
        // The units are scaled back and the total is rounded to the field's decimals. An average
        // is divided after that and not rounded again, so 10.00 over three values gives 3.333...
        double total = m_exact ? double(m_units) / pow10(m_scale) : double(m_sum);
        if (m_exact)
            total = roundToScale(total, m_scale);
        return Variant(m_kind == AggregateKind::Sum ? total : total / double(m_count));
    }
    default: break;
    }
    // The search is put off until the value is wanted, so removing many rows in a row costs at
    // most one pass over the view here.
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

// ---- aggregates ----------------------------------------------------------

Aggregate &ClientDataSet::AddAggregate(const QString &name, const QString &expression, bool active)
{
    if (FindAggregate(name))
        throw DataSetError(QStringLiteral("%1: Aggregate '%2' already exists").arg(Name(), name));
    std::unique_ptr<Aggregate> a(new Aggregate(*this, name, expression));
    a->m_active = active;
    // Resetting before the aggregate joins the list means that an unknown field raises its error
    // with the list unchanged. On a closed dataset this check waits until a later reset.
    if (Active())
        a->reset();
    m_aggregates.push_back(std::move(a));
    recomputeAggregates();
    // The list holds pointers, so this reference stays valid as more aggregates are added, until
    // this one is deleted or the list is cleared.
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
    if (!m_store)
        return;
    // If no aggregate is maintained after the resets, the pass over the rows is saved.
    bool any = false;
    for (auto &a : m_aggregates) {
        a->reset();
        any = any || a->maintained();
    }
    if (!any)
        return;
    std::vector<Variant> scratch;
    // Only rows in the view count, so the totals follow what the view holds and not the whole
    // store.
    for (int id : m_view)
        aggregateRow(m_store->rows[size_t(id)].values.span(scratch), true);
}

void ClientDataSet::aggregateRow(std::span<const Variant> values, bool add)
{
    if (!m_aggregatesActive)
        return;
    for (auto &a : m_aggregates) {
        if (!a->maintained())
            continue;
        // The values must be in field order and reach at least to the aggregate's field. For a
        // changed row the old values are removed and the new ones added: with a sum of 30,
        // changing 10 to 15 goes through 20 to 35.
        const Variant &v = values[size_t(a->m_field)];
        add ? a->add(v) : a->remove(v);
    }
}

}  // namespace db
