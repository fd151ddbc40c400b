#include "server/store/AccountSet.h"
#include "platform/io/TabText.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"
#include "server/store/DictionaryCatalogue.h"
#include "server/store/NativeSql.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QHash>
#include <QMap>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace sql {

namespace {

const QString kData = QStringLiteral(":/larksrv");

// Where the schema files and seed tables come from: the ones built into the
// server, or another set (the tests build folders of earlier versions).
struct Sources {
    QString schema = kData + QStringLiteral("/schema");
    QString seed = kData + QStringLiteral("/seed");
};

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SqlError(QStringLiteral("Missing server data file %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

QStringList resourceFiles(const QString &dir, const QString &suffix)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.endsWith(suffix))
            out << p;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw SqlError(msg + QStringLiteral(" in: ") + sql.left(200));
    }
}

// Text columns compare without case and trailing blanks, as under the
// server's collation, and
// date columns compare '2024-01-31' equal to midnight of that day; SQLite keeps
// the declared type, so the packet still sees nvarchar(n) and datetime.
QString withCollation(const QString &createTable)
{
    static const QRegularExpression columnType(
        QStringLiteral("^\\s*\\S+\\s+(n?varchar|n?char|n?text|uniqueidentifier|datetime|smalldatetime|date)\\b"
                       "(\\s*\\(\\s*(\\d+|max)\\s*\\))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    auto it = columnType.globalMatch(createTable);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool date = m.captured(1).contains(QLatin1String("date"), Qt::CaseInsensitive);
        out += createTable.mid(last, m.capturedEnd() - last)
            + (date ? QStringLiteral(" COLLATE LARKDATE") : QStringLiteral(" COLLATE LARKTEXT"));
        last = m.capturedEnd();
    }
    return out + createTable.mid(last);
}

bool objectExists(sqlite3 *db, const QString &name)
{
    // A trigger switched off by DISABLE TRIGGER is set aside, not missing: an
    // upgrade must not bring it back.
    NativeSql native(db);
    try {
        return native
            .row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
                                "UNION ALL SELECT 1 FROM lark_disabled_triggers WHERE Name = ?1"),
                 {db::Variant(name)})
            .has_value();
    } catch (const SqlError &) {
        // A folder from before DISABLE TRIGGER has no table of set-aside triggers.
        return native.row(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {db::Variant(name)})
            .has_value();
    }
}

// The items of a CREATE TABLE between its outer parentheses, without the
// comments: the words of a comment are neither a column nor a quote.
QStringList tableItems(const QString &createTable)
{
    QStringList items;
    const qsizetype open = createTable.indexOf(u'(');
    if (open < 0)
        return items;
    int depth = 0;
    bool quote = false;
    QString cur;
    for (qsizetype i = open + 1; i < createTable.size(); ++i) {
        const QChar c = createTable[i];
        if (!quote && createTable.mid(i, 2) == QLatin1String("--")) {
            i = createTable.indexOf(u'\n', i);
            if (i < 0)
                break;
            cur += u'\n';
            continue;
        }
        if (!quote && createTable.mid(i, 2) == QLatin1String("/*")) {
            i = createTable.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
            cur += u' ';
            continue;
        }
        if (c == u'\'')
            quote = !quote;
        if (!quote) {
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (depth == 0) {
                    items << cur;
                    return items;
                }
                --depth;
            } else if (c == u',' && depth == 0) {
                items << cur;
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    return items;
}

// A looser column holds every row it held: the table's text loses the
// columns' NOT NULL in place, and the schema is read again.
void relaxNotNull(sqlite3 *db, const QString &table, const QStringList &columns)
{
    NativeSql native(db);
    const auto row = native.row(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1"),
                                {db::Variant(table)});
    if (!row)
        return;
    QString sql = row->value("sql").toString();
    for (const QString &c : columns) {
        const QRegularExpression definition(
            QStringLiteral("([(,]\\s*[\"\\[]?%1[\"\\]]?\\s[^,()]*(?:\\([^()]*\\)[^,()]*)?)\\s+NOT\\s+NULL\\b")
                .arg(QRegularExpression::escape(c)),
            QRegularExpression::CaseInsensitiveOption);
        sql.replace(definition, QStringLiteral("\\1"));
    }
    const qint64 version = native.row(QStringLiteral("PRAGMA main.schema_version"))->values[0].toInt64();
    exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
    native.exec(QStringLiteral("UPDATE main.sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2"),
                {db::Variant(sql), db::Variant(table)});
    exec(db, QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1));
    exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
}

// An existing table gains the columns its CREATE TABLE names that it lacks.
// SQLite adds a column only with a constant default: an expression default
// (newid(), getdate()) is written into the rows there are, a NOT NULL column
// without a default gets the empty value of its type, an identity numbers
// the rows in their order. A column kept as a number that is now text is
// made again as text with its values, so clients read it as text. A column
// that may now be empty loses its NOT NULL. Answers the columns it added.
QStringList addMissingColumns(sqlite3 *db, const QString &table, const QString &createTable)
{
    QMap<QString, QString> have;  // column -> declared type
    QSet<QString> required;
    {
        NativeSql native(db);
        for (const NativeRow &row : native.rows(QStringLiteral("SELECT lower(name) AS name, type, \"notnull\" AS required "
                                                               "FROM pragma_table_info(?)"),
                                                {db::Variant(table)})) {
            have.insert(row.value("name").toString(), row.value("type").toString());
            if (row.integer("required"))
                required.insert(row.value("name").toString());
        }
    }
    QStringList added, relaxed;
    static const QRegularExpression constraint(QStringLiteral("^\\s*(constraint|primary|unique|check|foreign)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("^\\s*[\"\\[]?(\\w+)[\"\\]]?"));
    static const QRegularExpression keyWords(QStringLiteral("\\b(primary\\s+key|unique)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notNull(QStringLiteral("\\bnot\\s+null\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression defaultExpr(QStringLiteral("\\bdefault\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyDefault(QStringLiteral("\\bdefault\\b"), QRegularExpression::CaseInsensitiveOption);
    for (QString item : tableItems(createTable)) {
        const auto n = name.match(item);
        if (constraint.match(item).hasMatch() || !n.hasMatch())
            continue;
        const QString column = quotedName(n.captured(1));
        QString retyped;
        if (const auto old = have.constFind(n.captured(1).toLower()); old != have.cend()) {
            if (required.contains(old.key()) && !notNull.match(item).hasMatch() && !keyWords.match(item).hasMatch())
                relaxed << n.captured(1);
            if (kindOfType(old.value()) != ValueKind::Number
                || kindOfType(item.mid(n.capturedEnd()).trimmed()) != ValueKind::Text)
                continue;
            retyped = quotedName(QStringLiteral("lark_prev_") + n.captured(1));
            exec(db, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(quotedName(table), column, retyped));
        }
        item = withCollation(item.trimmed()).remove(keyWords);
        // An expression default: taken out of the definition, written afterwards.
        QString fill;
        const auto d = defaultExpr.match(item);
        if (d.hasMatch()) {
            int depth = 0;
            qsizetype end = d.capturedEnd() - 1;
            for (; end < item.size(); ++end) {
                if (item[end] == u'(')
                    ++depth;
                else if (item[end] == u')' && --depth == 0)
                    break;
            }
            fill = item.mid(d.capturedEnd(), end - d.capturedEnd());
            bool constant = false;
            fill.toDouble(&constant);
            constant = constant || (fill.trimmed().startsWith(u'\'') && fill.trimmed().endsWith(u'\''));
            if (constant)
                fill.clear();
            else
                item.remove(d.capturedStart(), end + 1 - d.capturedStart());
        }
        if (notNull.match(item).hasMatch() && !anyDefault.match(item).hasMatch()) {
            const ValueKind kind = kindOfType(item.mid(n.capturedLength()).trimmed());
            item += kind == ValueKind::Text ? QStringLiteral(" DEFAULT ''")
                  : kind == ValueKind::Date ? QStringLiteral(" DEFAULT '1900-01-01 00:00:00'")
                                            : QStringLiteral(" DEFAULT 0");
        }
        exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quotedName(table), item));
        if (retyped.isEmpty())
            added << table + u'.' + n.captured(1);
        if (!retyped.isEmpty()) {
            exec(db, QStringLiteral("UPDATE %1 SET %2 = CAST(%3 AS TEXT) WHERE %3 IS NOT NULL").arg(quotedName(table), column, retyped));
            exec(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quotedName(table), retyped));
        } else if (!fill.isEmpty())
            exec(db, QStringLiteral("UPDATE %1 SET %2 = %3").arg(quotedName(table), column, fill));
        else if (item.contains(QLatin1String("identity"), Qt::CaseInsensitive))
            exec(db, QStringLiteral("UPDATE %1 SET %2 = rowid").arg(quotedName(table), column));
    }
    if (!relaxed.isEmpty())
        relaxNotNull(db, table, relaxed);
    return added;
}

// What a script run did: the tables (indexes, triggers) it created, and the
// statements it keeps for after their seed rows.
struct ScriptRun {
    QStringList created;
    // A statement marked "-- once <Table> is new:" runs only after the starting
    // rows of the folder, and only when this run created <Table>: it fills
    // a new table from what an older folder kept elsewhere. So does one
    // marked "-- once <Table>.<Column> is new:" when the run added the column,
    // and "-- once <Index> is new:" when it made the index.
    QList<QPair<QString, QString>> whenNew;

    ScriptRun &operator+=(const ScriptRun &o)
    {
        created += o.created;
        whenNew += o.whenNew;
        return *this;
    }
    void runWhenNew(sqlite3 *db) const
    {
        for (const auto &[table, statement] : whenNew)
            if (created.contains(table, Qt::CaseInsensitive))
                exec(db, statement);
    }
};

// Runs a script statement by statement (triggers keep their inner ';'). With
// onlyMissing, objects that exist already are left alone.
ScriptRun runScript(sqlite3 *db, const QString &script, bool onlyMissing = false)
{
    static const QRegularExpression createObject(
        QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(TABLE|VIEW|TRIGGER|INDEX)\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\"\\[]?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression onceNew(QStringLiteral("^\\s*--\\s*once\\s+(\\w+(?:\\.\\w+)?)\\s+is\\s+new:"),
                                            QRegularExpression::CaseInsensitiveOption);
    ScriptRun run;
    QString current;
    QString deferredFor;
    for (const QString &line : script.split(u'\n')) {
        if (line.trimmed().startsWith(QLatin1String("--")) && current.trimmed().isEmpty()) {
            if (const auto m = onceNew.match(line); m.hasMatch())
                deferredFor = m.captured(1);
            continue;
        }
        current += line + u'\n';
        if (sqlite3_complete(current.toUtf8().constData())) {
            const auto m = createObject.match(current);
            const bool table = m.hasMatch() && m.captured(1).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
            const bool view = m.hasMatch() && m.captured(1).compare(QLatin1String("view"), Qt::CaseInsensitive) == 0;
            if (!deferredFor.isEmpty()) {
                run.whenNew.append({deferredFor, current});
                deferredFor.clear();
            } else if (!(onlyMissing && m.hasMatch() && objectExists(db, m.captured(2)))) {
                exec(db, table ? withCollation(current) : current);
                // A new index or trigger may have rows to catch up on, as a
                // new table its seed.
                if (m.hasMatch())
                    run.created << m.captured(2);
            } else if (table) {
                run.created += addMissingColumns(db, m.captured(2), current);
            } else if (view) {
                // A view may read columns it did not read before.
                exec(db, QStringLiteral("DROP VIEW %1").arg(quotedName(m.captured(2))));
                exec(db, current);
            }
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        throw SqlError(QStringLiteral("Unterminated statement in schema: %1").arg(current.left(200)));
    return run;
}

}  // namespace

// An identity column fills from the table's highest value, never reusing one
// while a higher row exists; the client's temporary values never reach it.
QString nextIdentity(const QString &quotedTable, const QString &quotedColumn, qint64 start, qint64 step)
{
    if (start == 1 && step == 1)
        return QStringLiteral("(SELECT coalesce(max(%1), 0) + 1 FROM %2)").arg(quotedColumn, quotedTable);
    return QStringLiteral("(SELECT coalesce(%1(%2) + (%3), %4) FROM %5)")
        .arg(step > 0 ? QStringLiteral("max") : QStringLiteral("min"), quotedColumn)
        .arg(step)
        .arg(start)
        .arg(quotedTable);
}

void addIdentityTriggers(sqlite3 *db)
{
    struct Found {
        QString table, column, type;
    };
    QList<Found> found;
    {
        NativeSql native(db);
        for (const NativeRow &row : native.rows(QStringLiteral("SELECT m.name AS tab, c.name AS col, c.type AS type FROM sqlite_master m, "
                                                               "pragma_table_info(m.name) c "
                                                               "WHERE m.type = 'table' AND c.type LIKE '%identity%'")))
            found << Found{row.value("tab").toString(), row.value("col").toString(), row.value("type").toString()};
    }
    // IDENTITY(start, step) as the column was declared.
    static const QRegularExpression shape(QStringLiteral("identity\\s*\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const Found &f : found) {
        qint64 start = 1, step = 1;
        if (const auto m = shape.match(f.type); m.hasMatch() && m.captured(2).toLongLong() != 0) {
            start = m.captured(1).toLongLong();
            step = m.captured(2).toLongLong();
        }
        const QString next = nextIdentity(u'"' + f.table + u'"', u'"' + f.column + u'"', start, step);
        exec(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\")").arg(f.table, f.column));
        exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_%2_identity\" AFTER INSERT ON \"%1\" WHEN new.\"%2\" IS NULL "
                                "BEGIN UPDATE \"%1\" SET \"%2\" = %3 WHERE rowid = new.rowid; END")
                     .arg(f.table, f.column, next));
    }
}

// Every writer of a date column (a parameter, a literal, CAST, a default, a
// trigger, a procedure) leaves the value in the stored form: what arrives in
// another form is rewritten by the table's own triggers right after the write.
// The triggers do nothing for values that are stored right already.
void addDateTriggers(sqlite3 *db, DateRows rows)
{
    QMap<QString, QStringList> tables;
    // The triggers there are, by name, with their text: one made for other
    // columns (the table gained one) is made again.
    QHash<QString, QString> existing;
    // The tables whose rows were checked, with the triggers' text they were
    // checked under: rows written since went through those triggers.
    QHash<QString, QString> checked;
    if (rows != DateRows::Leave)
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS lark_checked_dates (TableName text PRIMARY KEY, Triggers text)"));
    {
        NativeSql native(db);
        if (rows == DateRows::Unchecked)
            for (const NativeRow &row : native.rows(QStringLiteral("SELECT lower(TableName) AS tab, Triggers FROM lark_checked_dates")))
                checked.insert(row.value("tab").toString(), row.value("Triggers").toString());
        for (const NativeRow &row :
             native.rows(QStringLiteral("SELECT m.name AS tab, c.name AS col FROM main.sqlite_master m, pragma_table_info(m.name) c "
                                        "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                        "AND m.sql NOT LIKE '%WITHOUT ROWID%' "
                                        "AND (c.type LIKE '%date%' OR c.type LIKE '%time%') ORDER BY m.name, c.cid")))
            tables[row.value("tab").toString()] << row.value("col").toString();
        for (const NativeRow &row : native.rows(QStringLiteral("SELECT lower(name) AS name, sql FROM main.sqlite_master "
                                                               "WHERE type = 'trigger' AND name LIKE 'lark\\_date\\_%' ESCAPE '\\'")))
            existing.insert(row.value("name").toString(), row.value("sql").toString());
    }
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const QString table = quotedName(it.key());
        QStringList when, rowWhen, set, names;
        for (const QString &c : it.value()) {
            const QString col = quotedName(c);
            // As texts: under the column's own collation the forms compare equal.
            when << QStringLiteral("new.%1 IS NOT lark_datetime(new.%1) COLLATE BINARY").arg(col);
            rowWhen << QStringLiteral("%1 IS NOT lark_datetime(%1) COLLATE BINARY").arg(col);
            set << QStringLiteral("%1 = lark_datetime(%1)").arg(col);
            names << col;
        }
        const QString body = QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = new.rowid; END")
                                 .arg(when.join(QStringLiteral(" OR ")), table, set.join(u','));
        const QString insert = QStringLiteral("lark_date_%1_ins").arg(it.key());
        const QString update = QStringLiteral("lark_date_%1_upd").arg(it.key());
        const QString insertSql = QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2").arg(quotedName(insert), table) + body;
        const QString updateSql = QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3")
                                      .arg(quotedName(update), names.join(u','), table)
            + body;
        bool made = false;
        for (const auto &[name, sql] : {std::pair{insert, insertSql}, std::pair{update, updateSql}}) {
            if (existing.value(name.toLower()) == sql)
                continue;
            exec(db, QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(quotedName(name)));
            exec(db, sql);
            made = true;
        }
        if (rows == DateRows::Leave || (!made && checked.value(it.key().toLower()) == insertSql + updateSql))
            continue;
        exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set.join(u','), rowWhen.join(QStringLiteral(" OR "))));
        NativeSql(db).exec(QStringLiteral("INSERT OR REPLACE INTO lark_checked_dates (TableName, Triggers) VALUES (?, ?)"),
                           {it.key(), insertSql + updateSql});
    }
}

namespace {

// The statement that stores a shipped row of the table, its columns named
// as the shipped rows name them. Keeping what is stored, a row whose key is
// there already is passed over.
QString insertShipped(const QString &table, const QStringList &names, bool keepStored = false)
{
    QStringList quoted, marks;
    for (const QString &n : names) {
        quoted << u'"' + n + u'"';
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT %1INTO \"%2\" (%3) VALUES (%4)")
        .arg(keepStored ? QStringLiteral("OR IGNORE ") : QString(), table, quoted.join(u','), marks.join(u','));
}

void loadSeedFile(sqlite3 *db, const QString &path, bool keepStored = false)
{
    const QString table = QFileInfo(path).baseName();
    db::DataPacket seed;
    try {
        seed = io::readTabText(readResource(path));
    } catch (const io::TabTextError &e) {
        throw SqlError(QStringLiteral("%1 %2").arg(path, QString::fromStdString(e.what())));
    }
    if (seed.fields.isEmpty())
        return;
    QStringList names;
    for (const db::FieldDef &f : seed.fields)
        names << f.name;
    const QString sql = insertShipped(table, names, keepStored);
    NativeSql native(db);
    sqlite3_stmt *st = nullptr;
    try {
        st = native.prepare(sql);
    } catch (const SqlError &) {
        throw SqlError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // Binary columns (image, varbinary) are written "0x" and hex digits.
    std::vector<bool> binary(size_t(seed.fields.size()), false);
    try {
        for (const NativeRow &row : native.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {db::Variant(table)})) {
            const QString name = row.value("name").toString();
            const QString type = row.value("type").toString().toLower();
            for (qsizetype i = 0; i < seed.fields.size(); ++i)
                if (seed.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                    binary[size_t(i)] = type.startsWith(QLatin1String("image")) || type.contains(QLatin1String("binary"));
        }
    } catch (const SqlError &) {
    }
    for (size_t r = 0; r < seed.rows.size(); ++r) {
        for (size_t i = 0; i < seed.rows[r].size(); ++i) {
            const db::Variant &v = seed.rows[r][i];
            if (i < binary.size() && binary[i] && v.isString() && v.toString().startsWith(QLatin1String("0x")))
                bindVariant(st, int(i) + 1, db::Variant(QByteArray::fromHex(v.toString().mid(2).toLatin1())));
            else
                bindVariant(st, int(i) + 1, v);
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            throw SqlError(QStringLiteral("%1 row %2: %3").arg(path).arg(r + 1).arg(msg));
        }
        sqlite3_reset(st);
    }
}

// What the rules do with the rows the server wrote itself (the bills among
// them are posted) before the file's transaction commits.
void afterSeeding(sqlite3 *db, bool upgrading)
{
    for (const auto &hook : standardProcedures().storeHooks().afterSeeding)
        hook(db, upgrading);
}

// Data sets whose stored definition an account set must not keep in an
// older form, because that form counted what the books do not (drafts,
// unposted or void bills, consignment) or named columns the window no longer
// shows. The number goes up each time the shipped rows change again; the
// upgrade writes the shipped rows over the stored ones once per number.
struct QueryRevision {
    const char *dataSet;
    int revision;
};
constexpr QueryRevision kQueryRevisions[] = {
    {"QyXSMX", 1},        {"QyXSHZ", 1},         {"QYXSTCRateMx", 1},   {"QYXSTCRateSUM1", 1}, {"QYXSTCDecSUM", 1},
    {"vInventoryMx", 1},  {"StockFlowSil", 1},   {"ViewHistoryXS", 1},  {"ViewHistoryXS2", 1}, {"ViewHistoryJH", 1},
    {"ViewHistoryJH2", 1}, {"QyJHMX", 1},        {"QyjhAllmx", 1},      {"QYKHYSKFLOW", 1},    {"QYGYSYFKFLOW", 1},
    {"XSOrderState", 1},  {"XSTHSELECTXS", 1},   {"JHTHSELECTJH", 1},   {"XSSelectOrder", 1},  {"JHSelectOrder", 1},
    {"XSSelectPick", 1},  {"XSSelectQuote", 1},  {"JHSelectQuote", 1},  {"PDMachiningSelectXSOrder", 1},
    {"QyXSSkOrder", 1},   {"QyXSSKPsRequisition", 1}, {"QyJhFkOrder", 1}, {"ViewHistoryXSQuote", 1},
    {"DrawHpSelectPdMachining", 1}, {"PdMachStockSelectBill", 1}, {"PDMachiningProcSelect", 1}, {"DrawHpSelectCsMachining", 1},
    {"CSMACHSTOCKSELECTBILL", 1}, {"PEMachiningSelect", 1}, {"CsMachiningSelectProject", 1}, {"BillPdMachStockSelectDrawHpMx", 1},
    {"QyPDMachiningMx", 1},
};

// The rows a new account set would get in `table` (QmDBSetInfo or
// QmDBSetStru) for one data set: those whose `key` column names `dataSet`,
// and the names of their columns as the shipped rows give them.
std::pair<QStringList, std::vector<std::vector<db::Variant>>> shippedRows(const QStringList &seedDirs, const QString &table,
                                                                          const QString &key, const QString &dataSet)
{
    QStringList names;
    std::vector<std::vector<db::Variant>> rows;
    for (const QString &dir : seedDirs)
        for (const QString &f : resourceFiles(dir, QStringLiteral(".txt"))) {
            if (QFileInfo(f).baseName().compare(table, Qt::CaseInsensitive) != 0)
                continue;
            db::DataPacket seed;
            try {
                seed = io::readTabText(readResource(f));
            } catch (const io::TabTextError &e) {
                throw SqlError(QStringLiteral("%1 %2").arg(f, QString::fromStdString(e.what())));
            }
            const int column = seed.fieldIndex(key);
            if (column < 0)
                continue;
            for (auto &row : seed.rows) {
                if (row[size_t(column)].toString().compare(dataSet, Qt::CaseInsensitive) != 0)
                    continue;
                if (names.isEmpty())
                    for (const db::FieldDef &d : seed.fields)
                        names << d.name;
                if (names.size() == seed.fields.size())
                    rows.push_back(std::move(row));
            }
        }
    return {names, rows};
}

// Brings the stored definitions of the revised data sets to the shipped
// ones: the data set's own row keeps its identity (the conditions and rights
// stored under it stay linked), its columns are the shipped ones. A new
// account set has the shipped rows already and only records the numbers.
void reviseStoredQueries(sqlite3 *db, const QStringList &seedDirs, bool upgrading)
{
    if (!objectExists(db, QStringLiteral("QmDBSetInfo")) || !objectExists(db, QStringLiteral("QmDBSetStru")))
        return;
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS lark_revised_queries (DbName text PRIMARY KEY COLLATE NOCASE, "
                            "Revision int NOT NULL DEFAULT 0)"));
    NativeSql native(db);
    for (const QueryRevision &r : kQueryRevisions) {
        const QString name = QLatin1String(r.dataSet);
        const auto done = native.row(QStringLiteral("SELECT Revision FROM lark_revised_queries WHERE DbName = ?"), {db::Variant(name)});
        if (done && done->value("Revision").toInt() >= r.revision)
            continue;
        const bool stored = native.row(QStringLiteral("SELECT 1 FROM QmDBSetInfo WHERE DbName = ? COLLATE NOCASE"), {db::Variant(name)})
                                .has_value();
        if (upgrading && stored) {
            const auto [infoNames, info] = shippedRows(seedDirs, QStringLiteral("QmDBSetInfo"), QStringLiteral("DbName"), name);
            if (info.size() != 1)
                continue;  // not shipped from here: nothing to write over the stored one
            QStringList set;
            std::vector<db::Variant> values;
            for (qsizetype i = 0; i < infoNames.size(); ++i)
                if (infoNames[i].compare(QLatin1String("DbName"), Qt::CaseInsensitive) != 0) {
                    set << u'"' + infoNames[i] + QStringLiteral("\" = ?");
                    values.push_back(info[0][size_t(i)]);
                }
            values.push_back(db::Variant(name));
            native.exec(QStringLiteral("UPDATE QmDBSetInfo SET %1 WHERE DbName = ? COLLATE NOCASE").arg(set.join(QStringLiteral(", "))),
                        values);
            const auto [struNames, stru] = shippedRows(seedDirs, QStringLiteral("QmDBSetStru"), QStringLiteral("DBName"), name);
            if (!stru.empty()) {
                native.exec(QStringLiteral("DELETE FROM QmDBSetStru WHERE DBName = ? COLLATE NOCASE"), {db::Variant(name)});
                const QString insert = insertShipped(QStringLiteral("QmDBSetStru"), struNames);
                for (const auto &row : stru)
                    native.exec(insert, row);
            }
        }
        native.exec(QStringLiteral("INSERT OR REPLACE INTO lark_revised_queries (DbName, Revision) VALUES (?, ?)"),
                    {db::Variant(name), db::Variant(r.revision)});
    }
}

// Pick dialogs whose quick search found every row until their data sets got
// search conditions: an account set made before has no condition rows for
// them, so the number typed found nothing narrower there.
constexpr const char *kPickConditions[] = {
    "XSSelectOrder", "XSSelectPick", "XSSelectQuote", "CSMACHSTOCKSELECTBILL", "DrawHpSelectCsMachining",
    "DrawHpSelectPdMachining", "PdMachStockSelectBill", "BillPdMachStockSelectDrawHpMx", "CsMachiningSelectProject",
    "PDMachiningProcSelect", "PDMachiningSelectXSOrder", "PEMachiningSelect", "KhdanSelectDist", "QBillSelectSCPC",
};

// Gives an older account set the shipped conditions of those data sets that
// it lacks (by field), once per data set: a condition the firm took away
// afterwards stays away, and its own rows and wording stay as they are.
void addPickConditions(sqlite3 *db, const QStringList &seedDirs, bool upgrading)
{
    if (!objectExists(db, QStringLiteral("QmDBSetQuery")))
        return;
    exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS lark_pick_conditions (DbName text PRIMARY KEY COLLATE NOCASE)"));
    NativeSql native(db);
    for (const char *set : kPickConditions) {
        const QString name = QLatin1String(set);
        if (native.row(QStringLiteral("SELECT 1 FROM lark_pick_conditions WHERE DbName = ?"), {db::Variant(name)}))
            continue;
        if (upgrading) {
            const auto [names, rows] = shippedRows(seedDirs, QStringLiteral("QmDBSetQuery"), QStringLiteral("DBNAME"), name);
            const qsizetype field = names.indexOf(QStringLiteral("Col_Field"));
            if (field >= 0) {
                const QString insert = insertShipped(QStringLiteral("QmDBSetQuery"), names);
                for (const auto &row : rows)
                    if (!native.row(QStringLiteral("SELECT 1 FROM QmDBSetQuery WHERE DBNAME = ? COLLATE NOCASE "
                                                   "AND Col_Field = ? COLLATE NOCASE"),
                                    {db::Variant(name), row[size_t(field)]}))
                        native.exec(insert, row);
            }
        }
        native.exec(QStringLiteral("INSERT INTO lark_pick_conditions (DbName) VALUES (?)"), {db::Variant(name)});
    }
}

// The common seed's rights rows name the demo firm's users too; an account
// set without them keeps no rights of nobody.
void dropStrayRights(sqlite3 *db)
{
    if (objectExists(db, QStringLiteral("UserPower")) && objectExists(db, QStringLiteral("UserInfo")))
        exec(db, QStringLiteral("DELETE FROM UserPower WHERE UserID NOT IN (SELECT UserID FROM UserInfo)"));
}

// The dictionary's catalogue follows the data sets an account set starts with, once, when the
// file gains the table that marks it.
void fillCatalogueWhenNew(sqlite3 *db, const ScriptRun &run)
{
    if (run.created.contains(QStringLiteral("lark_dictionary_catalogue"), Qt::CaseInsensitive))
        fillDictionaryCatalogue(db);
}

// Builds one database file from scripts and seed files, in a temporary file
// renamed into place at the end, so that a failure leaves no half-made file.
void buildDatabase(const QString &target, const QStringList &scripts, const QStringList &seedDirs,
                   const std::function<void(sqlite3 *)> &finish = {})
{
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot create %1").arg(temp));
    }
    try {
        registerTsqlFunctions(db);
        exec(db, QStringLiteral("BEGIN"));
        ScriptRun run;
        for (const QString &s : scripts)
            run += runScript(db, readResource(s));
        addIdentityTriggers(db);
        addDateTriggers(db, DateRows::Leave);
        for (const QString &dir : seedDirs)
            for (const QString &f : resourceFiles(dir, QStringLiteral(".txt")))
                loadSeedFile(db, f);
        run.runWhenNew(db);
        dropStrayRights(db);
        fillCatalogueWhenNew(db, run);
        afterSeeding(db, false);
        reviseStoredQueries(db, seedDirs, false);
        addPickConditions(db, seedDirs, false);
        if (finish)
            finish(db);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close_v2(db);
        QFile::remove(temp);
        throw;
    }
    sqlite3_close_v2(db);
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        throw SqlError(QStringLiteral("Cannot create %1").arg(target));
}

QStringList accountScripts(const Sources &src)
{
    QStringList out;
    for (const QString &s : resourceFiles(src.schema, QStringLiteral(".sql")))
        if (!s.endsWith(QLatin1String("/AccMaster.sql")))
            out << s;
    return out;
}

// Brings an existing database up to the scripts: objects it lacks are created
// and the new tables get their seed rows. Tables it has are left as they are.
void upgradeDatabase(const QString &path, const QStringList &scripts, const QStringList &seedDirs)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot open %1").arg(path));
    }
    try {
        registerTsqlFunctions(db);
        // Written beside a running server: the file's write lock is waited
        // for, and taken before the first read, for a transaction that read
        // first is refused at once when its write finds the lock held.
        sqlite3_busy_timeout(db, 10000);
        exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        ScriptRun run;
        for (const QString &s : scripts)
            run += runScript(db, readResource(s), true);
        addIdentityTriggers(db);
        addDateTriggers(db, DateRows::Unchecked);
        for (const QString &dir : seedDirs)
            for (const QString &f : resourceFiles(dir, QStringLiteral(".txt"))) {
                const QString table = QFileInfo(f).baseName();
                if (run.created.contains(table, Qt::CaseInsensitive))
                    loadSeedFile(db, f);
                // The messages of windows added since the set was made: a
                // window would show its key instead. The firm's own wording
                // of the messages it has stays.
                else if (table.compare(QLatin1String("QmMessages"), Qt::CaseInsensitive) == 0)
                    loadSeedFile(db, f, true);
            }
        run.runWhenNew(db);
        fillCatalogueWhenNew(db, run);
        afterSeeding(db, true);
        reviseStoredQueries(db, seedDirs, true);
        addPickConditions(db, seedDirs, true);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

// The row folders of an account set: the common rows, and the demo firm's
// for the account sets that the catalogue's seed lists.
QStringList accountSeeds(const Sources &src, bool demo)
{
    QStringList out{src.seed + QStringLiteral("/account")};
    if (demo)
        out << src.seed + QStringLiteral("/demo");
    return out;
}

bool isDemoAccount(const Sources &src, const QString &name)
{
    QFile f(src.seed + QStringLiteral("/AccMaster/AccountInfo.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    try {
        const db::DataPacket listed = io::readTabText(QString::fromUtf8(f.readAll()));
        const int column = listed.fieldIndex(QStringLiteral("DataName"));
        for (const auto &row : listed.rows)
            if (column >= 0 && row[size_t(column)].toString().compare(name, Qt::CaseInsensitive) == 0)
                return true;
    } catch (const io::TabTextError &) {
    }
    return false;
}

// Builds the account set's file and registers it in the catalogue; a firm's
// own account set (Listed) is listed with its names there too.
void createAccountSetFrom(const QString &dir, const QString &name, const Sources &src, bool demo = true,
                          const std::function<void(sqlite3 *)> &finish = {}, const NewAccountSet *listed = nullptr)
{
    if (!isAccountSetName(name))
        throw SqlError(QStringLiteral("'%1' is no account set name").arg(name));
    const QString file = name + QStringLiteral(".db");
    buildDatabase(QDir(dir).filePath(file), accountScripts(src), accountSeeds(src, demo), finish);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(QDir(dir).filePath(QStringLiteral("AccMaster.db"))).constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    registerTsqlFunctions(db);
    bool registered = true;
    QString msg;
    try {
        // Listed in both tables or in neither.
        NativeSql native(db);
        native.exec(QStringLiteral("BEGIN IMMEDIATE"));
        native.exec(QStringLiteral("INSERT OR REPLACE INTO SysDataBases (Name, FileName) VALUES (?, ?)"),
                    {db::Variant(name), db::Variant(file)});
        if (listed)
            native.exec(QStringLiteral("INSERT INTO AccountInfo (DataName, AcName, VerName, Company, CompanyID, BuildTime) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        {listed->dataName, listed->accountName, listed->verName, listed->company, listed->companyId,
                         db::Variant::fromDateTime(QDateTime::currentDateTime())});
        native.exec(QStringLiteral("COMMIT"));
    } catch (const SqlError &) {
        registered = false;
        msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    if (!registered)
        throw SqlError(QStringLiteral("Cannot register %1: %2").arg(name, msg));
}

// The first column of a query on the catalogue (read only); no rows when the
// catalogue cannot answer it.
QStringList catalogueColumn(const QString &master, const char *query)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(master).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerTsqlFunctions(db);
    QStringList out;
    try {
        NativeSql native(db);
        sqlite3_stmt *st = native.prepare(QLatin1String(query));
        while (native.next(st))
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    } catch (const SqlError &) {
    }
    sqlite3_close_v2(db);
    return out;
}

void upgradeDataFolderFrom(const QString &dir, const Sources &src)
{
    QDir d(dir);
    const QString master = d.filePath(QStringLiteral("AccMaster.db"));
    upgradeDatabase(master, {src.schema + QStringLiteral("/AccMaster.sql")}, {src.seed + QStringLiteral("/AccMaster")});
    const QStringList files = catalogueColumn(master, "SELECT FileName FROM SysDataBases");
    for (const QString &f : files) {
        // Only files of the data folder itself, whatever the catalogue says.
        const QString name = QFileInfo(f).fileName();
        if (QFileInfo::exists(d.filePath(name)))
            upgradeDatabase(d.filePath(name), accountScripts(src), accountSeeds(src, isDemoAccount(src, QFileInfo(name).completeBaseName())));
    }
}

bool initDataFolderFrom(const QString &dir, const Sources &src, QString *error)
{
    QDir d(dir);
    const QString master = d.filePath(QStringLiteral("AccMaster.db"));
    QStringList created;
    try {
        if (!d.mkpath(QStringLiteral(".")))
            throw SqlError(QStringLiteral("Cannot create the data folder %1").arg(dir));
        if (QFileInfo::exists(master)) {
            upgradeDataFolderFrom(dir, src);
            return true;
        }
        buildDatabase(master, {src.schema + QStringLiteral("/AccMaster.sql")}, {src.seed + QStringLiteral("/AccMaster")});
        created << master;
        const QStringList names = catalogueColumn(master, "SELECT DataName FROM AccountInfo ORDER BY IdenCol");
        for (const QString &n : names) {
            createAccountSetFrom(dir, n, src);
            created << d.filePath(n + QStringLiteral(".db"));
        }
        return true;
    } catch (const std::exception &e) {
        // A half-made folder would pass for a finished one on the next start.
        for (const QString &f : created)
            QFile::remove(f);
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace

bool isAccountSetName(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return valid.match(name).hasMatch() && name.compare(QLatin1String("AccMaster"), Qt::CaseInsensitive) != 0;
}

void createAccountSet(const QString &dir, const QString &name)
{
    createAccountSetFrom(dir, name, {});
}

void createEmptyAccountSet(const QString &dir, const NewAccountSet &a)
{
    // Only a plain name, and only a file the folder does not hold yet: the
    // new file can never land outside the data folder or replace another.
    if (!isAccountSetName(a.dataName))
        throw SqlError(QStringLiteral("'%1' is no account set name").arg(a.dataName));
    if (QFileInfo::exists(QDir(dir).filePath(a.dataName + QStringLiteral(".db"))))
        throw SqlError(QStringLiteral("Account set %1 exists already").arg(a.dataName));
    const auto finish = [&a](sqlite3 *db) {
        NativeSql native(db);
        native.exec(QStringLiteral("INSERT INTO QmAccountinfo (CorpName, MainTitle) VALUES (?, ?)"), {a.company, a.accountName});
        // The account set's periods begin on its start date.
        native.exec(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES (?)"), {db::Variant::fromDateTime(a.startDate)});
    };
    createAccountSetFrom(dir, a.dataName, {}, false, finish, &a);
}

void upgradeDataFolder(const QString &dir)
{
    upgradeDataFolderFrom(dir, {});
}

bool initDataFolder(const QString &dir, QString *error)
{
    return initDataFolderFrom(dir, {}, error);
}

bool initDataFolderFrom(const QString &dir, const QString &schemaDir, const QString &seedDir, QString *error)
{
    return initDataFolderFrom(dir, Sources{schemaDir, seedDir}, error);
}

}  // namespace sql
