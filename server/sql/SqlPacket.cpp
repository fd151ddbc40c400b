#include "server/store/AccountSet.h"

#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <sqlite3.h>

namespace sql {

namespace {

// How an expression column without a declared type is typed: by its values.
// Whole numbers give Integer (Largeint beyond 32 bits), any fraction Float,
// any text a String as wide as the longest value, bytes a Blob; a column of
// NULLs only is a String of size 1.
db::FieldDef fieldFromValues(const std::vector<std::vector<db::Variant>> &rows, int col)
{
    db::FieldDef f;
    bool anyText = false, anyFloat = false, anyBig = false, anyInt = false, anyBytes = false;
    int width = 1;
    for (const auto &row : rows) {
        const db::Variant &v = row[size_t(col)];
        switch (v.type()) {
        case db::VarType::String:
            anyText = true;
            width = qMax(width, int(v.stringPtr()->size()));
            break;
        case db::VarType::Double: anyFloat = true; break;
        case db::VarType::Int64: anyBig = true; break;
        case db::VarType::Int: anyInt = true; break;
        case db::VarType::Bytes: anyBytes = true; break;
        default: break;
        }
    }
    if (anyBytes) {
        f.type = db::FieldType::Blob;
    } else if (anyText) {
        f.type = db::FieldType::WideString;
        f.size = width;
    } else if (anyFloat) {
        f.type = db::FieldType::Float;
    } else if (anyBig) {
        f.type = db::FieldType::Largeint;
    } else if (anyInt) {
        f.type = db::FieldType::Integer;
    } else {
        f.type = db::FieldType::WideString;
        f.size = 1;
    }
    return f;
}

// A column that declares no type of its own, typed whole by a literal or by
// its values (or as a float by its values), is typed by its meaning when its
// name carries one (the prefixes of the column conventions): J_ an amount
// with its cents, S_ a quantity and D_ a price with their four decimals. So
// the 0 of an opening row, a literal in a union's first branch or values
// that happen to be whole never make an amount column whole. (Arithmetic the
// statement itself types as a float stays one.)
void typeByMeaning(db::FieldDef &f, bool byValues)
{
    switch (f.type) {
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::Largeint:
        break;
    case db::FieldType::Float:
        if (byValues)
            break;
        return;
    default:
        return;
    }
    const QString &n = f.name;
    if (n.size() < 3 || n[1] != u'_')
        return;
    const QChar kind = n[0].toUpper();
    if (kind != u'J' && kind != u'S' && kind != u'D')
        return;
    f.type = db::FieldType::BCD;
    f.precision = 18;
    f.scale = kind == u'J' ? 2 : 4;
    f.size = 0;
}

db::Variant convertTo(const db::Variant &v, const db::FieldDef &f)
{
    if (v.isNull())
        return v;
    switch (f.type) {
    case db::FieldType::WideString:
    case db::FieldType::String:
    case db::FieldType::Guid:
    case db::FieldType::Memo:
    case db::FieldType::WideMemo:
        return v.isString() ? v : db::Variant(v.toString());
    case db::FieldType::Float:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: return db::Variant(v.toDouble());
    case db::FieldType::Largeint: return db::Variant(v.toInt64());
    case db::FieldType::Integer:
    case db::FieldType::Smallint:
    case db::FieldType::AutoInc: return db::Variant(int(v.toInt64()));
    default: return v;
    }
}

struct Columns {
    QList<db::FieldDef> fields;
    // Columns without a usable declared type: their values decide.
    std::vector<bool> byValue;
    bool anyByValue = false;
};

Columns describeColumns(sqlite3_stmt *stmt, const QStringList &hints)
{
    Columns c;
    const int n = sqlite3_column_count(stmt);
    const int star = int(hints.indexOf(QStringLiteral("*")));
    const int usableHints = star >= 0 ? star : int(hints.size());
    // With one star the items after it are the last columns.
    const int tail = star >= 0 && hints.count(QStringLiteral("*")) == 1 ? int(hints.size()) - star - 1 : 0;
    c.byValue.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const char *decl = sqlite3_column_decltype(stmt, i);
        QString type = decl ? QString::fromUtf8(decl) : QString();
        if (type.isEmpty() && i < usableHints)
            type = hints[i];
        else if (type.isEmpty() && tail > 0 && i >= n - tail && i - (n - tail) + star + 1 < hints.size())
            type = hints[i - (n - tail) + star + 1];
        db::FieldDef f = type.isEmpty() ? db::FieldDef{} : fieldForDeclaredType(type);
        if (type.isEmpty() || f.type == db::FieldType::Unknown) {
            c.byValue[size_t(i)] = true;
            c.anyByValue = true;
        }
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (!decl && !c.byValue[size_t(i)])
            typeByMeaning(f, false);
        if (const char *t = sqlite3_column_table_name(stmt, i))
            f.originTable = QString::fromUtf8(t);
        if (const char *col = sqlite3_column_origin_name(stmt, i))
            f.originColumn = QString::fromUtf8(col);
        c.fields.push_back(f);
    }
    return c;
}

double dateValue(sqlite3_value *v, int storage, const QString &field)
{
    if (storage != SQLITE_TEXT)
        return sqlite3_value_double(v);
    double days = 0;
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    if (!dateTextToDays(t, sqlite3_value_bytes(v), &days))
        throw SqlError(QStringLiteral("Column %1 holds '%2', which is no date").arg(field, QString::fromUtf8(t)));
    return days;
}

// One value of a row, read as its column's type says, handed to the sink's
// call of that kind: the packet's rows and the streamed packet read alike.
// One call into the statement a value: each sqlite3_column_* call pays the
// statement's entry and exit checks, the value's own accessors do not. The
// connection is used on one thread.
template <class Sink>
void readValue(sqlite3_stmt *stmt, int i, db::FieldType type, const QString &field, Sink &sink)
{
    sqlite3_value *v = sqlite3_column_value(stmt, i);
    const int st = sqlite3_value_type(v);
    if (st == SQLITE_NULL) {
        sink.null();
        return;
    }
    switch (type) {
    case db::FieldType::String:
    case db::FieldType::WideString:
    case db::FieldType::Guid:
    case db::FieldType::Memo:
    case db::FieldType::WideMemo:
        sink.text(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        break;
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc: sink.int32(sqlite3_value_int(v)); break;
    case db::FieldType::Largeint: sink.int64(sqlite3_value_int64(v)); break;
    case db::FieldType::Boolean: sink.boolean(sqlite3_value_int64(v) != 0); break;
    case db::FieldType::Float:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: sink.real(sqlite3_value_double(v)); break;
    case db::FieldType::Currency: sink.currency(scaledMoney(sqlite3_value_double(v))); break;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: sink.dateTime(dateValue(v, st, field)); break;
    case db::FieldType::Blob: sink.bytes(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); break;
    default: sink.value(valueVariant(v)); break;
    }
}

// The values of one row as variants.
struct VariantRow {
    std::vector<db::Variant> &row;
    void null() { row.emplace_back(); }
    void text(const char *utf8, int size) { row.emplace_back(QString::fromUtf8(utf8, size)); }
    void int32(int v) { row.emplace_back(v); }
    void int64(sqlite3_int64 v) { row.emplace_back(qint64(v)); }
    void boolean(bool v) { row.emplace_back(v); }
    void real(double v) { row.emplace_back(v); }
    void currency(qint64 scaled) { row.emplace_back(db::Currency{scaled}); }
    void dateTime(double days) { row.emplace_back(db::DateTime{days}); }
    void bytes(const char *data, int size) { row.emplace_back(QByteArray(data, size)); }
    void value(db::Variant v) { row.push_back(std::move(v)); }
};

}  // namespace

db::DataPacket readPacket(sqlite3_stmt *stmt, const QStringList &hints, int maxRows, const QString &context)
{
    Columns described = describeColumns(stmt, hints);
    db::DataPacket p;
    p.fields = std::move(described.fields);
    const std::vector<bool> &byValue = described.byValue;
    const int n = sqlite3_column_count(stmt);
    std::vector<db::FieldType> types(static_cast<size_t>(n), db::FieldType::Unknown);
    for (int i = 0; i < n; ++i)
        types[size_t(i)] = byValue[size_t(i)] ? db::FieldType::Unknown : p.fields[i].type;
    int rc;
    while ((maxRows < 0 || int(p.rows.size()) < maxRows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<db::Variant> row;
        row.reserve(size_t(n));
        VariantRow sink{row};
        for (int i = 0; i < n; ++i)
            readValue(stmt, i, types[size_t(i)], std::as_const(p.fields)[i].name, sink);
        p.rows.push_back(std::move(row));
    }
    if (maxRows < 0 || int(p.rows.size()) < maxRows) {
        if (rc != SQLITE_DONE)
            throwSqlite(sqlite3_db_handle(stmt), context);
    }
    for (int i = 0; i < n; ++i) {
        if (!byValue[size_t(i)])
            continue;
        db::FieldDef f = fieldFromValues(p.rows, i);
        f.name = p.fields[i].name;
        typeByMeaning(f, true);
        f.originTable = p.fields[i].originTable;
        f.originColumn = p.fields[i].originColumn;
        p.fields[i] = f;
        for (auto &row : p.rows)
            row[size_t(i)] = convertTo(row[size_t(i)], f);
    }
    return p;
}

QByteArray readPacketEncoded(sqlite3_stmt *stmt, const QStringList &hints, int maxRows, const QString &context,
                             const std::function<void(QList<db::FieldDef> &)> &prepareFields, int *rowCount,
                             const PartSink &parts)
{
    Columns c = describeColumns(stmt, hints);
    if (c.anyByValue) {
        // The types come from the values: every row must be read first.
        db::DataPacket p = readPacket(stmt, hints, maxRows, context);
        prepareFields(p.fields);
        *rowCount = int(p.rows.size());
        return db::encodePacket(p);
    }
    prepareFields(c.fields);
    const int n = int(c.fields.size());
    std::vector<db::FieldType> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        types[size_t(i)] = c.fields[i].type;
    db::PacketWriter w(c.fields, 64 * 1024);
    int rc = SQLITE_DONE;
    while ((maxRows < 0 || int(w.rowCount()) < maxRows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i)
            readValue(stmt, i, types[size_t(i)], std::as_const(c.fields)[i].name, w);
        w.endRow();
        if (parts) {
            if (const QByteArrayView ready = w.takeReady(); !ready.isEmpty() && !parts(ready))
                throw SqlError(QStringLiteral("The read was cancelled %1").arg(context));
        }
    }
    if ((maxRows < 0 || int(w.rowCount()) < maxRows) && rc != SQLITE_DONE)
        throwSqlite(sqlite3_db_handle(stmt), context);
    *rowCount = int(w.rowCount());
    return w.finish();
}

}  // namespace sql
