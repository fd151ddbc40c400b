/*
 * Writes the changes of client datasets into their SQLite tables, with bill numbering and a log
 * entry where a bill is saved. applyUpdatesEx numbers the header and passes the deltas to
 * applyUpdates, which sends each through applyDelta and then runs the commit hooks. Failures
 * travel as exceptions, and each of these two layers has a savepoint to undo its own part. Locked
 * methods call one another on the same thread, so m_mutex has to be recursive.
 */
#include "server/sql/AccountSet.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>

namespace sql {

namespace {

struct Column {
    QString name;
    bool identity = false;
};

// Owns one prepared statement and finalizes it when the scope ends, also when an exception leaves
// it; finalizing null does nothing. Copying is deleted because two owners would finalize the same
// handle. Prepare into it once only, as a second prepare would overwrite the first handle.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt() = default;
    Stmt(const Stmt &) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

// Makes a name usable as an SQL identifier by doubling the quotes inside it: a"b becomes "a""b".
QString quoted(const QString &name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// The first table after FROM of the dataset's SQL text, without brackets,
// owner or database prefix.
QString firstTableOf(const QString &commandText)
{
    QString text = commandText;
    // String literals are emptied first, so the word "from" inside a quoted text is not taken for
    // the clause.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    text.replace(literal, QStringLiteral("''"));
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([\\[\\]\"\\w.#]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(text);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1);
    name.remove(u'[').remove(u']').remove(u'"');
    // The last part after a dot is the table: [dbo].[Bill] loses its brackets to become dbo.Bill,
    // which gives Bill.
    return name.section(u'.', -1);
}

// Blank entries are dropped, so "ID; ,Line" gives ID and Line, and an empty list gives no names.
QStringList splitNames(const QString &list)
{
    static const QRegularExpression sep(QStringLiteral("[,;]"));
    QStringList out;
    for (const QString &s : list.split(sep))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

// For statements that return no rows: a result row counts as a failure here, because the step must
// end in SQLITE_DONE. The caller owns st, so the handle is released even when this throws.
void run(sqlite3 *db, Stmt &st, const QString &sql, const std::vector<db::Variant> &values)
{
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st.s, nullptr) != SQLITE_OK)
        throwSqlite(db, QString());
    for (size_t i = 0; i < values.size(); ++i)
        bindVariant(st.s, int(i) + 1, values[i]);
    if (sqlite3_step(st.s) != SQLITE_DONE)
        throwSqlite(db, QString());
}

const QString kRecordChanged = QStringLiteral("Record not found or changed by another user");

}  // namespace

// Applies one dataset's records in packet order and stops at the first that fails. It opens no
// savepoint itself, so records already written are undone only by the caller, applyUpdates.
void AccountSet::applyDelta(DeltaToApply &d)
{
    QString table;
    // The alias wins when it names an existing table; otherwise the table is taken from the
    // dataset's SELECT.
    if (!d.dataAlias.isEmpty() && tableExists(d.dataAlias))
        table = d.dataAlias;
    else
        table = firstTableOf(d.commandText);
    // The name is spliced into the statements below, so it must be that of an existing table
    // before any of them is built.
    if (table.isEmpty() || !tableExists(table))
        throw SqlError(QStringLiteral("No table to apply the changes of %1 to").arg(d.dataName));
    // The table's columns, with their stored spelling.
    QHash<QString, Column> columns;
    {
        Stmt st;
        const QByteArray sql = "SELECT name, type FROM pragma_table_info(?)";
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.s, nullptr);
        bindVariant(st.s, 1, db::Variant(table));
        while (sqlite3_step(st.s) == SQLITE_ROW) {
            Column c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 0)));
            // The declared type itself carries the identity mark, as in "int identity"; isWritable
            // later keeps such columns out of INSERT and UPDATE.
            c.identity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 1)))
                             .contains(QLatin1String("identity"), Qt::CaseInsensitive);
            columns.insert(c.name.toLower(), c);
        }
    }
    const auto &fields = d.delta.fields;
    // One field with a known origin is enough to make origins decide for the whole packet. Fields
    // of joined tables and fields without an origin are then left out, even if their name matches
    // a column here.
    bool anyOrigin = false;
    for (const auto &f : fields)
        anyOrigin = anyOrigin || !f.originTable.isEmpty();
    // Field index -> column written, for the fields that belong to the table.
    std::vector<QString> target(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const db::FieldDef &f = fields[i];
        QString column;
        if (anyOrigin) {
            if (f.originTable.section(u'.', -1).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            column = f.originColumn.isEmpty() ? f.name : f.originColumn;
        } else {
            column = f.name;
        }
        // A field without a matching column keeps an empty target, which later means that it is
        // not written.
        const auto it = columns.constFind(column.toLower());
        if (it == columns.constEnd())
            continue;
        target[size_t(i)] = it->name;
    }
    // Values the database generates are not written. Their target stays set all the same, so an
    // identity column can still serve as a key in the WHERE clause.
    auto isWritable = [&](int i) {
        const db::FieldDef &f = fields[i];
        if (target[size_t(i)].isEmpty() || f.autoIncrement || f.type == db::FieldType::AutoInc)
            return false;
        return !columns.value(target[size_t(i)].toLower()).identity;
    };
    // Key fields: named ones and those the packet marks.
    std::vector<int> keys;
    for (const QString &k : splitNames(d.keyField)) {
        int idx = -1;
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(k, Qt::CaseInsensitive) == 0)
                idx = i;
        // A named key that can't be matched stops the apply, since leaving it out would widen the
        // WHERE clause to more rows than the one meant.
        if (idx < 0 || target[size_t(idx)].isEmpty())
            throw SqlError(QStringLiteral("Key field %1 is not a column of %2").arg(k, table));
        keys.push_back(idx);
    }
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].inKey && !target[size_t(i)].isEmpty() && std::find(keys.begin(), keys.end(), i) == keys.end())
            keys.push_back(i);
    // An empty set means no restriction. The list limits updates only; an insert writes its fields
    // whether or not they are named here.
    QSet<QString> updateOnly;
    for (const QString &u : splitNames(d.updateField))
        updateOnly.insert(u.toLower());

    for (const db::DeltaRecord &r : d.delta.records) {
        // The packet's own flags decide where they reach this field. Otherwise old and new value
        // are compared, and a field that lacks either one counts as unchanged.
        auto changedAt = [&](int i) {
            if (size_t(i) < r.changed.size())
                return bool(r.changed[size_t(i)]);
            return size_t(i) < r.newValues.size() && size_t(i) < r.oldValues.size()
                && !(r.newValues[size_t(i)] == r.oldValues[size_t(i)]);
        };
        // Finds the row by its old key values, so a record whose key was edited is still found. It
        // appends its values at the end, so it must be called after the SET values are collected
        // or the placeholders would no longer line up. Other columns take no part in the
        // condition.
        auto whereKeys = [&](QString &sql, std::vector<db::Variant> &values) {
            if (keys.empty())
                throw SqlError(QStringLiteral("No key fields to find the rows of %1").arg(table));
            QStringList conds;
            for (int k : keys) {
                const db::Variant old = size_t(k) < r.oldValues.size() ? r.oldValues[size_t(k)]
                                                                       : r.newValues[size_t(k)];
                // In SQL "= NULL" matches nothing, so a NULL key needs IS NULL and binds no value.
                // Keys ID = 7 and Line = NULL give WHERE "ID" = ? AND "Line" IS NULL with one
                // bound value.
                if (old.isNull()) {
                    conds << quoted(target[size_t(k)]) + QStringLiteral(" IS NULL");
                } else {
                    conds << quoted(target[size_t(k)]) + QStringLiteral(" = ?");
                    values.push_back(old);
                }
            }
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        };
        // A fresh statement for each record: it is finalized before the next record prepares its
        // own.
        Stmt st;
        switch (r.status) {
        case db::UpdateStatus::Inserted: {
            QStringList cols, marks;
            std::vector<db::Variant> values;
            for (int i = 0; i < fields.size(); ++i) {
                // NULL values are left out of the column list, so a column's default can take
                // effect.
                if (!isWritable(i) || size_t(i) >= r.newValues.size() || r.newValues[size_t(i)].isNull())
                    continue;
                cols << quoted(target[size_t(i)]);
                marks << QStringLiteral("?");
                values.push_back(r.newValues[size_t(i)]);
            }
            // SQLite has no INSERT with an empty column list, so a record with nothing to write
            // needs this form.
            if (cols.isEmpty())
                run(m_db, st, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table)), {});
            else
                run(m_db, st, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), cols.join(u','), marks.join(u',')),
                    values);
            break;
        }
        case db::UpdateStatus::Modified: {
            QStringList sets;
            std::vector<db::Variant> values;
            for (int i = 0; i < fields.size(); ++i) {
                // Unlike in an insert, a changed value that is NULL is written here, which is how
                // a field gets cleared.
                if (!isWritable(i) || !changedAt(i) || size_t(i) >= r.newValues.size())
                    continue;
                if (!updateOnly.isEmpty() && !updateOnly.contains(fields[i].name.toLower()))
                    continue;
                sets << quoted(target[size_t(i)]) + QStringLiteral(" = ?");
                values.push_back(r.newValues[size_t(i)]);
            }
            QString sql;
            if (sets.isEmpty()) {
                // Nothing to write, but the row must still be there unchanged.
                sql = QStringLiteral("SELECT 1 FROM %1").arg(quoted(table));
                whereKeys(sql, values);
                const QByteArray u = sql.toUtf8();
                sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &st.s, nullptr);
                for (size_t i = 0; i < values.size(); ++i)
                    bindVariant(st.s, int(i) + 1, values[i]);
                // This is stepped here and not through run(), which would treat the row hoped for
                // as a failure.
                if (sqlite3_step(st.s) != SQLITE_ROW)
                    throw SqlError(kRecordChanged);
                break;
            }
            sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table), sets.join(u','));
            whereKeys(sql, values);
            run(m_db, st, sql, values);
            // SQLite counts the rows the WHERE clause matched, even if the new values equal the
            // old, so 0 means that no row has these keys. Rows changed by triggers are not in this
            // count.
            if (sqlite3_changes(m_db) == 0)
                throw SqlError(kRecordChanged);
            break;
        }
        case db::UpdateStatus::Deleted: {
            QString sql = QStringLiteral("DELETE FROM %1").arg(quoted(table));
            std::vector<db::Variant> values;
            whereKeys(sql, values);
            run(m_db, st, sql, values);
            // Deleting a row that is already gone is refused in the same way, and with it the
            // whole apply.
            if (sqlite3_changes(m_db) == 0)
                throw SqlError(kRecordChanged);
            break;
        }
        case db::UpdateStatus::Unmodified: break;
        }
    }
}

// The deltas are applied in the order given, so a table that others refer to should come first.
// Either all of them and the hooks succeed, or none of their changes stay.
void AccountSet::applyUpdates(std::vector<DeltaToApply> deltas, const SqlSession &session)
{
    std::lock_guard lock(m_mutex);
    CatalogueAccess access(*this, session);
    char *err = nullptr;
    // A savepoint nests inside a transaction that is already open, as under applyUpdatesEx. With
    // none open it starts one, and the RELEASE at the end commits it.
    if (sqlite3_exec(m_db, "SAVEPOINT lark_apply", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        // SQLite allocated the message and the caller must free it, which can only happen after
        // the text is copied.
        sqlite3_free(err);
        throw SqlError(msg);
    }
    try {
        for (DeltaToApply &d : deltas)
            applyDelta(d);
        // The hooks run after the last delta, so they see the complete set of changes and can
        // still refuse it.
        runCommitHooks(session);
    } catch (...) {
        // ROLLBACK TO alone would leave this savepoint on the stack, so it is released too before
        // the error goes to the outer layer.
        sqlite3_exec(m_db, "ROLLBACK TO lark_apply; RELEASE lark_apply", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(m_db, "RELEASE lark_apply", nullptr, nullptr, nullptr);
}

// Takes the first delta as the bill's header and replaces the placeholder "NEW" in its BillNo
// field, changing deltas in place. Without deltas, a BillNo field or a placeholder, the number in
// bill comes back unchanged.
QString AccountSet::numberBill(std::vector<DeltaToApply> &deltas, const BillApply &bill)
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
    // Prefers the new value and falls back to the old one, as a modified record may carry only
    // what changed. A field the header doesn't have gives NULL.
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
    for (db::DeltaRecord &r : header.delta.records) {
        if (r.status != db::UpdateStatus::Inserted && r.status != db::UpdateStatus::Modified)
            continue;
        const db::Variant current = fieldValue(r, "BillNo");
        // A record that already has a number keeps it, so saving an existing bill again does not
        // renumber it.
        if (current.toString().compare(QLatin1String("NEW"), Qt::CaseInsensitive) != 0)
            continue;
        QString table = header.dataAlias;
        if (table.isEmpty() || !tableExists(table))
            table = firstTableOf(header.commandText);
        const db::Variant date = fieldValue(r, "NDate");
        // The number follows the bill's own date, with the current time only when that is missing.
        number = nextBillNo(bill.billName, table,
                            date.isNull() ? db::dateTimeToDays(QDateTime::currentDateTime()) : date.toDateTime().days,
                            fieldValue(r, "ItemBh").toString(), fieldValue(r, "Ckbh").toString(),
                            fieldValue(r, "TaxType").toInt());
        // The placeholder may have come from the old values while newValues is too short to hold
        // this field, so it is extended before the write.
        if (r.newValues.size() <= size_t(billNoField))
            r.newValues.resize(size_t(header.delta.fields.size()));
        r.newValues[size_t(billNoField)] = db::Variant(number);
        // The flag makes changedAt in applyDelta write the number on an update. Where the flags
        // don't reach this field, changedAt compares old and new value instead.
        if (r.changed.size() > size_t(billNoField))
            r.changed[size_t(billNoField)] = true;
    }
    return number;
}

// Returns the number the bill was saved under. The log entry is written inside the same savepoint,
// so a failed save leaves no entry behind.
QString AccountSet::applyUpdatesEx(std::vector<DeltaToApply> deltas, const BillApply &bill,
                                   const SqlSession &session)
{
    // Held from choosing the number until the rows are stored, so another thread using this
    // account set can't pick the same number in between.
    std::lock_guard lock(m_mutex);
    execNative(QStringLiteral("SAVEPOINT lark_bill"));
    try {
        // Numbering comes first because it edits the deltas that the next call takes over.
        const QString number = numberBill(deltas, bill);
        applyUpdates(std::move(deltas), session);
        writeLog(bill.billTitle + u' ' + number, QStringLiteral("Save"), bill.billTitle, number, bill.billGuid,
                 QString(), session);
        execNative(QStringLiteral("RELEASE lark_bill"));
        return number;
    } catch (...) {
        // Calls SQLite directly and drops the result, so the caller receives the original
        // exception.
        sqlite3_exec(m_db, "ROLLBACK TO lark_bill; RELEASE lark_bill", nullptr, nullptr, nullptr);
        throw;
    }
}

// Builds the prefix from the numbering rule and the date, then adds one to the highest serial
// found under that prefix. With prefix XS, 7 May 2024 as yyyyMMdd, date separator "-", separator
// "-" and highest serial 12 it gives XS2024-05-07-0013. Nothing is reserved: until a row with the
// number is stored, the next call gives the same one.
QString AccountSet::nextBillNo(const QString &billName, const QString &billTable, double date, const QString &itemBh,
                               const QString &ckbh, int taxType)
{
    std::lock_guard lock(m_mutex);
    if (!tableExists(billTable))
        throw SqlError(QStringLiteral("No bill table '%1'").arg(billTable));
    // The numbering of this bill kind: the warehouse's own row first.
    const db::DataPacket rule = selectNative(
        QStringLiteral("SELECT BillNoLeft2, BillNoLinkCkbh, BillNoItembh, BillNoTaxType, DateMode, DateSepa, "
                       "BillNoSepa, BillNoLen FROM No_BillID WHERE BillName = ? AND NoState = 0 "
                       "AND (BillNoCkbh = ? OR BillNoCkbh = '') ORDER BY BillNoCkbh DESC LIMIT 1"),
        {billName, ckbh});
    // These stand when no rule matches: 7 May 2024 then gives 202405070001 as the first number.
    QString prefix, dateMode = QStringLiteral("yyyyMMdd"), dateSepa, sepa, serialPattern = QStringLiteral("0001");
    if (!rule.rows.empty()) {
        const auto &r = rule.rows[0];
        prefix = r[0].toString();
        // Each switched-on part becomes part of the prefix, so every warehouse, item or tax type
        // gets a series of its own. The order of the parts is part of the number format.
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
    // The date pattern's groups (yyyy, MM, dd) joined by the date separator.
    const QDate day = db::daysToDateTime(date).date();
    QStringList groups;
    for (int i = 0; i < dateMode.size();) {
        // Takes a run of equal letters as one group: yyyyMMdd splits at 4 and 6 into yyyy, MM and
        // dd.
        int j = i;
        while (j < dateMode.size() && dateMode[j] == dateMode[i])
            ++j;
        groups << day.toString(dateMode.mid(i, j - i));
        i = j;
    }
    prefix += groups.join(dateSepa) + sepa;
    // Only the pattern's length matters, not its digits: "0001" means four places.
    const int width = int(serialPattern.size());
    // The prefix must match literally, so LIKE's wildcards are escaped: A_1 becomes A\_1 followed
    // by %. The backslash is doubled first; done later, it would also double the ones just added.
    const db::DataPacket used = selectNative(
        QStringLiteral("SELECT BillNo FROM %1 WHERE BillNo LIKE ? ESCAPE '\\'").arg(quoted(billTable)),
        {QString(prefix).replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
                 .replace(QStringLiteral("%"), QStringLiteral("\\%"))
                 .replace(QStringLiteral("_"), QStringLiteral("\\_"))
             + u'%'});
    qint64 highest = 0;
    for (const auto &row : used.rows) {
        const QString tail = row[0].toString().mid(prefix.size());
        bool ok = false;
        const qint64 n = tail.toLongLong(&ok);
        // Only a numeric tail of exactly the pattern's width counts as a serial: with four places
        // 0012 is read as 12, while 12 or 0012-1 is passed over.
        if (ok && tail.size() == width)
            highest = qMax(highest, n);
    }
    // With no earlier number highest is still 0, so a new prefix starts at 1, padded with zeros to
    // the width.
    return prefix + QString::number(highest + 1).rightJustified(width, u'0');
}

}  // namespace sql
