#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "server/store/StatementCache.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "platform/remote/ThreadTurns.h"
#include "server/sql/SqlValues.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>

namespace sql {

namespace {

using Stmt = NativeStatement;

// The first table after the FROM of the dataset's own statement (not one of a
// subquery), without brackets, owner or database prefix.
QString readFirstTable(const QString &commandText)
{
    QString text = commandText;
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    text.replace(literal, QStringLiteral("''"));
    // What stands inside parentheses is blanked, so that only the outer
    // statement's FROM is found.
    int depth = 0;
    for (QChar &c : text) {
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            depth = qMax(0, depth - 1);
        } else if (depth > 0) {
            c = u' ';
        }
    }
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([\\[\\]\"\\w.#]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(text);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1);
    name.remove(u'[').remove(u']').remove(u'"');
    return name.section(u'.', -1);
}

// readFirstTable, for a text asked about again: a till numbers every receipt
// by its header's text.
QString firstTableOf(const QString &commandText)
{
    thread_local QString lastText, lastTable;
    if (commandText.size() != lastText.size() || commandText != lastText) {
        lastTable = readFirstTable(commandText);
        lastText = commandText;
    }
    return lastTable;
}

// The last part of a dotted name ("dbo.PS" -> "PS").
QStringView lastPart(const QString &name)
{
    return QStringView(name).mid(name.lastIndexOf(u'.') + 1);
}

QStringList splitNames(const QString &list)
{
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != u',' && list[i] != u';')
            continue;
        const QStringView name = QStringView(list).mid(from, i - from).trimmed();
        if (!name.isEmpty())
            out << name.toString();
        from = i + 1;
    }
    return out;
}

// New rows of one shape go in up to this many to a statement, and from
// this many on: a statement per few rows would be written for few saves.
constexpr size_t kBulkRows = 128;
constexpr size_t kMinBulkRows = 16;

const QString kRecordChanged = QStringLiteral("Record not found or changed by another user");

bool isDateField(const db::FieldDef &f)
{
    return f.type == db::FieldType::DateTime || f.type == db::FieldType::Date || f.type == db::FieldType::Time;
}

// The condition that a column still holds the value the client read: dates
// by the instant they stand for, money to the four decimals it travels with.
// The old value itself is bound by the caller, unless it is NULL.
QString sameAs(const QString &column, const db::FieldDef &f, bool oldIsNull, bool key = false)
{
    if (oldIsNull)
        return column + QStringLiteral(" IS NULL");
    if (isDateField(f))
        return QStringLiteral("lark_datetime(%1) = lark_datetime(?)").arg(column);
    if (key)  // as written, so that the key's index finds the row
        return column + QStringLiteral(" = ?");
    switch (f.type) {
    case db::FieldType::Currency: return QStringLiteral("abs(%1 - ?) < 0.00005").arg(column);
    // Numbers as the packet read them: whatever the column holds, as a number.
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::Largeint:
    case db::FieldType::AutoInc:
    case db::FieldType::Boolean:
    case db::FieldType::Float:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: return QStringLiteral("(%1 + 0) = ?").arg(column);
    default: return column + QStringLiteral(" = ?");
    }
}

// Whether a trigger of the table acts on its new rows beyond the server's
// own two, which bring the row's dates to their stored form and number the
// identity left empty: such a trigger may read or write the table while a
// statement of many rows is still going in. A check (named lark_check_...)
// only reads and refuses, and meets the rows of a statement of many one
// after the other as it meets rows stored one by one.
bool hasOtherInsertTriggers(StatementCache &statements, const QString &table, const QStringList &numbered)
{
    static const QRegularExpression onInsert(QStringLiteral("\\binsert\\s+on\\b"), QRegularExpression::CaseInsensitiveOption);
    NativeSql native(statements);
    // The triggers of every database the connection has (a temporary trigger
    // may stand on a table of another), each database's own catalogue read.
    QStringList catalogues;
    for (const NativeRow &db : native.rows(QStringLiteral("SELECT name FROM pragma_database_list")))
        catalogues << QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE")
                          .arg(quotedName(db.value("name").toString()));
    for (const NativeRow &row : native.rows(catalogues.join(QStringLiteral(" UNION ALL ")), {db::Variant(table)})) {
        const QString name = row.value("name").toString();
        if (name.compare(QStringLiteral("lark_date_%1_ins").arg(table), Qt::CaseInsensitive) == 0
            || name.startsWith(QLatin1String("lark_check_"), Qt::CaseInsensitive))
            continue;
        bool own = false;
        for (const QString &c : numbered)
            own = own || name.compare(QStringLiteral("%1_%2_identity").arg(table, c), Qt::CaseInsensitive) == 0;
        const QString sql = row.value("sql").toString();
        const qsizetype body = sql.indexOf(QLatin1String("BEGIN"), 0, Qt::CaseInsensitive);
        if (!own && onInsert.match(body < 0 ? sql : sql.left(body)).hasMatch())
            return true;
    }
    return false;
}

// The date columns of a table whose default is a date not written in the
// stored form ('1900-01-01'), each with that form as an SQL literal, by the
// column's lower-case name. The table's date trigger brings a new row that
// takes such a default to the stored form by writing the whole row a second
// time; an insert that gives the stored form itself writes it once, as it
// ends up. None when that second write could do more than that: the table
// has no date trigger of ours, or another trigger acts on an update of a date.
QHash<QString, QString> storedDateDefaults(StatementCache &statements, const QString &table)
{
    QHash<QString, QString> out;
    NativeSql native(statements);
    for (const NativeRow &row : native.rows(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?1, 'main') "
                                                           "WHERE type LIKE '%date%' OR type LIKE '%time%'"),
                                            {db::Variant(table)})) {
        const QString literal = row.value("dflt_value").toString();
        if (literal.size() < 2 || !literal.startsWith(u'\'') || !literal.endsWith(u'\''))
            continue;
        const QByteArray text = literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
        if (isStoredDateText(text.constData(), int(text.size()), true))
            continue;
        const QString stored = canonicalDateText(text.constData(), int(text.size()), true);
        if (!stored.isEmpty())
            out.insert(row.value("name").toString().toLower(), u'\'' + stored + u'\'');
    }
    if (out.isEmpty())
        return out;
    static const QRegularExpression onUpdate(QStringLiteral("\\bupdate\\b(?:\\s+of\\s+(.*?))?\\s+on\\b"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    QStringList catalogues;
    for (const NativeRow &db : native.rows(QStringLiteral("SELECT name FROM pragma_database_list")))
        catalogues << QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE")
                          .arg(quotedName(db.value("name").toString()));
    bool dated = false;
    for (const NativeRow &row : native.rows(catalogues.join(QStringLiteral(" UNION ALL ")), {db::Variant(table)})) {
        const QString name = row.value("name").toString();
        if (name.compare(QStringLiteral("lark_date_%1_ins").arg(table), Qt::CaseInsensitive) == 0) {
            dated = true;
            continue;
        }
        if (name.compare(QStringLiteral("lark_date_%1_upd").arg(table), Qt::CaseInsensitive) == 0)
            continue;
        const QString sql = row.value("sql").toString();
        const qsizetype body = sql.indexOf(QLatin1String("BEGIN"), 0, Qt::CaseInsensitive);
        const auto m = onUpdate.match(body < 0 ? sql : sql.left(body));
        if (!m.hasMatch())
            continue;
        if (!m.hasCaptured(1))
            return {};
        for (const QString &c : m.captured(1).split(u','))
            if (out.contains(c.trimmed().remove(u'"').remove(u'[').remove(u']').remove(u'`').toLower()))
                return {};
    }
    return dated ? out : QHash<QString, QString>();
}

// The field of a delta by its name, in any case; -1 when it has none.
int fieldNamed(const QList<db::FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

// What writing one dataset's changes needs beyond its rows: the table, the
// column each field writes, the keys and identities, and the statement of
// each shape of row. A connection keeps it from one save to the next for the
// same dataset -- a till saves the same three with every receipt -- and makes
// it anew once the table's columns were read again (the schema changed).
struct AccountSet::ApplyPlan {
    // What it was made for: the dataset's names and fields.
    QString dataAlias, commandText, keyField, updateField;
    bool returnIdentities = false;
    QList<db::FieldDef> fields;

    QString table;
    std::shared_ptr<const TableColumns> columns;
    // Per field: whether it belongs to a column of the table, its quoted
    // column, whether that is an identity, whether the field writes it.
    std::vector<char> mapped, identity, writable;
    std::vector<QString> quoted;
    // Per field: its column's name in lower case (empty when it has none).
    std::vector<QString> column;
    // The quoted date columns a new row not writing them gets its default
    // for in the stored form, with that form (storedDateDefaults).
    struct DateDefault {
        QString column, quoted, stored;
    };
    std::vector<DateDefault> dateDefaults;
    std::vector<int> keys;        // named ones, then those the packet marks
    std::vector<int> identities;  // fields of identity columns
    QSet<QString> updateOnly;
    // The identity columns a new row is numbered in, and their numbers' text.
    QStringList numbered, nextNumbers;
    QString returning;
    // New rows of one shape may go in many to a statement (see applyDelta);
    // per identity field, its column's place in `numbered`.
    bool bulkInserts = false;
    std::vector<int> identityNumbered;
    // Rows of one delta come in a few shapes (the columns they write, the old
    // values that are NULL); each shape's statement is written and prepared
    // once, and a row only binds its values.
    QHash<QByteArray, sqlite3_stmt *> shaped;

    bool madeFor(const DeltaToApply &d, bool identities) const
    {
        if (identities != returnIdentities || d.dataAlias != dataAlias || d.keyField != keyField
            || d.updateField != updateField || d.commandText != commandText || d.delta.fields.size() != fields.size())
            return false;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const db::FieldDef &a = d.delta.fields[i], &b = fields[i];
            if (a.type != b.type || a.autoIncrement != b.autoIncrement || a.inKey != b.inKey || a.name != b.name
                || a.originTable != b.originTable || a.originColumn != b.originColumn)
                return false;
        }
        return true;
    }
};

namespace {

// The names that decide a dataset's plan, hashed. Its fields only count by
// their number: one dataset sends the same ones with every save, and madeFor
// compares them anyway.
size_t planHash(const DeltaToApply &d, bool returnIdentities)
{
    return qHashMulti(0, d.dataAlias, d.commandText, d.keyField, d.updateField, returnIdentities, d.delta.fields.size());
}

}  // namespace

std::shared_ptr<AccountSet::ApplyPlan> AccountSet::applyPlan(const DeltaToApply &d, bool returnIdentities)
{
    const size_t key = planHash(d, returnIdentities);
    if (const auto it = m_applyPlans.constFind(key); it != m_applyPlans.constEnd()) {
        // The same columns as when it was made: nothing of the schema it
        // stands on changed since.
        if ((*it)->madeFor(d, returnIdentities) && statements().columns((*it)->table) == (*it)->columns)
            return *it;
    }
    const auto &fields = d.delta.fields;
    const QStringList keyNames = splitNames(d.keyField);
    auto fieldIndex = [&](const QString &name) { return fieldNamed(fields, name); };
    auto plan = std::make_shared<ApplyPlan>();
    plan->dataAlias = d.dataAlias;
    plan->commandText = d.commandText;
    plan->keyField = d.keyField;
    plan->updateField = d.updateField;
    plan->returnIdentities = returnIdentities;
    plan->fields = fields;
    // The table: the alias when it names one, else the one the statement reads
    // from, else the one the key field comes from.
    QString &table = plan->table;
    if (!d.dataAlias.isEmpty() && tableExists(d.dataAlias))
        table = d.dataAlias;
    if (table.isEmpty()) {
        const QString from = firstTableOf(d.commandText);
        if (!from.isEmpty() && tableExists(from))
            table = from;
    }
    if (table.isEmpty()) {
        for (const QString &k : keyNames) {
            const int i = fieldIndex(k);
            const QString origin = i >= 0 ? fields[i].originTable.section(u'.', -1) : QString();
            if (!origin.isEmpty() && tableExists(origin)) {
                table = origin;
                break;
            }
        }
    }
    if (table.isEmpty())
        throw SqlError(QStringLiteral("No table to apply the changes of %1 to").arg(d.dataName));
    // The table's columns, with their stored spelling.
    plan->columns = statements().columns(table);
    const TableColumns &columns = *plan->columns;
    bool anyOrigin = false;
    for (const auto &f : fields)
        anyOrigin = anyOrigin || !f.originTable.isEmpty();
    const size_t count = size_t(fields.size());
    plan->mapped.assign(count, 0);
    plan->identity.assign(count, 0);
    plan->writable.assign(count, 0);
    plan->quoted.assign(count, QString());
    plan->column.assign(count, QString());
    std::vector<QString> columnOf(count);
    for (int i = 0; i < fields.size(); ++i) {
        const db::FieldDef &f = fields[i];
        QString column;
        if (anyOrigin) {
            if (lastPart(f.originTable).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            column = f.originColumn.isEmpty() ? f.name : f.originColumn;
        } else {
            column = f.name;
        }
        const int at = columns.find(column);
        if (at < 0)
            continue;
        plan->mapped[size_t(i)] = 1;
        plan->quoted[size_t(i)] = columns.list[at].quoted;
        plan->identity[size_t(i)] = columns.list[at].identity;
        columnOf[size_t(i)] = columns.list[at].name;
        plan->column[size_t(i)] = columns.list[at].name.toLower();
        plan->writable[size_t(i)] = !f.autoIncrement && f.type != db::FieldType::AutoInc && !columns.list[at].identity;
    }
    for (const QString &k : keyNames) {
        const int idx = fieldIndex(k);
        if (idx < 0 || !plan->mapped[size_t(idx)])
            throw SqlError(QStringLiteral("Key field %1 is not a column of %2").arg(k, table));
        plan->keys.push_back(idx);
    }
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].inKey && plan->mapped[size_t(i)]
            && std::find(plan->keys.begin(), plan->keys.end(), i) == plan->keys.end())
            plan->keys.push_back(i);
    for (const QString &u : splitNames(d.updateField))
        plan->updateOnly.insert(u.toLower());
    // The fields of identity columns: the table numbers a new row there, and
    // the client learns the number, or its row would keep its temporary one
    // and the row's next update or delete would find it changed.
    for (int i = 0; i < fields.size(); ++i)
        if (plan->identity[size_t(i)])
            plan->identities.push_back(i);
    // A new row takes the next number of each identity column as it is
    // inserted, as the table's own trigger would give it right after: the
    // trigger then leaves the row alone instead of writing it a second time.
    for (const TableColumn &c : columns.list)
        if (c.identity)
            plan->numbered << c.name;
    plan->numbered.sort(Qt::CaseInsensitive);
    for (const QString &c : std::as_const(plan->numbered))
        plan->nextNumbers << nextIdentity(quotedName(table), quotedName(c));
    for (int i : plan->identities)
        plan->identityNumbered.push_back(int(plan->numbered.indexOf(columnOf[size_t(i)])));
    plan->bulkInserts = !hasOtherInsertTriggers(statements(), table, plan->numbered);
    // Another trigger on new rows reads them as they were inserted: it would
    // see the stored form where it saw the default as written.
    const QHash<QString, QString> defaults = plan->bulkInserts ? storedDateDefaults(statements(), table) : QHash<QString, QString>();
    for (const TableColumn &c : columns.list)
        if (const auto it = defaults.constFind(c.name.toLower()); it != defaults.constEnd())
            plan->dateDefaults.push_back({c.name.toLower(), c.quoted, *it});
    // The numbers come back from the insert itself (RETURNING).
    if (returnIdentities && !plan->identities.empty()) {
        QStringList cols;
        for (int i : plan->identities)
            cols << plan->quoted[size_t(i)];
        plan->returning = QStringLiteral(" RETURNING ") + cols.join(u',');
    }
    // Datasets whose names a client makes up are not kept without end.
    if (m_applyPlans.size() >= 64)
        m_applyPlans.clear();
    m_applyPlans.insert(key, plan);
    return plan;
}

// One dataset's changes. Updates find their row by its key and by the old
// values of the columns they change, deletes by the key and every column as
// it was read: a row another user changed meanwhile is refused, never
// overwritten.
void AccountSet::applyDelta(DeltaToApply &d, int index, std::vector<db::AppliedValue> *applied)
{
    const auto &fields = d.delta.fields;
    auto fieldIndex = [&](const QString &name) { return fieldNamed(fields, name); };
    // Kept by the connection: a statement prepared for it stays valid while
    // the connection lives, and the plan while the schema does.
    const std::shared_ptr<ApplyPlan> held = applyPlan(d, applied != nullptr);
    ApplyPlan &plan = *held;
    const QString &table = plan.table;
    const std::vector<QString> &quoted = plan.quoted;
    const std::vector<int> &keys = plan.keys;
    const std::vector<int> &identities = plan.identities;
    auto isWritable = [&](int i) { return plan.writable[size_t(i)] != 0; };

    NativeSql kept(statements());
    QByteArray shape;
    std::vector<db::Variant> values, unused;  // unused: the text pass binds nothing
    auto statementOf = [&](const std::function<void(QString &)> &write) {
        sqlite3_stmt *&st = plan.shaped[shape];
        if (!st) {
            QString sql;
            write(sql);
            st = kept.prepare(sql);
        }
        sqlite3_reset(st);
        // A shape's statement has a parameter for each of its values: all
        // are bound again, and the last row's need no clearing first.
        if (sqlite3_bind_parameter_count(st) != int(values.size()))
            sqlite3_clear_bindings(st);
        for (size_t i = 0; i < values.size(); ++i)
            bindVariant(st, int(i) + 1, values[i]);
        return st;
    };
    // The date defaults a new row of the shape gets in their stored form:
    // those of the columns none of its values writes.
    auto defaultsNotWritten = [&](const QByteArray &rowShape) {
        std::vector<const ApplyPlan::DateDefault *> out;
        for (const ApplyPlan::DateDefault &d : plan.dateDefaults) {
            bool written = false;
            for (int i = 0; i < fields.size() && !written; ++i)
                written = rowShape[i + 1] == '1' && plan.column[size_t(i)] == d.column;
            if (!written)
                out.push_back(&d);
        }
        return out;
    };
    // One new row by the statement of its shape: its values, the identities
    // the table numbers it with, and the numbers back (RETURNING).
    auto insertRow = [&](size_t recordAt) {
        const db::DeltaRecord &r = d.delta.records[recordAt];
        values.clear();
        for (int i = 0; i < fields.size(); ++i)
            if (shape[i + 1] == '1')
                values.push_back(r.newValues[size_t(i)]);
        sqlite3_stmt *insert = statementOf([&](QString &sql) {
            QString cols, marks;
            cols.reserve(fields.size() * 12);
            auto add = [&](const QString &column, QStringView value) {
                if (!marks.isEmpty()) {
                    cols += u',';
                    marks += u',';
                }
                cols += column;
                marks += value;
            };
            for (int i = 0; i < fields.size(); ++i)
                if (shape[i + 1] == '1')
                    add(quoted[size_t(i)], u"?");
            for (const auto *d : defaultsNotWritten(shape))
                add(d->quoted, d->stored);
            for (qsizetype k = 0; k < plan.numbered.size(); ++k)
                add(quotedName(plan.numbered[k]), plan.nextNumbers[k]);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4").arg(quotedName(table), cols, marks, plan.returning);
        });
        int rc = sqlite3_step(insert);
        if (rc == SQLITE_ROW) {
            for (size_t k = 0; k < identities.size(); ++k)
                applied->push_back({index, int(recordAt), fields[identities[k]].name,
                                    db::Variant(qint64(sqlite3_column_int64(insert, int(k))))});
            rc = sqlite3_step(insert);
        }
        sqlite3_reset(insert);
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, QString());
    };
    // New rows of one shape in a run go in many to a statement: the table's
    // row triggers then run in the frame of one statement instead of setting
    // up their own for every row, which costs more than the row. The rows
    // come out as one at a time would store them: in their order, each
    // identity the next number of its column (given here, as a statement of
    // many rows would read the highest number once), and the plan keeps it to
    // tables no other trigger acts on as rows go in.
    std::vector<size_t> pending;
    QByteArray pendingShape;
    size_t bulkRows = 0;
    auto insertMany = [&]() -> bool {
        std::vector<qint64> first(size_t(plan.numbered.size()));
        for (qsizetype k = 0; k < plan.numbered.size(); ++k) {
            sqlite3_stmt *next = kept.prepare(QStringLiteral("SELECT ") + plan.nextNumbers[k]);
            const bool whole = sqlite3_step(next) == SQLITE_ROW && sqlite3_column_type(next, 0) == SQLITE_INTEGER;
            first[size_t(k)] = whole ? sqlite3_column_int64(next, 0) : 0;
            sqlite3_reset(next);
            if (!whole)
                return false;
        }
        sqlite3_stmt *&st = plan.shaped[pendingShape + '*' + QByteArray::number(qulonglong(pending.size()))];
        if (!st) {
            QString cols, row;
            for (int i = 0; i < fields.size(); ++i)
                if (pendingShape[i + 1] == '1') {
                    cols += (cols.isEmpty() ? QString() : QStringLiteral(",")) + quoted[size_t(i)];
                    row += row.isEmpty() ? QStringLiteral("(?") : QStringLiteral(",?");
                }
            for (const auto *d : defaultsNotWritten(pendingShape)) {
                cols += u',' + d->quoted;
                row += u',' + d->stored;
            }
            for (const QString &c : std::as_const(plan.numbered)) {
                cols += u',' + quotedName(c);
                row += QStringLiteral(",?");
            }
            row += u')';
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quotedName(table), cols);
            sql.reserve(sql.size() + (row.size() + 1) * qsizetype(pending.size()));
            for (size_t j = 0; j < pending.size(); ++j)
                sql += (j ? QStringLiteral(",") : QString()) + row;
            st = kept.prepare(sql);
        }
        sqlite3_reset(st);
        int p = 1;
        for (size_t j = 0; j < pending.size(); ++j) {
            const db::DeltaRecord &r = d.delta.records[pending[j]];
            for (int i = 0; i < fields.size(); ++i)
                if (pendingShape[i + 1] == '1')
                    bindVariant(st, p++, r.newValues[size_t(i)]);
            for (qint64 n : first)
                sqlite3_bind_int64(st, p++, n + qint64(j));
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, QString());
        if (applied)
            for (size_t j = 0; j < pending.size(); ++j)
                for (size_t k = 0; k < identities.size(); ++k)
                    if (const int n = plan.identityNumbered[k]; n >= 0)
                        applied->push_back({index, int(pending[j]), fields[identities[k]].name,
                                            db::Variant(first[size_t(n)] + qint64(j))});
        return true;
    };
    // The waiting rows go in before any other change of the delta.
    auto flushPending = [&] {
        if (pending.empty())
            return;
        const QByteArray rowShape = std::exchange(shape, pendingShape);
        if (pending.size() < kMinBulkRows || !insertMany())
            for (size_t at : pending)
                insertRow(at);
        pending.clear();
        shape = rowShape;
    };
    for (size_t recordAt = 0; recordAt < d.delta.records.size(); ++recordAt) {
        // A save of many rows lets a quick thread waiting for its CPU in.
        remote::giveWay();
        const db::DeltaRecord &r = d.delta.records[recordAt];
        if (r.status != db::UpdateStatus::Inserted)
            flushPending();
        auto changedAt = [&](int i) {
            if (size_t(i) < r.changed.size())
                return bool(r.changed[size_t(i)]);
            return size_t(i) < r.newValues.size() && size_t(i) < r.oldValues.size()
                && !(r.newValues[size_t(i)] == r.oldValues[size_t(i)]);
        };
        auto oldAt = [&](int i) {
            return size_t(i) < r.oldValues.size() ? r.oldValues[size_t(i)]
                                                  : (size_t(i) < r.newValues.size() ? r.newValues[size_t(i)] : db::Variant());
        };
        // The row's key, and the other columns (of the table, as the packet's
        // origins tell) whose old values must still be there: their values,
        // their part of the shape, or with a text, the conditions.
        auto whereRow = [&](QString *sql, std::vector<db::Variant> &to, const std::vector<int> &checked) {
            if (keys.empty())
                throw SqlError(QStringLiteral("No key fields to find the rows of %1").arg(table));
            QStringList conds;
            auto condition = [&](int i, const db::Variant &old, bool key) {
                if (sql) {
                    conds << sameAs(quoted[size_t(i)], fields[i], old.isNull(), key);
                    return;
                }
                shape += old.isNull() ? 'n' : 'v';
                if (!old.isNull())
                    to.push_back(old);
            };
            for (int k : keys)
                condition(k, oldAt(k), true);
            for (int i : checked)
                if (std::find(keys.begin(), keys.end(), i) == keys.end() && size_t(i) < r.oldValues.size())
                    condition(i, r.oldValues[size_t(i)], false);
            if (sql)
                *sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        };
        auto checkable = [&](int i) { return plan.mapped[size_t(i)] && !fields[i].originTable.isEmpty(); };
        shape.clear();
        values.clear();
        shape += char(int(r.status) + 'a');
        switch (r.status) {
        case db::UpdateStatus::Inserted: {
            int written = 0;
            for (int i = 0; i < fields.size(); ++i) {
                const bool writes = isWritable(i) && size_t(i) < r.newValues.size() && !r.newValues[size_t(i)].isNull();
                shape += writes ? '1' : '0';
                written += writes;
            }
            // A row none of whose values reaches the table would be saved as
            // the table's defaults alone: the user's row would be lost.
            if (written == 0)
                throw SqlError(QStringLiteral("No value of the new row of %1 belongs to a column of %2")
                                   .arg(d.dataName, table));
            if (plan.bulkInserts) {
                if (!pending.empty() && shape != pendingShape)
                    flushPending();
                if (pending.empty()) {
                    pendingShape = shape;
                    const int width = written + int(plan.numbered.size());
                    bulkRows = std::min<size_t>(kBulkRows, size_t(sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / width));
                }
                pending.push_back(recordAt);
                if (pending.size() >= bulkRows)
                    flushPending();
                break;
            }
            insertRow(recordAt);
            break;
        }
        case db::UpdateStatus::Modified: {
            std::vector<int> set, written;
            for (int i = 0; i < fields.size(); ++i) {
                if (!isWritable(i) || !changedAt(i) || size_t(i) >= r.newValues.size())
                    continue;
                if (!plan.updateOnly.isEmpty() && !plan.updateOnly.contains(fields[i].name.toLower()))
                    continue;
                set.push_back(i);
                values.push_back(r.newValues[size_t(i)]);
                if (checkable(i))
                    written.push_back(i);
            }
            for (int i : set)
                shape += QByteArray::number(i) + ',';
            shape += ';';
            // Nothing to write, but the row must still be there.
            if (set.empty())
                written.clear();
            whereRow(nullptr, values, written);
            sqlite3_stmt *st = statementOf([&](QString &sql) {
                if (set.empty()) {
                    sql = QStringLiteral("SELECT 1 FROM %1").arg(quotedName(table));
                } else {
                    QStringList sets;
                    for (int i : set)
                        sets << quoted[size_t(i)] + QStringLiteral(" = ?");
                    sql = QStringLiteral("UPDATE %1 SET %2").arg(quotedName(table), sets.join(u','));
                }
                whereRow(&sql, unused, written);
            });
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (set.empty()) {
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    throwSqlite(m_db, QString());
                if (rc != SQLITE_ROW)
                    throw SqlError(kRecordChanged);
                break;
            }
            if (rc != SQLITE_DONE)
                throwSqlite(m_db, QString());
            if (sqlite3_changes(m_db) == 0)
                throw SqlError(kRecordChanged);
            break;
        }
        case db::UpdateStatus::Deleted: {
            const StoreHooks::OldValue oldValue = [&](const QString &column) { return oldAt(fieldIndex(column)); };
            for (const auto &check : m_procedures.storeHooks().beforeDelete)
                check(m_db, table, oldValue);
            std::vector<int> read;
            for (int i = 0; i < fields.size(); ++i)
                if (checkable(i))
                    read.push_back(i);
            whereRow(nullptr, values, read);
            sqlite3_stmt *st = statementOf([&](QString &sql) {
                sql = QStringLiteral("DELETE FROM %1").arg(quotedName(table));
                whereRow(&sql, unused, read);
            });
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throwSqlite(m_db, QString());
            if (sqlite3_changes(m_db) == 0)
                throw SqlError(kRecordChanged);
            break;
        }
        case db::UpdateStatus::Unmodified: break;
        }
    }
    flushPending();
}

// Outside a transaction the work is one of its own; inside the caller's it
// takes a savepoint there. A savepoint opened as the transaction begins would
// have SQLite copy aside every page the save writes, for a rollback the
// transaction itself gives.
// A transaction of its own takes SQLite's write lock as it begins, under the
// account set's (beginWrite).
void AccountSet::wholeOrNothing(const char *savepoint, std::vector<db::AppliedValue> *applied,
                                const std::function<void()> &work)
{
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    std::unique_lock<WriteLock> writing(*m_writeLock, std::defer_lock);
    if (own)
        writing.lock();
    const QString name = QLatin1String(savepoint);
    if (own)
        beginWrite();
    else
        execNative(QStringLiteral("SAVEPOINT ") + name);
    const size_t appliedBefore = applied ? applied->size() : 0;
    bool schemaRead = false;
    try {
        if (std::exchange(m_schemaDue, false))
            schemaRead = readSchemaVersion();
        work();
        // A commit that fails is the save's failure, and leaves no
        // transaction open on the connection.
        execNative(own ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name);
    } catch (...) {
        const QByteArray undo = own ? QByteArray("ROLLBACK") : "ROLLBACK TO " + name.toLatin1() + "; RELEASE " + name.toLatin1();
        sqlite3_exec(m_db, undo.constData(), nullptr, nullptr, nullptr);
        // The catalogue rebuilt for the new schema went with the rollback:
        // the next call rebuilds it.
        if (schemaRead)
            m_schemaVersion = kSchemaToRead;
        if (applied)
            applied->resize(appliedBefore);
        throw;
    }
}

void AccountSet::writeChanges(std::vector<DeltaToApply> &deltas, const SqlSession &session,
                              std::vector<db::AppliedValue> *applied, const QString &procedure)
{
    CatalogueAccess access(*this, session);
    const StatementCache::KnownSchema known(statements());
    for (size_t i = 0; i < deltas.size(); ++i)
        applyDelta(deltas[i], int(i), applied);
    if (!procedure.isEmpty())
        runProcedure(procedure, {}, session);
    runCommitHooks(session);
}

void AccountSet::applyUpdates(std::vector<DeltaToApply> deltas, const SqlSession &session,
                              std::vector<db::AppliedValue> *applied, const QString &procedure)
{
    // The account set's write lock before the connection's, as on every path.
    std::lock_guard writing(*m_writeLock);
    std::lock_guard lock(m_mutex);
    size_t rows = 0;
    for (const DeltaToApply &d : deltas)
        rows += d.delta.records.size();
    const LargeWrite large(*this, rows >= kLargeWriteRows);
    wholeOrNothing("lark_apply", applied, [&] { writeChanges(deltas, session, applied, procedure); });
}

QString AccountSet::numberBill(std::vector<DeltaToApply> &deltas, const BillApply &bill, std::vector<db::AppliedValue> *applied)
{
    QString number = bill.billNo;
    if (deltas.empty())
        return number;
    DeltaToApply &header = deltas.front();
    const int billNoField = header.delta.fields.isEmpty() ? -1 : [&] {
        for (int i = 0; i < header.delta.fields.size(); ++i)
            if (header.delta.fields[i].name.compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }();
    if (billNoField < 0)
        return number;
    auto fieldValue = [&](const db::DeltaRecord &r, const char *name) -> db::Variant {
        for (int i = 0; i < header.delta.fields.size(); ++i)
            if (header.delta.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                if (size_t(i) < r.newValues.size() && !r.newValues[size_t(i)].isNull())
                    return r.newValues[size_t(i)];
                if (size_t(i) < r.oldValues.size())
                    return r.oldValues[size_t(i)];
            }
        return {};
    };
    for (size_t recordAt = 0; recordAt < header.delta.records.size(); ++recordAt) {
        db::DeltaRecord &r = header.delta.records[recordAt];
        if (r.status != db::UpdateStatus::Inserted && r.status != db::UpdateStatus::Modified)
            continue;
        const db::Variant current = fieldValue(r, "BillNo");
        if (current.toString().compare(QLatin1String("NEW"), Qt::CaseInsensitive) != 0)
            continue;
        QString table = header.dataAlias;
        if (table.isEmpty() || !tableExists(table))
            table = firstTableOf(header.commandText);
        const db::Variant date = fieldValue(r, "NDate");
        number = nextBillNo(bill.billName, table,
                            date.isNull() ? db::dateTimeToDays(QDateTime::currentDateTime()) : date.toDateTime().days,
                            fieldValue(r, "ItemBh").toString(), fieldValue(r, "Ckbh").toString(),
                            fieldValue(r, "TaxType").toInt(), true);
        if (r.newValues.size() <= size_t(billNoField))
            r.newValues.resize(size_t(header.delta.fields.size()));
        r.newValues[size_t(billNoField)] = db::Variant(number);
        if (r.changed.size() > size_t(billNoField))
            r.changed[size_t(billNoField)] = true;
        // The window learns its bill's number from the answer, without
        // reading the bill back.
        if (applied)
            applied->push_back({0, int(recordAt), header.delta.fields[billNoField].name, db::Variant(number)});
    }
    return number;
}

QString AccountSet::applyUpdatesEx(std::vector<DeltaToApply> deltas, const BillApply &bill,
                                   const SqlSession &session, std::vector<db::AppliedValue> *applied)
{
    std::lock_guard writing(*m_writeLock);
    std::lock_guard lock(m_mutex);
    QString number;
    wholeOrNothing("lark_bill", applied, [&] {
        if (!bill.recheck.isEmpty())
            for (const auto &recheck : m_procedures.storeHooks().billRechecks)
                recheck(*this, bill);
        number = numberBill(deltas, bill, applied);
        writeChanges(deltas, session, applied);
        writeLog(bill.billTitle + u' ' + number, QStringLiteral("Save"), bill.billTitle, number, bill.billGuid,
                 QString(), session);
    });
    return number;
}

QString AccountSet::nextBillNo(const QString &billName, const QString &billTable, double date, const QString &itemBh,
                               const QString &ckbh, int taxType, bool take)
{
    // A number kept is written: the write lock first, and held from the read
    // of the last number to the write of the next.
    std::unique_lock<WriteLock> writing(*m_writeLock, std::defer_lock);
    if (take)
        writing.lock();
    std::lock_guard lock(m_mutex);
    if (!tableExists(billTable))
        throw SqlError(QStringLiteral("No bill table '%1'").arg(billTable));
    // Read through the connection's kept statements: a till numbers every
    // receipt it saves.
    NativeSql native(statements());
    // The numbering of this bill kind: the warehouse's own row first.
    const std::optional<NativeRow> rule = native.row(
        QStringLiteral("SELECT BillNoLeft2, BillNoLinkCkbh, BillNoItembh, BillNoTaxType, DateMode, DateSepa, "
                       "BillNoSepa, BillNoLen FROM No_BillID WHERE BillName = ? AND NoState = 0 "
                       "AND (BillNoCkbh = ? OR BillNoCkbh = '') ORDER BY BillNoCkbh DESC LIMIT 1"),
        {billName, ckbh});
    QString prefix, dateMode = QStringLiteral("yyyyMMdd"), dateSepa, sepa, serialPattern = QStringLiteral("0001");
    if (rule) {
        const auto &r = rule->values;
        prefix = r[0].toString();
        if (r[1].toBool())
            prefix += ckbh;
        if (r[2].toBool())
            prefix += itemBh;
        if (r[3].toBool())
            prefix += QString::number(taxType);
        dateMode = r[4].toString();
        dateSepa = r[5].toString();
        sepa = r[6].toString();
        serialPattern = r[7].toString().isEmpty() ? QStringLiteral("0001") : r[7].toString();
    }
    // The date as its pattern writes it, each "-" of it the date separator
    // (the numbering window's sample shows the same).
    // The day alone: a local date-time would ask the time zone on every bill.
    const QDate day = db::daysToDateAndTime(date).first;
    if (!dateMode.isEmpty())
        prefix += day.toString(dateMode).replace(u'-', dateSepa);
    prefix += sepa;
    const int width = int(serialPattern.size());
    auto numbered = [&](qint64 n) { return prefix + QString::number(n).rightJustified(width, u'0'); };
    // The last number of the prefix is kept in its own row, so a bill's
    // number costs the same with any number of bills stored. A prefix not
    // counted yet starts after the highest number its bills carry.
    const std::optional<NativeRow> counter = native.row(
        QStringLiteral("SELECT LastNo FROM lark_bill_numbers WHERE BillTable = ? AND Prefix = ?"), {billTable, prefix});
    qint64 last = 0;
    if (counter) {
        last = counter->values[0].toInt64();
    } else {
        // The prefix's numbers as an index range; beyond the last number of
        // its width the serial grows by a digit (9999 is followed by 10000).
        const db::DataPacket used = selectNative(
            QStringLiteral("SELECT BillNo FROM %1 WHERE BillNo >= ? AND BillNo < ?").arg(quotedName(billTable)),
            {prefix, prefix + QString::fromUcs4(U"\U0010FFFF", 1)});
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        for (const auto &row : used.rows) {
            const QString tail = row[0].toString().mid(prefix.size());
            if (tail.size() < width || tail.size() > 18 || !digits.match(tail).hasMatch())
                continue;
            last = qMax(last, tail.toLongLong());
        }
    }
    // A number typed by hand or brought in by an import may stand ahead of
    // the counter: it is passed over.
    qint64 next = last + 1;
    const QString taken = QStringLiteral("SELECT 1 FROM %1 WHERE BillNo = ?").arg(quotedName(billTable));
    while (native.row(taken, {numbered(next)}))
        ++next;
    if (take) {
        native.exec(QStringLiteral("INSERT INTO lark_bill_numbers (BillTable, Prefix, LastNo) VALUES (?, ?, ?) "
                                   "ON CONFLICT (BillTable, Prefix) DO UPDATE SET LastNo = excluded.LastNo"),
                    {billTable, prefix, next});
    }
    return numbered(next);
}

}  // namespace sql
