/*
 * Handles what a dataset does with its values: aggregates, sorting, filters, lookups, reading and
 * writing columns, and preparing requests to the server. setSort remembers the sort text and
 * builds a local index from it, so the opening code can call it again once fields exist.
 * GetFieldValue and SetFieldValue replace NULL by an empty value of the column's type, while
 * GetFieldValues and SetFieldValues pass NULL through. Fetches take their parameters from the top
 * dataset of the parent chain, and a single-row request is built from the cached IdenGuid.
 */
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"

#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"

#include <QScopeGuard>

using db::FieldType;
using db::Variant;

namespace {

const QString kIndexCustom = QStringLiteral("IndexCustom");

} // namespace


// ---- aggregates ---------------------------------------------------------------

double TDataSetQm::AggValue(const QString &SFieldName) const
{
    // An unknown aggregate and one without a value both read as 0, so a caller cannot tell them
    // apart from a true zero.
    const db::Aggregate *a = FindAggregate(SFieldName);
    if (!a)
        return 0;
    const Variant v = a->value();
    return v.isNull() ? 0 : v.toDouble();
}

// The format comes from the numeric field that has the same name as the aggregate; without one, or
// without a display format, the plain number format serves.
QString TDataSetQm::AggText(const QString &SFieldName) const
{
    QString format;
    if (const db::Field *f = FindField(SFieldName); f && f->isNumeric())
        format = f->displayFormat();
    const double v = AggValue(SFieldName);
    return format.isEmpty() ? db::formatNumber(v) : db::formatFloat(format, v);
}

void TDataSetQm::AggregatesActiveEx(bool vActive)
{
    setAggregatesActive(vActive);
    for (int i = 0; i < AggregateCount(); ++i)
        aggregateAt(i).setActive(vActive);
}

void TDataSetQm::AggregatesAdd(const QString &SFieldName, const QString &SExpression)
{
    if (!AggregatesActive())
        setAggregatesActive(true);
    // A name that exists already keeps its first expression; to change it, call AggregatesDel
    // before adding it again.
    if (!FindAggregate(SFieldName))
        AddAggregate(SFieldName, SExpression, true).setActive(true);
}

void TDataSetQm::AggregatesDel(const QString &SFieldName)
{
    if (FindAggregate(SFieldName))
        DeleteAggregate(SFieldName);
}

// ---- sort, filter, SQL text ---------------------------------------------------

void TDataSetQm::setSort(const QString &sort)
{
    // The text is kept even while the dataset is closed, because DoAfterOpen builds the index from
    // it later. The check on the ending below stops that second call from adding IdenCol twice.
    m_sort = sort;
    // Trees and details keep rows of equal keys in entry order through IdenCol.
    if ((RootGuid != QStringLiteral(" not ") || !m_parentKeyField.isEmpty())
        && !m_sort.endsWith(QLatin1String("IdenCol"), Qt::CaseInsensitive))
        m_sort = m_sort.isEmpty() ? QStringLiteral("IdenCol") : m_sort + QStringLiteral(",IdenCol");
    QStringList fields, descFields;
    if (!m_sort.isEmpty()) {
        // On a detail, "Code DESC" has become "Code DESC,IdenCol" by now: fields receives Code and
        // IdenCol, descFields just Code.
        for (const QString &raw : QString(m_sort).replace(QLatin1Char(','), QLatin1Char(';')).split(QLatin1Char(';'))) {
            const QString entry = raw.trimmed();
            const bool desc = entry.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
            const QString name = desc ? entry.left(entry.size() - 5).trimmed() : entry;
            // Names without a field are dropped silently. A closed dataset therefore yields an
            // empty list, and the call ends after clearing the index name.
            if (!Active() || name.isEmpty() || !FindField(name))
                continue;
            fields << name;
            if (desc)
                descFields << name;
        }
    }
    // Aggregates stay off while the index is exchanged. The guard turns them on again on the early
    // return and on an exception too, including those that were off before.
    AggregatesActiveEx(false);
    const auto restore = qScopeGuard([this] { AggregatesActiveEx(true); });
    const bool defined = std::any_of(IndexDefs().begin(), IndexDefs().end(),
                                     [](const db::IndexDef &d) { return SameText(d.name, kIndexCustom); });
    if (Active() && defined && !IndexName().isEmpty())
        DeleteIndex(kIndexCustom);
    if (fields.isEmpty()) {
        setIndexName(QString());
        return;
    }
    // The definition can still be there when no index was in use above; it has to go before the
    // same name is added again.
    if (std::any_of(IndexDefs().begin(), IndexDefs().end(),
                    [](const db::IndexDef &d) { return SameText(d.name, kIndexCustom); }))
        DeleteIndex(kIndexCustom);
    db::IndexDef def;
    def.name = kIndexCustom;
    def.fields = fields.join(QLatin1Char(';'));
    def.descFields = descFields.join(QLatin1Char(';'));
    def.caseInsensitive = true;
    AddIndex(def);
    setIndexName(kIndexCustom);
}

void TDataSetQm::setCommandSQL(const QString &sql)
{
    m_commandSQL = sql;
    TQmSQLParser parser(sql);
    // Keeps the statement's own condition apart from the text, as DefaultWhere.
    DefaultWhere = parser.SQLWhere();
}

void TDataSetQm::FilterEnable(const QString &SFilter)
{
    // An empty filter is switched off before its text is cleared; a new text is set first and
    // switched on after.
    if (SFilter.isEmpty() && Filtered())
        setFiltered(false);
    setFilter(SFilter);
    setFiltered(!Filter().isEmpty());
}

void TDataSetQm::FilterDisable()
{
    if (Filtered())
        setFiltered(false);
    if (!Filter().isEmpty())
        setFilter(QString());
}

// Connects the field to the dataset's shared change handler and, with BindValidate, to its
// validation handler. An unknown name gives nullptr instead of an exception.
db::Field *TDataSetQm::SetFieldDefaultEvent(const QString &SFieldName, bool BindValidate)
{
    db::Field *f = FindField(SFieldName);
    if (!f)
        return nullptr;
    f->OnChange = OnFieldChange;
    if (BindValidate)
        f->OnValidate = OnFieldValidate;
    return f;
}

// ---- rounding, locate, lookup ---------------------------------------------

double TDataSetQm::RoundField(const QString &SFieldName, double Value) const
{
    const db::Field &f = FieldByName(SFieldName);
    // A BCD column hands its size to RoundDec, for example 2 for a column of size 2; a column of
    // another type hands over 0, even a Float.
    const bool bcd = f.dataType() == FieldType::BCD || f.dataType() == FieldType::FMTBcd;
    return RoundDec(Value, bcd ? f.size() : 0);
}

long double TDataSetQm::RoundField(const QString &SFieldName, long double Value) const
{
    const db::Field &f = FieldByName(SFieldName);
    const bool bcd = f.dataType() == FieldType::BCD || f.dataType() == FieldType::FMTBcd;
    return RoundDec(Value, bcd ? f.size() : 0);
}

bool TDataSetQm::Locate(const QString &KeyFields, const std::vector<Variant> &KeyValues, db::LocateOptions Options)
{
    // Overrides the caller's choice: a search through this class ignores case.
    Options.caseInsensitive = true;
    return ClientDataSet::Locate(KeyFields, KeyValues, Options);
}

Variant TDataSetQm::Lookup(const QString &KeyFields, const std::vector<Variant> &KeyValues,
                           const QString &ResultFields)
{
    Variant result;
    db::LocateOptions options;
    options.caseInsensitive = true;
    const db::Bookmark bm = Active() ? FindRecord(KeyFields, KeyValues, options) : db::Bookmark{};
    if (!bm.isNull() && !ResultFields.contains(QLatin1Char(';'))) {
        // The peek lasts for this block alone, and GetFieldValue reads the found row through it.
        RowPeek peek(*this, bm);
        result = GetFieldValue(ResultFields);
    }
    // Also reached when no row matched or the dataset is closed: a known text column then gives an
    // empty string, a listed number type 0, a Boolean false. A miss thus looks like a stored zero.
    // Dates stay null, and so does a request for several result fields.
    if (result.isNull() && !ResultFields.contains(QLatin1Char(';')))
        if (const db::Field *f = FindField(ResultFields)) {
            switch (f->dataType()) {
            case FieldType::String:
            case FieldType::WideString: return QString();
            case FieldType::Smallint:
            case FieldType::Integer:
            case FieldType::Float:
            case FieldType::BCD:
            case FieldType::Largeint:
            case FieldType::FMTBcd: return 0;
            case FieldType::Boolean: return false;
            default: break;
            }
        }
    return result;
}

// ---- NULL-safe values -----------------------------------------------------------

Variant TDataSetQm::GetFieldValue(const QString &FieldName) const
{
    // A list of names is refused because one value is returned; GetFieldValues takes lists.
    if (FieldName.contains(QLatin1Char(';')))
        throw db::DataSetError(QStringLiteral("%1: GetFieldValue reads one field; '%2' names several")
                                   .arg(Name(), FieldName));
    const db::Field &f = FieldByName(FieldName);
    const Variant &v = f.value();
    if (!v.isNull())
        return v;
    return qmdata::ZeroOfType(f.dataType());
}

void TDataSetQm::SetFieldValue(const QString &FieldName, const Variant &Value)
{
    if (FieldName.contains(QLatin1Char(';')))
        throw db::DataSetError(QStringLiteral("%1: SetFieldValue writes one field; '%2' names several")
                                   .arg(Name(), FieldName));
    db::Field &f = FieldByName(FieldName);
    // A value that is not null is written as it is; from here on a null is turned into the empty
    // value of the column's type.
    if (!Value.isNull()) {
        f.setValue(Value);
        return;
    }
    Variant v;
    switch (f.dataType()) {
    case FieldType::String:
    case FieldType::WideString:
        // A GUID text column written empty stays NULL, so that it matches nothing.
        if (!(f.fieldName().contains(QLatin1String("Guid"), Qt::CaseInsensitive) && f.size() == 38))
            v = QString();
        break;
    case FieldType::Date:
    case FieldType::Time:
    // Date columns receive the agreed empty date, not NULL.
    case FieldType::DateTime: v = db::DateTime{db::kEmptyDate}; break;
    default: v = qmdata::ZeroOfType(f.dataType()); break;
    }
    f.setValue(v);
}

std::vector<Variant> TDataSetQm::GetFieldValues(const QString &FieldNames) const
{
    std::vector<Variant> out;
    // Values are returned raw, so a NULL stays null here, unlike in GetFieldValue.
    for (db::Field *f : GetFieldList(FieldNames))
        out.push_back(f->value());
    return out;
}

void TDataSetQm::SetFieldValues(const QString &FieldNames, const std::vector<Variant> &Values)
{
    const std::vector<db::Field *> fields = GetFieldList(FieldNames);
    // Checked before the first write, so a wrong count changes no field.
    if (Values.size() != fields.size())
        throw db::DataSetError(QStringLiteral("%1: %2 values for %3 fields").arg(Name()).arg(Values.size()).arg(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->setValue(Values[i]);
}

// ---- server requests ------------------------------------------------------------

void TDataSetQm::DoBeforeGetRecords()
{
    // Parameters come from the top of the parent chain, not from the direct parent: a detail of a
    // detail is also fetched by the header's IdenGuid. A parameter whose name is no field of the
    // header keeps its value.
    TDataSetQm *root = GetMasterData();
    if (root != this && root->Active()) {
        for (db::Param &p : Params) {
            const db::Field *f = root->FindField(p.name);
            if (!f)
                continue;
            if (!f->isNull() && !root->IsEmpty())
                p.value = f->value();
            else if (SameText(p.name, QStringLiteral("IdenGuid")))
                p.value = NewGuid();  // finds nothing: the detail of no header is empty
            else if (f->dataType() == FieldType::Guid)
                p.value = Variant();
            else
                p.value = QString();
        }
    }
    // The handler runs after the parameters are filled, so it sees the header's values and can
    // replace them.
    if (BeforeGetRecords)
        BeforeGetRecords(*this);
    ClientDataSet::DoBeforeGetRecords();
}

void TDataSetQm::DoBeforeRowRequest(QString &commandText)
{
    ClientDataSet::DoBeforeRowRequest(commandText);
    // A text supplied by the base step wins; the default below is built just when there is none.
    if (!commandText.isEmpty())
        return;
    TQmSQLParser parser(CommandText);
    const QString table = parser.FromTableName;
    // Uses the cached IdenGuid, not the field, so updateCurrentGuids must have run for the current
    // row. For a table Bill the condition starts with Bill.IdenGuid= and the quoted GUID.
    QString condition = table + QStringLiteral(".IdenGuid=") + SQLQuote(IdenGuid);
    // Where the open dataset has a BillName column, the row must match on it as well as on the
    // GUID.
    if (Active())
        if (const db::Field *bill = FindField(QStringLiteral("BillName")))
            condition += QStringLiteral(" and ") + table + QStringLiteral(".BillName=") + SQLQuote(bill->asString());
    commandText = parser.SQLSelect() + QStringLiteral("\r\n WHERE ") + condition;
}
